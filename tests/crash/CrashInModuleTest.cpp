// The built module as the host loads it takes a fault: the child process that ran it ends by
// the signal and leaves the text report and the dump of its crash under the work folder's
// "Dump/", and neither file holds the login's secrets. Inside the filter the report takes no
// heap and no time-zone lock, and a worker thread's stack overflow is reported too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "InsideCounts.h"
#include "core/ThreadIf.h"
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

volatile int g_depthLimit = 1 << 30;  // never reached: the stack runs out first

__attribute__((noinline)) int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= g_depthLimit) return frame[0];
    return Recurse(depth + 1) + frame[0];
}

// A worker as the module makes its login, receive and fog threads.
class OverflowingWorker : public ThreadIf {
public:
    void Run() override { Recurse(0); }
};

void OverflowWorkerStack()
{
    OverflowingWorker worker;
    worker.Start();
    worker.WaitAndClose();
}

int g_countsPipe = -1;
LPTOP_LEVEL_EXCEPTION_FILTER g_moduleFilter = nullptr;

// Wraps the module's filter and sends the parent what happened inside it.
LONG WINAPI CountingFilter(EXCEPTION_POINTERS* pointers)
{
    insidecounts::Open();
    LONG verdict = g_moduleFilter ? g_moduleFilter(pointers) : EXCEPTION_CONTINUE_SEARCH;
    insidecounts::Counts counts = insidecounts::Close();
    ssize_t written = write(g_countsPipe, &counts, sizeof counts);
    (void)written;
    return verdict;
}

// The child: the host's steps up to a running game with both logins set up, then the crash.
// Any other ending is an exit status the parent reports.
[[noreturn]] void RunAndCrash(const std::string& folder, int countsPipe, void (*crash)())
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
    g_countsPipe = countsPipe;
    g_moduleFilter = SetUnhandledExceptionFilter(CountingFilter);
    if (!g_moduleFilter) _exit(14);
    crash();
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

// A work folder the module starts in: loose files, a script login with the secrets.
std::string MakeWorkFolder()
{
    const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR);
    if (folder.empty()) return folder;
    gctest::WriteFile(folder + "data/game/ini/GameSetUp.ini", "[GameDefinition]\nGraphicDetail=1\n");
    gctest::WriteFile(folder + "data/game/ini/system.ini", "[Camera]\nMin=1500\nMax=1800\n");
    gctest::WriteFile(folder + "Config.xml", "<GuiConfig/>\n");
    gctest::WriteFile(folder + "main_nopack.lua", std::string("LoginServer('") + kAccount + "', '" + kPassword +
                                                      "', '127.0.0.1', '', 0)\nLoginSetUp = 1\n");
    gctest::WriteFile(folder + "mainUI.lua", "\n");
    return folder;
}

struct ChildEnd {
    pid_t pid;
    int status;
    bool filtered;  // the filter ran and sent its counts
    insidecounts::Counts inside;
};

ChildEnd CrashChild(const std::string& folder, void (*crash)())
{
    ChildEnd end{};
    int fds[2];
    if (pipe(fds) != 0) return end;
    end.pid = fork();
    if (end.pid == 0) {
        close(fds[0]);
        RunAndCrash(folder, fds[1], crash);
    }
    close(fds[1]);
    end.filtered =
        end.pid > 0 && read(fds[0], &end.inside, sizeof end.inside) == static_cast<ssize_t>(sizeof end.inside);
    close(fds[0]);
    if (end.pid > 0) waitpid(end.pid, &end.status, 0);
    return end;
}

// The one report under Dump/ and its time text; empty when there is not exactly one.
std::string OnlyReport(const std::string& folder, std::string& stamp)
{
    std::string report;
    int reports = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "Dump", ec)) {
        const std::string name = entry.path().filename().string();
        if (IsReportName(name)) {
            ++reports;
            stamp = name.substr(9, 15);
            report = ReadAll(entry.path());
        }
    }
    return reports == 1 ? report : std::string();
}

std::string ExitText(int status)
{
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace

// The counts below would pass on a counter that sees nothing.
TEST(CrashInModule, InsideCountsSeeAllocationsAndTimeZoneCalls)
{
    insidecounts::Open();
    void* volatile block = std::malloc(24);
    std::free(block);
    int* volatile number = new int(7);
    delete number;
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    insidecounts::Counts counts = insidecounts::Close();
    EXPECT_GE(counts.allocations, 2);
    EXPECT_EQ(counts.timeZoneCalls, 1);
}

TEST(CrashInModule, FaultLeavesReportAndDumpWithoutSecrets)
{
    const std::string folder = MakeWorkFolder();
    ASSERT_FALSE(folder.empty());

    ChildEnd end = CrashChild(folder, WriteThroughNull);
    ASSERT_TRUE(end.filtered) << ExitText(end.status);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << ExitText(end.status);
    EXPECT_EQ(WTERMSIG(end.status), SIGSEGV);
    EXPECT_EQ(end.inside.allocations, 0) << "heap allocations inside the filter";
    EXPECT_EQ(end.inside.timeZoneCalls, 0) << "time-zone calls inside the filter";

    std::string stamp;
    const std::string report = OnlyReport(folder, stamp);
    ASSERT_FALSE(report.empty()) << "one report";
    const std::string dump = ReadAll(folder + "Dump/CRASH " + stamp + ".dmp");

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
    EXPECT_EQ(processId, static_cast<uint32_t>(end.pid));

    for (const char* secret : {kWebAccount, kWebToken, kAccount, kPassword}) {
        EXPECT_EQ(report.find(secret), std::string::npos) << secret;
        EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

TEST(CrashInModule, StackOverflowOnAWorkerIsReported)
{
    const std::string folder = MakeWorkFolder();
    ASSERT_FALSE(folder.empty());

    ChildEnd end = CrashChild(folder, OverflowWorkerStack);
    ASSERT_TRUE(end.filtered) << "the filter ran on the worker's used-up stack; " << ExitText(end.status);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << ExitText(end.status);
    EXPECT_EQ(WTERMSIG(end.status), SIGSEGV);
    EXPECT_EQ(end.inside.allocations, 0) << "heap allocations inside the filter";
    EXPECT_EQ(end.inside.timeZoneCalls, 0) << "time-zone calls inside the filter";

    std::string stamp;
    const std::string report = OnlyReport(folder, stamp);
    ASSERT_FALSE(report.empty()) << "one report";
    EXPECT_NE(report.find("test_crash caused a Stack Overflow (0xc00000fd) \r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n\r\nStack:\r\n0x"), std::string::npos) << "the worker's stack is dumped";
    EXPECT_NE(report.find("\r\n===== [end of ERRORLOG] =====\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder + "Dump/CRASH " + stamp + ".dmp"));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
