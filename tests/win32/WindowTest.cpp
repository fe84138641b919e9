/*
 * Checks window classes and the life of a window: creation, geometry, show states, z-order,
 * parents, focus, window longs and destruction. The recording procedure logs the messages that
 * each call sends, and tests compare that log and the query functions with what they expect. Many
 * calls send messages of their own, so the log is emptied just before the step under test. The
 * small helpers turn log entries, rectangles and style bits into values that can be compared at
 * once.
 */
#include <unistd.h>

#include <algorithm>

#include "WindowTestSupport.h"

namespace {

// Keeps only the message numbers in their order, so a whole sequence can be compared in one check.
std::vector<UINT> Kinds(const std::vector<SeenMessage>& seen)
{
    std::vector<UINT> out;
    for (const SeenMessage& m : seen)
        out.push_back(m.message);
    return out;
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window's rectangle in screen pixels (windows have no frame: the client area is all of it).
RECT ScreenRect(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height. A 300 by
    // 200 window at 110,70 gives {110, 70, 410, 270}.
    return {origin.x, origin.y, origin.x + r.right, origin.y + r.bottom};
}

// GetWindowLongA returns a signed value; the cast lets the top bit, WS_POPUP, be tested like the
// others.
bool HasStyle(HWND hwnd, DWORD bit) { return (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & bit) != 0; }

// Answering -1 to WM_CREATE makes the creation fail, so CreateWindowExA returns null. The rest
// takes the default path.
LRESULT CALLBACK RefusingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        return -1;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

TEST(WindowClass, RegistrationRulesAndNamesWithoutCase)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Ludrakk123";
    ATOM atom = RegisterClassExA(&wc);
    ASSERT_NE(atom, 0);
    WNDCLASSEXA again = wc;
    again.lpszClassName = "LUDRAKK123";
    EXPECT_EQ(RegisterClassExA(&again), 0) << "class names do not depend on case";

    // Each row spoils one field and leaves the others valid, so a refusal can be traced to that
    // field.
    struct Bad {
        const char* what;
        UINT cbSize;
        WNDPROC proc;
        const char* name;
    } bad[] = {{"wrong size", 4, RecordingProc, "OtherClass"},
               {"no procedure", sizeof(WNDCLASSEXA), nullptr, "OtherClass"},
               {"no name", sizeof(WNDCLASSEXA), RecordingProc, nullptr},
               {"empty name", sizeof(WNDCLASSEXA), RecordingProc, ""}};
    for (const Bad& b : bad) {
        WNDCLASSEXA c{};
        c.cbSize = b.cbSize;
        c.lpfnWndProc = b.proc;
        c.lpszClassName = b.name;
        EXPECT_EQ(RegisterClassExA(&c), 0) << b.what;
    }

    // The atom stands in place of the name. The window also keeps the class in use for the check
    // on unregistering below.
    HWND hwnd = CreateWindowExA(0, MAKEINTATOM(atom), "t", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd) << "a class can be named by its atom";
    char name[64];
    // The length leaves out the terminator. The name comes back as it was registered, although the
    // window was created by atom.
    EXPECT_EQ(GetClassNameA(hwnd, name, sizeof name), 10);
    EXPECT_STREQ(name, "Ludrakk123");
    EXPECT_FALSE(UnregisterClassA("ludrakk123", nullptr)) << "a class in use stays";
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassA("ludrakk123", nullptr));
    // With its last window destroyed the class could be removed, and its name no longer creates
    // anything.
    EXPECT_FALSE(CreateWindowExA(0, "Ludrakk123", "t", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(WindowTest, CreationSendsCreateMessagesAndChecksParent)
{
    // The rectangle holds edges, not sizes: 125 - 5 and 86 - 6 give the 120 by 80 that WM_SIZE
    // reports.
    HWND hwnd = Make("top", 0, nullptr, {5, 6, 125, 86});
    ASSERT_TRUE(hwnd);
    auto seen = Log().Take();
    EXPECT_EQ(Kinds(seen), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE}));
    EXPECT_NE(seen[1].lParam, 0) << "WM_CREATE carries the creation parameters";
    EXPECT_EQ(seen[2].lParam, MAKELPARAM(120, 80));
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "created hidden without WS_VISIBLE";

    EXPECT_FALSE(Make("orphan", WS_CHILD)) << "a child needs a parent";
    EXPECT_FALSE(Make("bad parent", WS_CHILD, reinterpret_cast<HWND>(0x7)));

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RefusingProc;
    wc.lpszClassName = "RefusingClass";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    EXPECT_FALSE(CreateWindowExA(0, "RefusingClass", "no", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    // A class with a living window cannot be unregistered, so success proves that the refused
    // creation left none behind.
    EXPECT_TRUE(UnregisterClassA("RefusingClass", nullptr)) << "the refused window is gone";
}

TEST_F(WindowTest, ChildGeometryIsRelativeToItsParent)
{
    HWND parent = Make("parent", WS_VISIBLE, nullptr, {100, 50, 900, 650});
    // Relative to the parent at 100,50, so the child's corner lies at 110,70 on the screen.
    HWND child = Make("child", WS_CHILD, parent, {10, 20, 310, 220});
    ASSERT_TRUE(parent && child);
    RECT r = ScreenRect(child);
    EXPECT_TRUE(Same(r, {110, 70, 410, 270}));
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_TRUE(Same(r, {0, 0, 300, 200}));
    POINT p{5, 5};
    // 110 + 5 and 70 + 5 give 115,75; ScreenToClient takes the same offset away again.
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 115);
    EXPECT_EQ(p.y, 75);
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(GetParent(child), parent);

    Log().Take();
    // The last two numbers are width and height. They equal the present 300 by 200, so only the
    // position changes.
    MoveWindow(child, 30, 40, 300, 200, TRUE);
    EXPECT_TRUE(Log().Only(WM_SIZE).empty()) << "a move alone is no resize";
    MoveWindow(child, 30, 40, 640, 480, TRUE);
    auto sizes = Log().Only(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(LOWORD(sizes[0].lParam), 640);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 480);
}

TEST_F(WindowTest, ShowStatesVisibilityAndSizeMessages)
{
    // The maximised rectangle below is the whole screen, so its size has to be known.
    win32layer::SetScreenSize(1920, 1080);
    HWND frame = Make("frame", 0, nullptr, {10, 10, 410, 310});
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, frame, {0, 0, 50, 50});
    ASSERT_TRUE(frame && child);
    EXPECT_FALSE(IsWindowVisible(child)) << "a hidden parent hides its children";
    Log().Take();
    // The result tells whether the window was visible before: FALSE for the hidden frame, then
    // TRUE for the second call, which changes nothing and sends no second WM_SHOWWINDOW.
    EXPECT_FALSE(ShowWindow(frame, SW_SHOW));
    EXPECT_TRUE(ShowWindow(frame, SW_SHOW)) << "returns the visibility before the call";
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(Log().Only(WM_SHOWWINDOW).size(), 1u) << "only a change is announced";

    // The order of the steps matters, as each starts from the state the last one left. SW_RESTORE
    // has to bring back 10,10,410,310 after the maximised step, and minimising keeps that
    // rectangle and only sets the style bit.
    struct Step {
        int command;
        WPARAM sizeKind;
        RECT rect;
        bool iconic, zoomed;
    } steps[] = {
        {SW_SHOWMAXIMIZED, SIZE_MAXIMIZED, {0, 0, 1920, 1080}, false, true},
        {SW_RESTORE, SIZE_RESTORED, {10, 10, 410, 310}, false, false},
        {SW_MINIMIZE, SIZE_MINIMIZED, {10, 10, 410, 310}, true, false},
        {SW_SHOWNORMAL, SIZE_RESTORED, {10, 10, 410, 310}, false, false},
    };
    for (const Step& s : steps) {
        ShowWindow(frame, s.command);
        // One message is expected in each round with no clearing in between, so this relies on
        // Only emptying the log.
        auto sizes = Log().Only(WM_SIZE);
        ASSERT_EQ(sizes.size(), 1u) << s.command;
        EXPECT_EQ(sizes[0].wParam, s.sizeKind) << s.command;
        EXPECT_TRUE(Same(ScreenRect(frame), s.rect)) << s.command;
        EXPECT_EQ(HasStyle(frame, WS_MINIMIZE), s.iconic) << s.command;
        EXPECT_EQ(HasStyle(frame, WS_MAXIMIZE), s.zoomed) << s.command;
        EXPECT_EQ(win32layer::LastShowCommand(frame), s.command);
    }
    // The recording procedure passes the command on to DefWindowProcA, which does the minimising.
    SendMessageA(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(HasStyle(frame, WS_MINIMIZE)) << "the default procedure minimises on request";
    ShowWindow(frame, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(frame));
}

TEST_F(WindowTest, TitlesAreCutToTheBuffer)
{
    HWND hwnd = Make("Stellhorn4711");
    HWND child = Make("Stellhorn child", WS_CHILD, hwnd);
    ASSERT_TRUE(hwnd && child);
    char buffer[5];
    // The result counts the characters copied, 4 of the title's 13, not the length of the full
    // title.
    EXPECT_EQ(GetWindowTextA(hwnd, buffer, sizeof buffer), 4) << "cut to the buffer, with its terminator";
    EXPECT_STREQ(buffer, "Stel");
    char whole[32];
    EXPECT_EQ(GetWindowTextA(hwnd, whole, sizeof whole), 13);
    EXPECT_STREQ(whole, "Stellhorn4711");
}

TEST_F(WindowTest, EnumWindowsFollowsZOrder)
{
    HWND a = Make("a"), b = Make("b"), c = Make("c");
    HWND child = Make("child", WS_CHILD, a);
    ASSERT_TRUE(a && b && c && child);
    // Lists this test's windows from top to bottom. The walk can also meet windows made elsewhere,
    // so the callback keeps only those in mine; child is among them so that it would show up if
    // children were listed.
    auto order = [&] {
        struct Ctx {
            std::vector<HWND> mine;
            std::vector<HWND> seen;
        } ctx{{a, b, c, child}, {}};
        EnumWindows(
            [](HWND hwnd, LPARAM p) -> BOOL {
                auto* ctx = reinterpret_cast<Ctx*>(p);
                if (std::find(ctx->mine.begin(), ctx->mine.end(), hwnd) != ctx->mine.end())
                    ctx->seen.push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&ctx));
        return ctx.seen;
    };
    EXPECT_EQ(order(), (std::vector<HWND>{c, b, a})) << "newest on top, children not listed";
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros count for nothing, so only the place in the
    // order changes.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{a, c, b}));
    // b now belongs to the topmost group, so raising c with HWND_TOP brings it only to the top of
    // the ordinary windows, just under b.
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(win32layer::IsTopmost(b));
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{b, c, a})) << "a topmost window stays above the raised one";
    // Moves b below a and also ends its topmost state, so the next call can place it among the
    // ordinary windows.
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{c, a, b}));
    // A window handle as second argument means "directly behind this one": c, then b, then a.
    SetWindowPos(b, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));

    int calls = 0;
    // EnumWindows passes the callback's FALSE on as its own result.
    EXPECT_FALSE(EnumWindows(
        [](HWND, LPARAM p) -> BOOL {
            ++*reinterpret_cast<int*>(p);
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&calls)));
    EXPECT_EQ(calls, 1) << "a callback answering FALSE ends the walk";

    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(a, &pid), win32layer::CurrentThreadId());
    // The layer reports the system's own process id, so it can be compared with getpid.
    EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
}

TEST_F(WindowTest, SetParentMovesBetweenChildAndTopLevel)
{
    HWND host = Make("host", WS_VISIBLE, nullptr, {0, 0, 800, 600});
    HWND game = Make("game", WS_CHILD | WS_VISIBLE, host, {0, 0, 800, 600});
    ASSERT_TRUE(host && game);
    // SetParent returns the former parent: host here, and null when game is put back below, since
    // it was top-level in between.
    EXPECT_EQ(SetParent(game, nullptr), host);
    EXPECT_EQ(GetParent(game), nullptr);
    bool listed = false;
    // The callback cannot capture, so the handle to look for and the flag to set travel together
    // through the LPARAM.
    std::pair<HWND, bool*> wanted(game, &listed);
    EnumWindows(
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto* ctx = reinterpret_cast<std::pair<HWND, bool*>*>(p);
            if (hwnd == ctx->first)
                *ctx->second = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    EXPECT_TRUE(listed) << "without a parent the window is top-level";
    EXPECT_EQ(SetParent(game, host), nullptr);
    EXPECT_EQ(GetParent(game), host);
    EXPECT_EQ(SetParent(host, game), nullptr) << "a window cannot become its own descendant's child";
    // The null result above could also mean that host had no former parent, so this check shows
    // that the move was refused. Otherwise host and game would each be the other's parent.
    EXPECT_EQ(GetParent(host), nullptr);
}

TEST_F(WindowTest, FocusAndActivationAnnounceBothSides)
{
    HWND a = Make("a"), b = Make("b");
    ASSERT_TRUE(a && b);
    // Creating windows may have moved the focus or the activation, so both are cleared to start
    // from a known state.
    SetFocus(nullptr);
    SetActiveWindow(nullptr);
    Log().Take();
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(SetFocus(b), a);
    auto seen = Log().Take();
    // Three messages for two calls: the first call has no window to take the focus from and sends
    // one; the second tells a that it loses the focus to b, then b that it gains it from a.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(seen[1].hwnd, a);
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(seen[1].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(seen[2].hwnd, b);
    EXPECT_EQ(seen[2].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(seen[2].wParam, reinterpret_cast<WPARAM>(a));
    EXPECT_EQ(SetFocus(b), b);
    EXPECT_TRUE(Log().Take().empty()) << "focusing the focused window says nothing";

    // Makes a active first, so that the switch to b has a window to deactivate.
    SetActiveWindow(a);
    Log().Take();
    SetActiveWindow(b);
    seen = Log().Only(WM_ACTIVATE);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hwnd, a);
    // Only the low word holds the activation kind; the high word tells whether the window is
    // minimised.
    EXPECT_EQ(LOWORD(seen[0].wParam), WA_INACTIVE);
    EXPECT_EQ(seen[1].hwnd, b);
    EXPECT_EQ(LOWORD(seen[1].wParam), WA_ACTIVE);
    EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(WindowTest, WindowLongsHoldUserDataStyleAndProcedure)
{
    HWND hwnd = Make("longs", WS_CHILD | WS_VISIBLE, Make("p", WS_VISIBLE));
    ASSERT_TRUE(hwnd);
    int cookie = 0;
    // Returns the value that was stored before, 0 for a new window.
    EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&cookie)), 0);
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&cookie));

    // The given style replaces the old one as a whole. WS_CHILD is gone after this call, and the
    // next one hides the window simply by leaving out WS_VISIBLE.
    SetWindowLongA(hwnd, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)),
              static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    SetWindowLongA(hwnd, GWL_STYLE, WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "visibility is the style bit";

    // Static because a lambda that captures cannot become a WNDPROC. It keeps its value between
    // runs, so it is set to 0 separately.
    static int subclassed;
    subclassed = 0;
    WNDPROC replacement = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        ++subclassed;
        return DefWindowProcA(h, m, w, l);
    };
    // Returns the procedure being replaced, which a subclass needs if it wants to pass messages on
    // to it.
    LONG_PTR old = SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replacement));
    EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(&RecordingProc));
    SendMessageA(hwnd, WM_USER, 0, 0);
    EXPECT_EQ(subclassed, 1);
    EXPECT_FALSE(IsWindowEnabled(nullptr));
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    SetWindowLongA(hwnd, GWL_STYLE, WS_CHILD | WS_DISABLED);
    EXPECT_FALSE(IsWindowEnabled(hwnd));
}

TEST_F(WindowTest, DestroyReachesChildrenAndDropsWhatWasQueued)
{
    HWND parent = Make("parent");
    HWND child = Make("child", WS_CHILD, parent);
    ASSERT_TRUE(parent && child);
    // Leaves something for the destruction to clear away: the focus, a queued message for each
    // window and a running timer.
    SetFocus(child);
    PostMessageA(parent, WM_USER + 2, 0, 0);
    PostMessageA(child, WM_USER + 3, 0, 0);
    SetTimer(parent, 1002, 800, nullptr);
    Log().Take();

    // Sent and not posted, so both windows are already gone when the call returns.
    EXPECT_TRUE(SendMessageA(parent, WM_CLOSE, 0, 0) == 0) << "the default procedure destroys on close";
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const SeenMessage& m : Log().Take())
        if (m.message == WM_DESTROY || m.message == WM_NCDESTROY)
            seen.emplace_back(m.hwnd, m.message);
    // WM_DESTROY goes from the parent down, WM_NCDESTROY from the child up, so the parent hears
    // first and finishes last.
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{
                        {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
    // SetFocus returns the window that had the focus, so null means that the destroyed child no
    // longer holds it.
    EXPECT_EQ(SetFocus(nullptr), nullptr) << "the focus went with the window";
    EXPECT_FALSE(KillTimer(parent, 1002));
    // Neither of the two posts above was pumped; they left the queue together with their windows.
    EXPECT_EQ(win32layer::QueuedMessageCount(win32layer::CurrentThreadId()), 0u);
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_FALSE(PostMessageA(parent, WM_USER, 0, 0)) << "a destroyed window takes no posts";
}
