// The frame order, the game window's messages and the shutdown, seen through the layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/GameWnd.h"
#include "Ludrack/shell/MainTick.h"
#include "ModuleHost.h"
#include "core/ModuleGlobals.h"
#include "lobby/LoginThread.h"
#include "core/ScriptControl.h"
#include "zeph.h"

namespace {

// What the layers show when the scripts' per-frame hook fires.
struct HookSnapshot {
    uint64_t renders;
    double engineMs;
    double guiSeconds;
};
// One entry per firing of the hook. The vector outlives a test, so SetUp clears it once the
// start-up frame is over.
std::vector<HookSnapshot> s_hooks;

// Reads the layers' counters at the moment of the call, so a later comparison tells which steps of
// the frame had already run.
void RecordFrameHook(int, int, int, const NativeEventArg*)
{
    s_hooks.push_back({zeph::GetSystem()->GetDrawRecord().frame, zeph::GetTimer()->getMilliseconds(),
                       Tessaryn::System::getSingleton().getElapsedTime()});
}

// Each test gets its own host with the game already up, so the counters it reads are past the
// start-up work.
class ShellRunning : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.WriteGame();
        game = host.Init(true);
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(host.Tick(1));  // the game is up from here on
        s_hooks.clear();
    }

    ModuleHost host;
    HWND game = nullptr;
};

}  // namespace

// Readings from before the tick are compared with what the hook saw. Equal values mean the hook
// came first, and the higher values after the tick show that engine and GUI moved within that same
// tick.
TEST_F(ShellRunning, FrameRunsHookThenEngineThenTimePulse)
{
    host.RegisterNativeHandler(30002, RecordFrameHook);
    const uint64_t rendersBefore = zeph::GetSystem()->GetDrawRecord().frame;
    const double engineBefore = zeph::GetTimer()->getMilliseconds();
    const double guiBefore = Tessaryn::System::getSingleton().getElapsedTime();

    ASSERT_TRUE(host.Tick(1));
    // An ASSERT, because the lines below index the first entry.
    ASSERT_EQ(s_hooks.size(), 1u);
    // The hook fires before this frame's engine update, render and time pulse.
    EXPECT_EQ(s_hooks[0].renders, rendersBefore);
    // Exact comparison of doubles holds here, since nothing may be added to the clock between the
    // two reads.
    EXPECT_EQ(s_hooks[0].engineMs, engineBefore);
    EXPECT_EQ(s_hooks[0].guiSeconds, guiBefore);
    EXPECT_EQ(zeph::GetSystem()->GetDrawRecord().frame, rendersBefore + 1);
    EXPECT_EQ(g_uFrameTime, 16u);
    EXPECT_EQ(zeph::GetTimer()->getMilliseconds(), engineBefore + 16);
    // The GUI clock counts seconds, so 16 ms is 0.016. The tolerance covers the rounding of the
    // sum.
    EXPECT_NEAR(Tessaryn::System::getSingleton().getElapsedTime(), guiBefore + 0.016, 1e-6);
}

// The scale works as a gate and not as a factor: at 2.0 a frame still moves the engine 16 ms, not
// 32, and at zero or below the hook, engine time, rendering and GUI time all stand still.
TEST_F(ShellRunning, TimeScaleFreezesAtZeroAndChangesNoSpeedAboveIt)
{
    host.RegisterNativeHandler(30002, RecordFrameHook);
    float& scale = g_fTimeScale;

    scale = 2.0f;
    double engine = zeph::GetTimer()->getMilliseconds();
    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(zeph::GetTimer()->getMilliseconds(), engine + 16);

    for (float frozen : {0.0f, -1.0f}) {
        scale = frozen;
        // The frame at scale 2.0 may have fired the hook as well, so its entries must go before
        // the list is expected to stay empty.
        s_hooks.clear();
        engine = zeph::GetTimer()->getMilliseconds();
        const uint64_t renders = zeph::GetSystem()->GetDrawRecord().frame;
        const double gui = Tessaryn::System::getSingleton().getElapsedTime();
        ASSERT_TRUE(host.Tick(3));
        EXPECT_TRUE(s_hooks.empty());
        EXPECT_EQ(zeph::GetTimer()->getMilliseconds(), engine);
        EXPECT_EQ(zeph::GetSystem()->GetDrawRecord().frame, renders);
        EXPECT_EQ(Tessaryn::System::getSingleton().getElapsedTime(), gui);
        // The frame time is still measured.
        EXPECT_EQ(g_uFrameTime, 16u);
    }
    scale = 1.0f;
    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(s_hooks.size(), 1u);
}

// WM_SIZE does no reset by itself. The next frame does it once with the last usable size, so a
// burst of messages while the user drags the border costs one reset.
TEST_F(ShellRunning, ResizesGiveOneDeviceResetWithTheLastSize)
{
    const int resets = zeph::GetSystem()->GetResetCount();
    SendMessageA(game, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    SendMessageA(game, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1000, 700));
    // The minimized message comes last but does not count: the frame below still resets to 1000 by
    // 700, not 1 by 1.
    SendMessageA(game, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(1, 1));
    // SendMessageA returns after the window procedure has run, so an unchanged count shows that
    // the handler only left a request.
    EXPECT_EQ(zeph::GetSystem()->GetResetCount(), resets);
    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(zeph::GetSystem()->GetResetCount(), resets + 1);
    EXPECT_EQ(zeph::GetCamera()->GetWidth(), 1000);
    EXPECT_EQ(zeph::GetCamera()->GetHeight(), 700);
    EXPECT_EQ(Tessaryn::System::getSingleton().getDisplayWidth(), 1000.0f);
    ASSERT_TRUE(host.Tick(2));
    EXPECT_EQ(zeph::GetSystem()->GetResetCount(), resets + 1);

    // A size the device cannot take is refused and leaves the camera as it was.
    SendMessageA(game, WM_SIZE, SIZE_RESTORED, 0);
    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(zeph::GetCamera()->GetWidth(), 1000);
}

// F11 goes on to the host through its message queue, hence the Pump before each count. Ctrl with
// Backspace flips the engine's profile switch directly.
TEST_F(ShellRunning, KeysReachTheHostOrTheEngineAsTheyShould)
{
    SendMessageA(game, WM_KEYDOWN, VK_F11, 0);
    host.Pump();
    EXPECT_EQ(host.F11Messages(), 1);
    // With this navigator string set, a second F11 is not passed on and the count stays at 1.
    SetNavigator("Mozilla/4.0 (compatible; MSIE 8.0)");
    SendMessageA(game, WM_KEYDOWN, VK_F11, 0);
    host.Pump();
    EXPECT_EQ(host.F11Messages(), 1);
    SetNavigator(nullptr);

    const bool profile = zeph::GetSystem()->GetProfileEnabled();
    // WM_KEYDOWN carries no state of the Ctrl key, so the key has to be held down in the layer's
    // keyboard.
    win32layer::SetKeyDown(VK_CONTROL, true);
    SendMessageA(game, WM_KEYDOWN, VK_BACK, 0);
    EXPECT_NE(zeph::GetSystem()->GetProfileEnabled(), profile);
    SendMessageA(game, WM_KEYDOWN, VK_BACK, 0);
    EXPECT_EQ(zeph::GetSystem()->GetProfileEnabled(), profile);
    win32layer::ResetKeyboard();
    SendMessageA(game, WM_KEYDOWN, VK_BACK, 0);
    EXPECT_EQ(zeph::GetSystem()->GetProfileEnabled(), profile);
}

// The module reuses WM_SETCURSOR with a cursor handle in lParam, where the system puts other data.
// A handle is therefore taken only when it matches one that PostGameCursor has posted.
TEST_F(ShellRunning, CursorComesOnlyFromTheModulesOwnPost)
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    SetCursor(arrow);

    // The system's own WM_SETCURSOR carries a hit-test code and a mouse message, and a stray
    // sender anything at all: neither becomes the cursor.
    for (LPARAM stray : {MAKELPARAM(1, WM_MOUSEMOVE), reinterpret_cast<LPARAM>(hand), LPARAM(-1)}) {
        // The second value is a real cursor handle, and even that is refused while no post is
        // pending.
        SendMessageA(game, WM_SETCURSOR, reinterpret_cast<WPARAM>(game), stray);
        EXPECT_EQ(GetCursor(), arrow);
    }
    // The post waits in the queue, so the cursor changes only once the host pumps.
    ASSERT_TRUE(PostGameCursor(hand));
    host.Pump();
    EXPECT_EQ(GetCursor(), hand);
    // One post, one change: a replay of the same message is not taken again.
    SetCursor(arrow);
    SendMessageA(game, WM_SETCURSOR, 0, reinterpret_cast<LPARAM>(hand));
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(ShellRunning, TrayClickRestoresTheHostFrameAndStrangeMessagesDoNoHarm)
{
    // The tray message carries the mouse event in lParam. Moving over the icon must not maximize
    // the host frame, while a left press must.
    SendMessageA(game, WM_USER + 4, 0, WM_MOUSEMOVE);
    EXPECT_NE(win32layer::LastShowCommand(host.HostWindow()), SW_SHOWMAXIMIZED);
    SendMessageA(game, WM_USER + 4, 0, WM_LBUTTONDOWN);
    EXPECT_EQ(win32layer::LastShowCommand(host.HostWindow()), SW_SHOWMAXIMIZED);

    const UINT messages[] = {WM_USER + 110, WM_USER + 999, 0xFFFF, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS,
                             WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WM_KEYDOWN, WM_ERASEBKGND};
    // Nothing, every bit set, and the largest positive 32-bit value, each used for both
    // parameters: ten messages by three values make 30 sends.
    const LPARAM params[] = {0, -1, 0x7FFFFFFF};
    for (UINT message : messages)
        for (LPARAM param : params) SendMessageA(game, message, static_cast<WPARAM>(param), param);
    ASSERT_TRUE(host.Tick(1));
    EXPECT_TRUE(IsWindow(game));

    for (UINT message : messages) EXPECT_EQ(MessageRoute(message, 0, -1), 0);
}

namespace {

bool s_engineGoneAtWindowEnd = false;
int s_childDestroyed = 0;

// Window procedure of a child placed in the game window. Its WM_DESTROY arrives while the game
// window is being destroyed, so the engine pointer read there tells whether the engine had already
// ended.
LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        ++s_childDestroyed;
        s_engineGoneAtWindowEnd = zeph::GetSystem() == nullptr;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

TEST_F(ShellRunning, ShutdownEndsEngineBeforeWindowAndLeavesNothingAlive)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = "ShutdownProbe";
    RegisterClassExA(&wc);
    HWND probe = CreateWindowExA(0, "ShutdownProbe", "", WS_CHILD, 0, 0, 1, 1, game, nullptr, nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    RECT clip{0, 0, 10, 10};
    // Confines the cursor first, so that the check after shutdown can show the clip was released.
    ClipCursor(&clip);
    s_childDestroyed = 0;

    ASSERT_TRUE(host.Shutdown());
    EXPECT_EQ(s_childDestroyed, 1);
    EXPECT_TRUE(s_engineGoneAtWindowEnd);
    EXPECT_FALSE(IsWindow(game));
    EXPECT_TRUE(IsWindow(host.HostWindow()));
    EXPECT_EQ(zeph::GetSystem(), nullptr);
    EXPECT_FALSE(win32layer::IsCursorClipped());
    EXPECT_EQ(g_pLuaState, nullptr);
    EXPECT_FALSE(g_pScriptControl);
    EXPECT_FALSE(g_bInputRouting);
    UnregisterClassA("ShutdownProbe", nullptr);

    // A new start in the same process comes up as the first did.
    HWND again = host.Init(true);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(host.Tick(1));
    // The host's counter spans both starts, SetUp's and this one. The script's own counter below
    // is 1 because the second start has a new Lua state.
    EXPECT_EQ(host.GameUpMessages(), 2);
    EXPECT_EQ(host.LuaNumber("StartScriptRuns"), 1);
}
