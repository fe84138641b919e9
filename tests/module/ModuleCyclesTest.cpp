// Ten loads and unloads of the built module, each with a start and a shutdown. The module stays
// mapped once loaded (its wire schema can be registered only once), so every unload leaves it as
// the next load expects: once the first loads have filled what stays for the process, no heap in
// use, no descriptor and no thread is left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/ProcessFigures.h"
#include "support/TestFiles.h"
#include "ModuleHostWindow.h"
#include "windows.h"
#include "zeph_log.h"

namespace {

using moduletest::PumpMessages;

constexpr int kLoads = 10;
constexpr int kSettlingLoads = 2;
// Each load of the module that stays mapped has the dynamic loader check its symbol versions
// again into a table of a few hundred bytes that the loader keeps: that is not the module's to free.
constexpr size_t kHeapSlack = 8 * 1024;

}  // namespace

TEST(ModuleCycles, TenLoadsAndUnloadsLeaveNothingBehind)
{
    const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR);
    ASSERT_FALSE(folder.empty());
    gctest::WriteFile(folder + "data/game/ini/GameSetUp.ini", "[GameDefinition]\nGraphicDetail=1\n");
    gctest::WriteFile(folder + "data/game/ini/system.ini", "[Camera]\nMin=1500\nMax=1800\n");
    gctest::WriteFile(folder + "Config.xml", "<GuiConfig/>\n");
    gctest::WriteFile(folder + "main_nopack.lua", "\n");
    gctest::WriteFile(folder + "mainUI.lua", "\n");

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = moduletest::CountingHostProc;
    wc.lpszClassName = "ModuleCyclesHost";
    RegisterClassExA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "cycles host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);

    gctest::ProcessFigures settled;
    for (int load = 1; load <= kLoads; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        HMODULE module = LoadLibraryA(GC_BINARY_DIR "/src/libgameclient.so");
        ASSERT_NE(module, nullptr);
        const moduletest::ModuleEntryPoints entry = moduletest::EntryPointsOf(module);
        ASSERT_TRUE(entry.Complete());
        ASSERT_TRUE(moduletest::StartForThreeFrames(entry, host, folder));
        EXPECT_EQ(moduletest::g_nGameUp, 1);
        EXPECT_TRUE(entry.shutdown());
        PumpMessages();
        FreeLibrary(module);
        // The engine layer stays loaded: its kept log lines are a ring of its own bound.
        zeph::ClearEngineLog();
        if (load == kSettlingLoads) settled = gctest::ProcessFigures();
    }
    const gctest::ProcessFigures last;
    std::printf("module cycles: heap in use after load %d: %zu bytes, after load %d: %zu bytes\n", kSettlingLoads,
                settled.heap, kLoads, last.heap);
    // The sanitizers' allocator counts the bytes handed out; the C library's figure also moves
    // with its own free lists, so the plain build only reports it.
    if (gctest::kExactHeapFigure) {
        EXPECT_LE(last.heap, settled.heap + kHeapSlack);
    }
    EXPECT_EQ(last.descriptors, settled.descriptors);
    EXPECT_EQ(last.threads, settled.threads);

    DestroyWindow(host);
    PumpMessages();
    UnregisterClassA("ModuleCyclesHost", nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
