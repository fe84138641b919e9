/*
 * Checks that shell and message box requests start nothing: they leave a record, print a line to
 * stderr and report success. The second test sets the screen size and the display modes and reads
 * them back through the Win32 queries.
 */
#include <gtest/gtest.h>

#include "windows.h"

TEST(Shell, RequestsAreRecordedAndPrintedNotRun)
{
    win32layer::ClearShellRecords();
    testing::internal::CaptureStderr();
    HINSTANCE result = ShellExecuteA(nullptr, "open", "Ludrack.exe", "blacknull", "", SW_SHOW);
    ShellExecuteA(nullptr, nullptr, "http://example.invalid/\nforged line", nullptr, nullptr, SW_SHOW);
    EXPECT_EQ(MessageBoxA(nullptr, "dbghelp.dll missing", "Load DbgHelp.dll", MB_ICONERROR), IDOK);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_GT(reinterpret_cast<uintptr_t>(result), 32u) << "reported as started";
    // Made after the capture has ended, so it adds nothing to printed. It is still recorded, which
    // is why three requests are expected below although this one is refused.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, nullptr, nullptr, nullptr, nullptr, SW_SHOW)),
              static_cast<uintptr_t>(SE_ERR_FNF));

    auto shell = win32layer::ShellRequests();
    ASSERT_EQ(shell.size(), 3u);
    EXPECT_EQ(shell[0].verb, "open");
    EXPECT_EQ(shell[0].file, "Ludrack.exe");
    EXPECT_EQ(shell[0].parameters, "blacknull");
    EXPECT_EQ(shell[0].showCommand, SW_SHOW);
    EXPECT_EQ(shell[1].verb, "");
    EXPECT_EQ(shell[1].file, "http://example.invalid/\nforged line") << "the record keeps the text as asked";
    auto boxes = win32layer::MessageBoxRequests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Load DbgHelp.dll");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));

    // Three requests ran during the capture, so three newlines mean that the one inside the second
    // file name did not split its line.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 3) << printed;
    EXPECT_NE(printed.find("Ludrack.exe"), std::string::npos);
    EXPECT_NE(printed.find("example.invalid/?forged line"), std::string::npos) << "control characters are masked";
    EXPECT_NE(printed.find("dbghelp.dll missing"), std::string::npos);

    OutputDebugStringA("SetServerTick:5\n");
    EXPECT_EQ(win32layer::DebugOutput().back(), "SetServerTick:5\n");
}

TEST(Shell, ScreenAndDisplayModes)
{
    win32layer::SetScreenSize(1280, 720);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
    // The first two modes differ only in colour depth. Both must be listed, so 1280 by 720 appears
    // twice.
    win32layer::SetDisplayModes({{1280, 720, 32, 60}, {1280, 720, 16, 60}, {800, 600, 32, 75}});
    std::vector<std::pair<DWORD, DWORD>> listed;
    DEVMODEA mode{};
    // The index rises until the call returns FALSE, which marks the end of the list.
    for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &mode); ++i)
        listed.emplace_back(mode.dmPelsWidth, mode.dmPelsHeight);
    EXPECT_EQ(listed, (std::vector<std::pair<DWORD, DWORD>>{{1280, 720}, {1280, 720}, {800, 600}}));
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    // The screen size outlives this test, so the 1280 by 720 set above is replaced before leaving.
    win32layer::SetScreenSize(1920, 1080);
}
