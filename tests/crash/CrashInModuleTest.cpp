// The built module as the host loads it takes a fault: the child process that ran it ends by
// the signal and leaves the text report and the dump of its crash under the work folder's
// "Dump/", and neither file holds the login's secrets.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestFiles.h"
#include "windows.h"

namespace {

using EngineInitFn = HWND (*)(HWND, int, int, int, int, const char*, const char*, bool, bool, bool);
using EngineTickFn = bool (*)();
using GameInitFn = void (*)(const char*, const char*, const char*);

const char* const kWebAccount = "crash-web-account-name";
const char* const kWebToken = "crash-web-token-3f9a1c";
const char* const kAccount = "crash-login-account-name";
const char* const kPassword = "crash-login-password-77e2";

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The fault itself, which the undefined-behaviour checker would otherwise report first.
__attribute__((no_sanitize("undefined"), noinline)) void WriteThroughNull()
{
    volatile int* volatile target = nullptr;
    *target = 1;
}

// The child: the host's steps up to a running game with both logins set up, then a write
// through a null pointer. Any other ending is an exit status the parent reports.
[[noreturn]] void RunAndCrash(const std::string& folder)
{
    alarm(60);  // a hang inside the crash handler ends the child by another signal
    // The default action must follow the filter, even under a sanitizer's own handlers.
    for (int sig : {SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGABRT}) signal(sig, SIG_DFL);
    HMODULE module = LoadLibraryA(GC_BINARY_DIR "/src/libgameclient.so");
    if (!module) _exit(10);
    auto init = reinterpret_cast<EngineInitFn>(GetProcAddress(module, "engineInit"));
    auto tick = reinterpret_cast<EngineTickFn>(GetProcAddress(module, "engineTick"));
    auto gameInit = reinterpret_cast<GameInitFn>(GetProcAddress(module, "gameInit"));
    if (!init || !tick || !gameInit) _exit(11);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "CrashTestHost";
    RegisterClassExA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "Stellhorn test host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
    if (!init(host, 0, 0, 640, 480, "", folder.c_str(), true, false, false)) _exit(12);
    gameInit(kWebAccount, kWebToken, "127.0.0.1:1");
    for (int frame = 0; frame < 3; ++frame) {
        Pump();
        tick();
    }
    WriteThroughNull();
    _exit(13);
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "ERRORLOG YYYYMMDD HHMMSS.log"
bool IsReportName(const std::string& name)
{
    const std::string shape = "ERRORLOG 99999999 999999.log";
    if (name.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i]) return false;
    return true;
}

}  // namespace

TEST(CrashInModule, FaultLeavesReportAndDumpWithoutSecrets)
{
    const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR);
    ASSERT_FALSE(folder.empty());
    gctest::WriteFile(folder + "data/game/ini/GameSetUp.ini", "[GameDefinition]\nGraphicDetail=1\n");
    gctest::WriteFile(folder + "data/game/ini/system.ini", "[Camera]\nMin=1500\nMax=1800\n");
    gctest::WriteFile(folder + "Config.xml", "<GuiConfig/>\n");
    gctest::WriteFile(folder + "main_nopack.lua", std::string("LoginServer('") + kAccount + "', '" + kPassword +
                                                      "', '127.0.0.1', '', 0)\nLoginSetUp = 1\n");
    gctest::WriteFile(folder + "mainUI.lua", "\n");

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) RunAndCrash(folder);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    std::string report, dump, stamp;
    int reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "Dump")) {
        const std::string name = entry.path().filename().string();
        if (IsReportName(name)) {
            ++reports;
            stamp = name.substr(9, 15);
            report = ReadAll(entry.path());
        }
    }
    ASSERT_EQ(reports, 1);
    dump = ReadAll(folder + "Dump/CRASH " + stamp + ".dmp");

    const char* sections[] = {
        "test_crash caused an Access Violation (0xc0000005) \r\nin module test_crash at ",
        "Exception handler called in _tWinMain.\r\n",
        "Error occurred at ",
        ", run by ",
        "Operating system:  Linux (",
        "processor(s), type ",
        "% memory in use.\r\n",
        "MBytes user address space free.\r\n",
        "Write to location 00000000 caused an access violation.\r\n",
        "\r\nContext:\r\nEDI:    0x",
        "\r\nBytes at CS:EIP:\r\n",
        "\r\n\r\nStack:\r\n0x",
        "Module 1\r\n",
        "libgameclient.so\r\nImage Base: 0x",
        "\r\n===== [end of ERRORLOG] =====\r\n",
    };
    size_t at = 0;
    for (const char* section : sections) {
        size_t found = report.find(section, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << section;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(report.find("?? "), std::string::npos) << "the faulting instruction is readable";

    ASSERT_GE(dump.size(), 28u);
    EXPECT_EQ(dump.compare(0, 8, std::string("GCCRASH\0", 8)), 0);
    uint32_t processId = 0;
    std::memcpy(&processId, dump.data() + 12, 4);
    EXPECT_EQ(processId, static_cast<uint32_t>(pid));

    for (const char* secret : {kWebAccount, kWebToken, kAccount, kPassword}) {
        EXPECT_EQ(report.find(secret), std::string::npos) << secret;
        EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
