/*
 * Checks the layer's threads and critical sections. Thread bodies wait on atomic flags that the
 * test sets, so a state such as "still running" or "lock held" lasts as long as the test needs it.
 * The shared structures live on the test's stack, so tests wait for their threads to be done with
 * them before returning.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "windows.h"

namespace {

// The test sets open; the thread answers through seenId on entry and value on exit.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<int> value{0};
    std::atomic<DWORD> seenId{0};
};

DWORD WINAPI WaitForGate(LPVOID param)
{
    auto* gate = static_cast<Gate*>(param);
    gate->seenId = GetCurrentThreadId();
    while (!gate->open.load())
        Sleep(1);
    // The last access to the gate: once the test has seen 42, the gate may go out of scope even if
    // the thread is still returning.
    gate->value = 42;
    return 7;
}

TEST(Win32Thread, CreateWaitExitCodeAndIds)
{
    Gate gate;
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, WaitForGate, &gate, 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    // A zero timeout only asks for the state. The gate is closed, so the thread cannot have ended.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);

    gate.open = true;
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // stays signalled
    EXPECT_EQ(gate.value.load(), 42);
    EXPECT_EQ(gate.seenId.load(), id);
    EXPECT_TRUE(CloseHandle(h));
}

TEST(Win32Thread, ClosingARunningThreadsHandleLetsItFinish)
{
    Gate gate;
    HANDLE h = CreateThread(nullptr, 0, WaitForGate, &gate, 0, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));
    gate.open = true;
    // With the handle closed there is nothing to wait on, so the stored value is the only sign
    // that the thread ran on.
    while (gate.value.load() != 42)
        Sleep(1);
}

TEST(Win32Thread, RefusedCreationsAndBadHandles)
{
    Gate gate;
    // Opened in advance, so a thread that was started after all would store 42 and end, not wait
    // forever.
    gate.open = true;
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, &gate, 0, nullptr), nullptr);
    EXPECT_EQ(CreateThread(nullptr, 0, WaitForGate, &gate, CREATE_SUSPENDED, nullptr), nullptr);
    Win32SetThreadCreateFailure(true);
    EXPECT_EQ(CreateThread(nullptr, 0, WaitForGate, &gate, 0, nullptr), nullptr);
    // The forced failure lasts until it is switched off, and would refuse the threads of later
    // tests.
    Win32SetThreadCreateFailure(false);
    EXPECT_EQ(gate.value.load(), 0);

    int notAHandle = 0;
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(&notAHandle));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

struct Shared {
    CRITICAL_SECTION cs;
    // A plain int, so nothing but cs keeps increments of the two threads from being lost.
    int counter = 0;
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
};

DWORD WINAPI AddUnderLock(LPVOID param)
{
    auto* s = static_cast<Shared*>(param);
    for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&s->cs);
        EnterCriticalSection(&s->cs);  // recursive, as the handlers under the network lock do
        ++s->counter;
        // The first leave only lowers the depth from 2 to 1; the other thread can enter after the
        // second.
        LeaveCriticalSection(&s->cs);
        LeaveCriticalSection(&s->cs);
    }
    return 0;
}

DWORD WINAPI HoldLock(LPVOID param)
{
    auto* s = static_cast<Shared*>(param);
    EnterCriticalSection(&s->cs);
    // Set only once the lock is owned, so a test that sees held knows that its own attempt must
    // fail.
    s->held = true;
    while (!s->release.load())
        Sleep(1);
    LeaveCriticalSection(&s->cs);
    return 0;
}

TEST(Win32ThreadCriticalSection, RecursiveAndExclusiveAcrossThreads)
{
    Shared s;
    InitializeCriticalSection(&s.cs);
    HANDLE a = CreateThread(nullptr, 0, AddUnderLock, &s, 0, nullptr);
    HANDLE b = CreateThread(nullptr, 0, AddUnderLock, &s, 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    WaitForSingleObject(a, INFINITE);
    WaitForSingleObject(b, INFINITE);
    CloseHandle(a);
    CloseHandle(b);
    EXPECT_EQ(s.counter, 20000);

    HANDLE holder = CreateThread(nullptr, 0, HoldLock, &s, 0, nullptr);
    ASSERT_NE(holder, nullptr);
    while (!s.held.load())
        Sleep(1);
    // Tried while another thread owns the lock; the owner itself would be let in again, as the two
    // calls further down show.
    EXPECT_FALSE(TryEnterCriticalSection(&s.cs));
    s.release = true;
    WaitForSingleObject(holder, INFINITE);
    CloseHandle(holder);
    ASSERT_TRUE(TryEnterCriticalSection(&s.cs));
    EXPECT_TRUE(TryEnterCriticalSection(&s.cs));
    // Two successful tries need two leaves before the section is deleted.
    LeaveCriticalSection(&s.cs);
    LeaveCriticalSection(&s.cs);
    DeleteCriticalSection(&s.cs);
}

}  // namespace
