/*
 * Crashes child processes on purpose and checks what the unhandled-exception filter was told and
 * how each child ended. RunChild forks, installs the filter in the child and runs the crash there;
 * the filter sends a Report through a pipe and returns the verdict under test. The parent reads
 * the report first and collects the exit status afterwards. The globals are set in the child after
 * the fork, so cases do not influence one another.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "windows.h"

namespace {

// Sent through the pipe as raw bytes, which works because both ends are the same program and no
// member is a pointer to follow.
struct Report {
    DWORD code;
    DWORD parameters;
    ULONG_PTR info0;
    ULONG_PTR info1;
    bool hasAddress;
    int calls;
};

int g_pipe = -1;
LONG g_verdict = EXCEPTION_CONTINUE_SEARCH;
int g_calls = 0;
volatile char* g_guardPage = nullptr;

// Runs in the crashed process, so it keeps to a local structure and a plain write(), which is
// allowed inside a signal handler. The structure is small enough for the pipe to take it in one
// piece.
LONG WINAPI WriteReport(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD* rec = pointers->ExceptionRecord;
    Report r{rec->ExceptionCode, rec->NumberParameters, rec->ExceptionInformation[0], rec->ExceptionInformation[1],
             rec->ExceptionAddress != nullptr && pointers->ContextRecord->Eip != 0, ++g_calls};
    ssize_t written = write(g_pipe, &r, sizeof r);
    (void)written;
    return g_verdict;
}

struct Outcome {
    int status;
    Report report;
    bool reported;
};

// Runs the crash in a child so that the test process lives on.
template <typename Crash>
Outcome RunChild(LONG verdict, Crash crash)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The filter has a fixed signature, so the pipe and the verdict reach it through globals.
        g_pipe = fds[1];
        g_verdict = verdict;
        // What was there before is the default action, even under a sanitizer's own handlers.
        for (int sig : {SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGABRT})
            signal(sig, SIG_DFL);
        // Installed after the default actions are in place, because those are what the filter
        // falls back to and what its removal restores.
        SetUnhandledExceptionFilter(WriteReport);
        crash();
        // Reached when the crash was survived or never happened. _exit skips the exit handlers and
        // the buffered output inherited from the parent.
        _exit(0);
    }
    // The parent must give up its own writing end. While it is open, the second read below would
    // wait forever instead of seeing the end of the pipe.
    close(fds[1]);
    Outcome out{};
    // Blocks until the child reports or ends. If it ends without a report, read returns 0 and
    // reported is false.
    out.reported = read(fds[0], &out.report, sizeof out.report) == static_cast<ssize_t>(sizeof out.report);
    Report extra;
    // The end of the pipe, and so 0 bytes, means that no second report was written before the
    // child ended.
    EXPECT_EQ(read(fds[0], &extra, sizeof extra), 0) << "the filter ran once";
    close(fds[0]);
    waitpid(pid, &out.status, 0);
    return out;
}

// Being volatile, the limit cannot be assumed by the compiler, which therefore has to keep the
// recursion as written.
volatile int g_depthLimit = 1 << 30;  // never reached: the stack runs out first

int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= g_depthLimit) return frame[0];
    // The addition after the call needs this frame again, so the call cannot be turned into a jump
    // that uses no stack.
    return Recurse(depth + 1) + frame[0];
}

void WriteToGuardPage()
{
    // A page without any access rights. The write at offset 16 faults at an address that is known
    // up to the start of the page.
    g_guardPage = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    g_guardPage[16] = 1;
}

}  // namespace

TEST(ExceptionFilter, AccessViolationCarriesWriteAndAddress)
{
    Outcome out = RunChild(EXCEPTION_CONTINUE_SEARCH, WriteToGuardPage);
    ASSERT_TRUE(out.reported);
    EXPECT_EQ(out.report.code, EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(out.report.parameters, 2u);
#if defined(__x86_64__)
    EXPECT_EQ(out.report.info0, 1u) << "a write";
#endif
    // Pages start at multiples of 4096, so the low 12 bits of the address are the offset, 16.
    EXPECT_EQ(out.report.info1 & 0xFFF, 16u) << "the address that was written";
    EXPECT_TRUE(out.report.hasAddress);
    EXPECT_TRUE(WIFSIGNALED(out.status)) << "continue-search lets the signal end the process";
    EXPECT_EQ(WTERMSIG(out.status), SIGSEGV);
}

TEST(ExceptionFilter, StackOverflowIsReportedFromTheAlternateStack)
{
    Outcome out = RunChild(EXCEPTION_CONTINUE_SEARCH, [] { Recurse(0); });
    ASSERT_TRUE(out.reported) << "the filter ran although the stack was used up";
    EXPECT_EQ(out.report.code, EXCEPTION_STACK_OVERFLOW);
    EXPECT_TRUE(WIFSIGNALED(out.status) && WTERMSIG(out.status) == SIGSEGV);

    // A second thread has a stack of its own, so it needs its own alternate stack for the filter
    // to run on.
    Outcome onThread = RunChild(EXCEPTION_CONTINUE_SEARCH, [] {
        HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return static_cast<DWORD>(Recurse(0)); },
                                     nullptr, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
    });
    ASSERT_TRUE(onThread.reported) << "a thread of the layer has room for the filter too";
    EXPECT_EQ(onThread.report.code, EXCEPTION_STACK_OVERFLOW);

    // Both faults arrive as SIGSEGV. This one must not be taken for an overflow, since the address
    // lies nowhere near the stack.
    Outcome wild = RunChild(EXCEPTION_CONTINUE_SEARCH, WriteToGuardPage);
    EXPECT_EQ(wild.report.code, EXCEPTION_ACCESS_VIOLATION) << "a fault far from the stack pointer";
}

TEST(ExceptionFilter, EachFatalSignalHasItsCode)
{
    struct Case {
        int sig;
        DWORD code;
    } cases[] = {{SIGSEGV, EXCEPTION_ACCESS_VIOLATION}, {SIGILL, EXCEPTION_ILLEGAL_INSTRUCTION},
                 {SIGFPE, EXCEPTION_INT_DIVIDE_BY_ZERO}, {SIGBUS, EXCEPTION_IN_PAGE_ERROR},
                 {SIGABRT, STATUS_FATAL_APP_EXIT}};
    for (const Case& c : cases) {
        // The signals are sent with raise, so no real fault is needed, and the code has to follow
        // from the signal number.
        Outcome out = RunChild(EXCEPTION_CONTINUE_SEARCH, [&] { raise(c.sig); });
        ASSERT_TRUE(out.reported) << c.sig;
        EXPECT_EQ(out.report.code, c.code) << c.sig;
        EXPECT_TRUE(WIFSIGNALED(out.status) && WTERMSIG(out.status) == c.sig) << c.sig;
    }
}

TEST(ExceptionFilter, VerdictsAndRemoval)
{
    Outcome handled = RunChild(EXCEPTION_EXECUTE_HANDLER, WriteToGuardPage);
    ASSERT_TRUE(handled.reported);
    ASSERT_TRUE(WIFEXITED(handled.status)) << "the process ends at once";
    // An exit status keeps only 8 bits, so 0xC0000005 is seen as 5.
    EXPECT_EQ(WEXITSTATUS(handled.status), static_cast<int>(EXCEPTION_ACCESS_VIOLATION & 0xFF));

    // Continue-execution after a sent signal resumes the program.
    Outcome resumed = RunChild(EXCEPTION_CONTINUE_EXECUTION, [] { raise(SIGILL); });
    ASSERT_TRUE(resumed.reported);
    EXPECT_TRUE(WIFEXITED(resumed.status) && WEXITSTATUS(resumed.status) == 0);

    // Removing the filter restores what was there before.
    Outcome removed = RunChild(EXCEPTION_CONTINUE_SEARCH, [] {
        EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), &WriteReport);
        raise(SIGFPE);
    });
    // With the filter gone nothing is written to the pipe, and the default action ends the child.
    EXPECT_FALSE(removed.reported);
    EXPECT_TRUE(WIFSIGNALED(removed.status) && WTERMSIG(removed.status) == SIGFPE);
}
