/*
 * Takes small ThreadIf workers through start, stop, restart, a run that ends by itself and a
 * failed thread creation, checking the state the owner sees. PollingWorker shares atomics with the
 * test thread: mayStart holds its loop at the beginning while the running state is inspected, and
 * the counters show how often Run was entered. The handle outlives a run that returns and is
 * closed by WaitAndClose or by the next Start.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/ThreadIf.h"

namespace {

// Runs until asked to stop; counts how many loops ever ran.
class PollingWorker : public ThreadIf {
public:
    std::atomic<bool> mayStart{true};
    std::atomic<int> runs{0};
    std::atomic<int> liveLoops{0};
    std::atomic<int> mostLoopsAtOnce{0};

    void Run() override
    {
        // Uses the value of the increment itself, so a second loop running at the same time would
        // see 2.
        const int live = ++liveLoops;
        if (live > mostLoopsAtOnce)
            mostLoopsAtOnce = live;
        ++runs;
        while (!mayStart.load())
            Sleep(1);
        while (!stopRequested.load())
            Sleep(1);
        --liveLoops;
    }
    // The waiting stop the derived classes provide.
    void RequestStop() override
    {
        // The flag must be set before the wait, since Run leaves its loop only when it sees
        // stopRequested.
        ThreadIf::RequestStop();
        WaitAndClose();
    }
};

class ReturnsAtOnce : public ThreadIf {
public:
    void Run() override {}
};

TEST(ThreadIf, NewObjectIsIdleAndDeletingItIsSafe)
{
    auto* w = new ReturnsAtOnce();
    EXPECT_FALSE(w->IsRunning());
    // An object never started reads the same as a stopped one.
    EXPECT_TRUE(w->IsStopRequested());
    EXPECT_EQ(w->ThreadHandle(), nullptr);
    delete w;
}

TEST(ThreadIf, RunningFromStartUntilTheLoopSeesTheStop)
{
    PollingWorker w;
    w.mayStart = false;  // the thread cannot get past its first line yet
    w.Start();
    EXPECT_TRUE(w.IsRunning());
    EXPECT_FALSE(w.IsStopRequested());
    EXPECT_NE(w.ThreadHandle(), nullptr);
    EXPECT_NE(w.ThreadId(), 0u);
    // Must come before RequestStop, which waits for Run; with mayStart still false, Run would
    // never reach the loop that looks at the stop flag.
    w.mayStart = true;
    w.RequestStop();
    EXPECT_FALSE(w.IsRunning());
    EXPECT_TRUE(w.IsStopRequested());
    EXPECT_EQ(w.ThreadHandle(), nullptr);
    EXPECT_EQ(w.runs.load(), 1);
}

TEST(ThreadIf, RunThatReturnsLeavesTheHandleOpenForTheOwner)
{
    ReturnsAtOnce w;
    w.Start();
    HANDLE h = w.ThreadHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(w.IsRunning());
    EXPECT_EQ(w.ThreadHandle(), h);
    w.WaitAndClose();
    EXPECT_EQ(w.ThreadHandle(), nullptr);
}

TEST(ThreadIf, StartWhileRunningKeepsOneLoop)
{
    PollingWorker w;
    w.mayStart = false;
    w.Start();
    HANDLE first = w.ThreadHandle();
    w.Start();
    w.Start();
    // The same handle shows that the extra starts were ignored and made no new thread.
    EXPECT_EQ(w.ThreadHandle(), first);
    w.mayStart = true;
    w.RequestStop();
    EXPECT_EQ(w.runs.load(), 1);
    EXPECT_EQ(w.mostLoopsAtOnce.load(), 1);

    // Once the loop has ended, a new start runs it again.
    w.Start();
    // The stop may arrive before the loop begins; Run counts itself before it looks at the flag,
    // so the count is still 2.
    w.RequestStop();
    EXPECT_EQ(w.runs.load(), 2);
}

TEST(ThreadIf, RestartAfterAnEndedRunReusesTheObject)
{
    ReturnsAtOnce w;
    w.Start();
    WaitForSingleObject(w.ThreadHandle(), INFINITE);
    w.Start();  // the ended run's handle is closed, not lost
    ASSERT_NE(w.ThreadHandle(), nullptr);
    w.WaitAndClose();
    EXPECT_FALSE(w.IsRunning());
}

TEST(ThreadIf, FailedThreadCreationLeavesItNotRunning)
{
    PollingWorker w;
    Win32SetThreadCreateFailure(true);
    w.Start();
    Win32SetThreadCreateFailure(false);
    EXPECT_FALSE(w.IsRunning());
    EXPECT_TRUE(w.IsStopRequested());
    EXPECT_EQ(w.ThreadHandle(), nullptr);
    EXPECT_EQ(w.runs.load(), 0);

    w.Start();  // a later start works
    EXPECT_TRUE(w.IsRunning());
    w.RequestStop();
    EXPECT_EQ(w.runs.load(), 1);
}

}  // namespace
