/*
 * Exercises the win32 layer's posted-message queue: filters, thread ownership, the size limit,
 * timers and key translation. Make creates a window, and the fixture's Log records what reaches
 * the window procedure, so tests empty it with Take before the step they measure. PumpAll plays
 * the message loop; a posted message shows up in the log only once it has been dispatched. Timer
 * tests install a ManualClock and step it by hand, so due times do not depend on real time.
 */
#include <atomic>
#include <thread>

#include "WindowTestSupport.h"

namespace {

// Removes and dispatches until the calling thread's queue is empty, and returns how many messages
// that took. PeekMessageA ends the loop on an empty queue, where a blocking retrieval would hang
// the test. Messages posted by a procedure during dispatch are picked up and counted in the same
// call.
int PumpAll()
{
    int n = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++n;
    }
    return n;
}

}  // namespace

TEST_F(WindowTest, PostedWaitsForTheLoopWhileSentArrivesAtOnce)
{
    HWND hwnd = Make("game");
    ASSERT_TRUE(hwnd);
    // Creation has already sent messages to the procedure; dropping them leaves only the post and
    // the send to be checked.
    Log().Take();
    ASSERT_TRUE(PostMessageA(hwnd, WM_USER + 2, 7, 8));
    EXPECT_TRUE(Log().Take().empty()) << "posting never calls the procedure";
    // The earlier post is still queued here, so the message issued second is logged first.
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 9, 1, 2), 0);
    auto seen = Log().Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_USER + 9));

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    // A count of 1 also shows that the sent message never entered the queue.
    EXPECT_EQ(win32layer::QueuedMessageCount(win32layer::CurrentThreadId()), 1u) << "a peek without removal keeps it";
    EXPECT_EQ(PumpAll(), 1);
    seen = Log().Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, hwnd);
    EXPECT_EQ(seen[0].wParam, 7u);
    EXPECT_EQ(seen[0].lParam, 8);
}

TEST_F(WindowTest, RetrievalFiltersAndQuitOrder)
{
    HWND a = Make("a"), b = Make("b");
    ASSERT_TRUE(a && b);
    // One message each for a, for b and for the thread itself. The filters below take b's and then
    // the thread's, so a's WM_USER + 1 is the one left at the end.
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_KEYDOWN, VK_F11, 0);
    PostMessageA(nullptr, WM_USER + 5, 0, 0);  // a thread message

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b) << "a window filter skips the others";
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5)) << "(HWND)-1 takes thread messages only";
    // The window matches but its only message, WM_USER + 1, lies outside the key range; both
    // filters must agree before a message is taken.
    EXPECT_FALSE(PeekMessageA(&msg, a, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) << "a range filter";
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1)) << "a look leaves the message in place";
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, reinterpret_cast<HWND>(0x5), 0, 0, PM_REMOVE)) << "unknown window filter";
}

TEST_F(WindowTest, PostFromAnotherThreadReachesTheOwnersQueue)
{
    HWND hwnd = Make("game");
    ASSERT_TRUE(hwnd);
    DWORD mainThread = win32layer::CurrentThreadId();
    // Starts true, so the check after the join passes only if the worker's peek really returned
    // FALSE.
    std::atomic<bool> workerSawIt{true};
    std::thread login([&] {
        PostMessageA(hwnd, WM_USER + 3, 0, 0);
        MSG msg;
        workerSawIt = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
    });
    // The join orders the worker's post before the count is read, so the queue can be checked
    // without waiting.
    login.join();
    EXPECT_FALSE(workerSawIt) << "the post went to the window's thread, not the poster's";
    EXPECT_EQ(win32layer::QueuedMessageCount(mainThread), 1u);
    Log().Take();
    EXPECT_EQ(PumpAll(), 1);
    auto seen = Log().Only(WM_USER + 3);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].thread, mainThread) << "delivered on the owner's thread";

    // A window of a worker thread: the worker's loop takes a post from here.
    std::atomic<HWND> workerWindow{nullptr};
    std::atomic<UINT> received{0};
    std::thread owner([&] {
        // Created inside the thread because a window's messages go to the queue of the thread that
        // made it.
        HWND w = CreateWindowExA(0, m_className.c_str(), "worker", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        // Published only after creation, so the main thread, which spins until this is non-null,
        // has a real window to post to.
        workerWindow = w;
        MSG msg;
        for (;;) {
            if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                std::this_thread::yield();
                continue;
            }
            if (msg.hwnd == w) {
                received = msg.message;
                // The window is destroyed here because only the thread that created a window may
                // destroy it.
                DestroyWindow(w);
                break;
            }
        }
    });
    while (!workerWindow.load())
        std::this_thread::yield();
    EXPECT_NE(GetWindowThreadProcessId(workerWindow, nullptr), mainThread);
    ASSERT_TRUE(PostMessageA(workerWindow, WM_USER + 2, 0, 0));
    owner.join();
    EXPECT_EQ(received.load(), static_cast<UINT>(WM_USER + 2));
}

TEST_F(WindowTest, ThreadMessagesAndTheQueueLimit)
{
    HWND hwnd = Make("busy");
    ASSERT_TRUE(hwnd);
    EXPECT_TRUE(PostMessageA(nullptr, WM_USER + 1, 0, 0)) << "a thread message";
    // Starts at 1 for the thread message above. That one and 9999 window posts share the same
    // limit of 10000, so the next post is refused.
    int accepted = 1;
    while (PostMessageA(hwnd, WM_USER, 0, 0))
        ++accepted;
    EXPECT_EQ(accepted, 10000) << "a full queue refuses the post instead of growing";
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_TRUE(PostMessageA(hwnd, WM_USER, 0, 0)) << "room again after a retrieval";
    // Empties the nearly full queue so that none of it is left to this thread afterwards.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

namespace {
// Drives the layer's millisecond clock by hand for the timer tests.
struct ManualClock {
    ManualClock() { Win32SetTestClock([this] { return now.load(); }); }
    ~ManualClock() { Win32ClearTestClock(); }
    std::atomic<DWORD> now{1000};
};
}  // namespace

TEST_F(WindowTest, TimersPostWhenDueFromTheLoop)
{
    ManualClock clock;
    HWND hwnd = Make("timed");
    ASSERT_TRUE(hwnd);
    // Set at 1000 with a period of 30, so it is due at 1030. The clock is stepped to 1029, where
    // nothing comes, and then to 1030, where the exact due time already counts.
    EXPECT_EQ(SetTimer(hwnd, 1002, 30, nullptr), 1002u);
    MSG msg;
    clock.now += 29;
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE)) << "not before its period";
    clock.now += 1;
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1002u);
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE)) << "the period starts again";
    // From 1030 to 1060, one full period after the last retrieval.
    clock.now += 30;
    EXPECT_TRUE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE)) << "and repeats";

    EXPECT_TRUE(KillTimer(hwnd, 1002));
    EXPECT_FALSE(KillTimer(hwnd, 1002));
    clock.now += 100;
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));
}

namespace {
std::atomic<int> g_timerProcCalls{0};
// Counts the call and kills its own timer, so PumpAll cannot meet it a second time.
void CALLBACK OneShot(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    ++g_timerProcCalls;
    KillTimer(hwnd, id);
}
}  // namespace

TEST_F(WindowTest, TimerProcedureRunsFromDispatchAndForgedTimersCallNothing)
{
    HWND hwnd = Make("edit");
    ASSERT_TRUE(hwnd);
    // The counter is a global and would otherwise keep its value when the test is repeated in one
    // process.
    g_timerProcCalls = 0;
    ManualClock clock;
    SetTimer(hwnd, 100, USER_TIMER_MINIMUM, OneShot);
    clock.now += USER_TIMER_MINIMUM;
    PumpAll();
    EXPECT_EQ(g_timerProcCalls.load(), 1);
    EXPECT_FALSE(KillTimer(hwnd, 100)) << "the procedure killed it";

    // A posted WM_TIMER naming a procedure of no live timer goes to the window procedure.
    Log().Take();
    // Timer 100 is dead by now, so the pointer in lParam must not be called: the count stays at 1
    // and the message reaches the window procedure's log instead.
    PostMessageA(hwnd, WM_TIMER, 100, reinterpret_cast<LPARAM>(&OneShot));
    PumpAll();
    EXPECT_EQ(g_timerProcCalls.load(), 1);
    EXPECT_EQ(Log().Only(WM_TIMER).size(), 1u);
}

TEST_F(WindowTest, TranslateQueuesTheCharactersOfAKeyFirst)
{
    HWND hwnd = Make("typing");
    ASSERT_TRUE(hwnd);
    win32layer::ResetKeyboard();
    // Queued before the translation, so that the character can be seen to overtake it.
    PostMessageA(hwnd, WM_USER, 0, 0);
    // This message is never posted. It is handed straight to TranslateMessage, so only the
    // character made from it enters the queue.
    MSG key{hwnd, WM_KEYDOWN, 'A', 0x001E0001, 0, {0, 0}};
    // Shift has to be down during the translation itself; it turns the key into 'A' and not 'a'.
    win32layer::SetKeyDown(VK_LSHIFT, true);
    EXPECT_TRUE(TranslateMessage(&key));
    win32layer::SetKeyDown(VK_LSHIFT, false);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(msg.lParam, 0x001E0001);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));

    MSG up{hwnd, WM_KEYUP, 'A', 0, 0, {0, 0}};
    // TRUE means that a key message was given, not that a character was queued; the last peek
    // finds nothing.
    EXPECT_TRUE(TranslateMessage(&up));
    MSG other{hwnd, WM_USER, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&other));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "releases give no characters";
}
