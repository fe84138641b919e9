// A fault on the main loop or on any of the workers the module starts (the login thread, the
// battle receive thread, the fog worker) reaches the module's crash filter on that very thread,
// on the thread's own alternate stack (the room a stack overflow leaves for it), and leaves the
// report and the dump under the work folder's "Dump/". Each row runs in a child process, the
// module started from its static library (the loaded module's own generated wire schema could
// not share this process with the library's).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/MainTick.h"
#include "fog/WarfogOpen.h"
#include "lobby/LoginThread.h"
#include "network/BattleHandshake.h"
#include "network/NetworkManager.h"
#include "support/LoopbackSockets.h"
#include "support/TestFiles.h"
#include "windows.h"

namespace {

// What the parent hears from inside the filter.
struct FilterSeen {
    long thread;            // the thread the filter ran on
    bool onAlternateStack;
};

int g_seenPipe = -1;
LPTOP_LEVEL_EXCEPTION_FILTER g_moduleFilter = nullptr;

LONG WINAPI WatchingFilter(EXCEPTION_POINTERS* pointers)
{
    FilterSeen seen{};
    seen.thread = syscall(SYS_gettid);
    stack_t stack{};
    seen.onAlternateStack = sigaltstack(nullptr, &stack) == 0 && (stack.ss_flags & SS_ONSTACK);
    const LONG verdict = g_moduleFilter ? g_moduleFilter(pointers) : EXCEPTION_CONTINUE_SEARCH;
    ssize_t written = write(g_seenPipe, &seen, sizeof seen);
    (void)written;
    return verdict;
}

std::set<long> ThreadsOfThisProcess()
{
    std::set<long> threads;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec))
        threads.insert(std::stol(entry.path().filename().string()));
    return threads;
}

// Waits until the thread sleeps (on the network or before its next pass), by then past its start.
void AwaitAsleep(long thread)
{
    const std::string stat = "/proc/self/task/" + std::to_string(thread) + "/stat";
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(stat);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t end = text.rfind(')');
        if (end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S') return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Starts a worker (kept for the child's life) and gives its thread.
long StartedThread(void (*start)(const std::string&), const std::string& folder)
{
    const std::set<long> before = ThreadsOfThisProcess();
    start(folder);
    for (long thread : ThreadsOfThisProcess()) {
        if (before.count(thread)) continue;
        AwaitAsleep(thread);
        return thread;
    }
    _exit(15);
}

// The login thread, waiting for an account server that took the connection and says nothing.
void StartLoginThread(const std::string& folder)
{
    auto* server = new gctest::LoopbackSocket(SOCK_STREAM);
    LoginSettings settings;
    settings.serverListPath = folder + "silent-server.ini";
    gctest::WriteFile(settings.serverListPath,
                      "[s]\nAddress=127.0.0.1\nLocalPort=" + std::to_string(server->Port()) + "\n");
    auto* login = new LoginThread(settings);
    login->SetupNormalLogin("u", "p", "s");
    login->Start();
}

// The battle receive thread, reading a battle server that took the connect record and is silent.
void StartReceiveThread(const std::string&)
{
    auto* server = new gctest::LoopbackSocket(SOCK_STREAM);
    if (ConnectBattleServer(*GetNetworkManager(), "127.0.0.1", server->Port(), 10001, 77) != BATTLE_CONNECTED)
        _exit(16);
}

// The fog worker, polling for a request list.
void StartFogWorker(const std::string&)
{
    auto* worker = new CWarfogOpen(nullptr, 0.0f, 0.5f, 1.0f, 1, 1);
    worker->Start();
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The child: a running game, the worker, then the fault sent to the chosen thread. The workers
// run none of this test's code, so the kernel is asked to deliver it there, as it would a fault
// of the thread's own; the main thread waits to die. Any other ending is an exit status.
[[noreturn]] void RunAndCrash(const std::string& folder, int seenPipe, void (*start)(const std::string&))
{
    alarm(60);  // a hang inside the crash handler ends the child by another signal
    for (int sig : {SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGABRT}) signal(sig, SIG_DFL);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "CrashWorkersHost";
    RegisterClassExA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "crash host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                nullptr, nullptr, nullptr);
    if (!EngineInit(host, 0, 0, 640, 480, "", folder.c_str(), true, false, false)) _exit(12);
    for (int frame = 0; frame < 3; ++frame) {
        Pump();
        EngineTick();
    }
    g_seenPipe = seenPipe;
    g_moduleFilter = SetUnhandledExceptionFilter(WatchingFilter);
    if (!g_moduleFilter) _exit(14);
    const long thread = start ? StartedThread(start, folder) : syscall(SYS_gettid);
    syscall(SYS_tgkill, getpid(), thread, SIGSEGV);
    for (;;) pause();
}

struct ChildEnd {
    pid_t pid = -1;
    int status = 0;
    bool filtered = false;  // the filter ran and said where
    FilterSeen seen{};
};

ChildEnd CrashChild(const std::string& folder, void (*start)(const std::string&))
{
    ChildEnd end;
    int fds[2];
    if (pipe(fds) != 0) return end;
    end.pid = fork();
    if (end.pid == 0) {
        close(fds[0]);
        RunAndCrash(folder, fds[1], start);
    }
    close(fds[1]);
    end.filtered = end.pid > 0 && read(fds[0], &end.seen, sizeof end.seen) == static_cast<ssize_t>(sizeof end.seen);
    close(fds[0]);
    if (end.pid > 0) waitpid(end.pid, &end.status, 0);
    return end;
}

std::string ExitText(int status)
{
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// The reports under Dump/ ("ERRORLOG ... .log") and whether each has its dump beside it.
int ReportsWithDumps(const std::string& folder, std::string& report)
{
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "Dump", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ERRORLOG ", 0) != 0 || name.size() < 24) continue;
        const std::string stamp = name.substr(9, 15);
        if (!std::filesystem::exists(folder + "Dump/CRASH " + stamp + ".dmp")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ++count;
    }
    return count;
}

}  // namespace

TEST(CrashOnWorkers, AFaultOnTheMainLoopOrAnyWorkerLeavesAReport)
{
    const struct {
        const char* thread;
        void (*start)(const std::string&);  // null: the main thread
    } rows[] = {
        {"main", nullptr},
        {"login", StartLoginThread},
        {"battle receive", StartReceiveThread},
        {"fog worker", StartFogWorker},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.thread);
        const std::string folder = gctest::FreshTestFolder(GC_BINARY_DIR);
        ASSERT_FALSE(folder.empty());
        gctest::WriteFile(folder + "data/game/ini/GameSetUp.ini", "[GameDefinition]\nGraphicDetail=1\n");
        gctest::WriteFile(folder + "data/game/ini/system.ini", "[Camera]\nMin=1500\nMax=1800\n");
        gctest::WriteFile(folder + "Config.xml", "<GuiConfig/>\n");
        gctest::WriteFile(folder + "main_nopack.lua", "\n");
        gctest::WriteFile(folder + "mainUI.lua", "\n");

        const ChildEnd end = CrashChild(folder, row.start);
        ASSERT_TRUE(end.filtered) << ExitText(end.status);
        EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGSEGV) << ExitText(end.status);
        EXPECT_EQ(end.seen.thread == end.pid, row.start == nullptr) << "the filter ran on the faulting thread";
        EXPECT_TRUE(end.seen.onAlternateStack) << "the thread has room for the filter after a stack overflow";

        std::string report;
        ASSERT_EQ(ReportsWithDumps(folder, report), 1) << "one report with its dump";
        EXPECT_NE(report.find(" caused an Access Violation (0xc0000005) \r\n"), std::string::npos);
        EXPECT_NE(report.find("\r\n\r\nStack:\r\n0x"), std::string::npos);
        EXPECT_NE(report.find("\r\n===== [end of ERRORLOG] =====\r\n"), std::string::npos);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
}
