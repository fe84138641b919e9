// Input routing: what the GUI does not take reaches a real Lua handler as event 1002 or 1003.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ludrack/shell/InputManager.h"
#include "core/SystemEventMgr.h"
#include "luaex.h"
#include "tessaryn_gui.h"
#include "tessaryn_window.h"
#include "windows.h"

namespace {

// The window is there for its handle, which the capture and input method calls need. The tests
// hand their messages straight to the input manager, so what arrives here gets default handling.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// x goes into the low word and y into the high word. The casts keep a negative value within its
// own word: -5 becomes 0xFFFB and must be read back as a signed word.
LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }
// Key lParam: scan code in bits 16-23, extended flag bit 24, repeat bit 30.
LPARAM KeyParam(int scan, bool extended = false, bool repeat = false)
{
    // The final 1 is the repeat count in the low bits. KeyParam(0x1E, false, true), for example,
    // gives 0x401E0001.
    return static_cast<LPARAM>((scan << 16) | (extended ? 1 << 24 : 0) | (repeat ? 1 << 30 : 0) | 1);
}

// Gives each test a window and a Lua state whose OnInput handler records the events it receives.
// The GUI, keyboard and input state are shared by the whole process, so they are reset both before
// and after a test.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSEXA wc{};
        // RegisterClassExA fails unless cbSize holds the size of the structure.
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "ShellWorldInput";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        m_hWnd = CreateWindowExA(0, "ShellWorldInput", "input", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        Tessaryn::System::getSingleton().reset();
        Tessaryn::WindowManager::getSingleton().destroyAllWindows();
        win32layer::ResetKeyboard();
        ResetInputState();

        L = luaex_newstate();
        luaL_openlibs(L);
        SystemEventMgr::Instance()->SetLuaState(L);
        // OnInput appends its arguments to the global seen as one bracketed group, so the order of
        // events is kept. select(i, ...) returns argument i and all after it; the extra
        // parentheses cut that down to the one value.
        ASSERT_EQ(luaL_dostring(L, "seen = ''\n"
                                   "function OnInput(...)\n"
                                   "  local parts = {}\n"
                                   "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
                                   "  seen = seen .. '[' .. table.concat(parts, ',') .. ']'\n"
                                   "end\n"),
                  0);
        // Both events share one handler and the event number is not recorded. They can be told
        // apart by their length: a key gives three values, a mouse message four.
        SystemEventMgr::Instance()->RegisterHandler(1002, -1, "OnInput");
        SystemEventMgr::Instance()->RegisterHandler(1003, -1, "OnInput");
    }
    void TearDown() override
    {
        // The event manager was given L in SetUp, so it goes before the state is closed.
        SystemEventMgr::Destroy();
        luaex_close(L);
        ReleaseCapture();
        DestroyWindow(m_hWnd);
        // A window class can only be unregistered once its windows are destroyed, and the next
        // SetUp registers the same name again.
        UnregisterClassA("ShellWorldInput", nullptr);
        Tessaryn::WindowManager::getSingleton().destroyAllWindows();
        Tessaryn::System::getSingleton().reset();
        win32layer::ResetKeyboard();
        ResetInputState();
    }
    // Calls the input manager directly instead of going through the message queue, so the effects
    // can be checked as soon as it returns.
    void Send(UINT message, WPARAM wParam, LPARAM lParam) { GetInputManager()->HandleMessage(m_hWnd, message, wParam, lParam); }
    // Reads the record and empties it, so a check sees only the events since the last call. Some
    // tests call it just to drop earlier events. The text is copied before the pop, after which
    // Lua may free the string.
    std::string Seen()
    {
        lua_getglobal(L, "seen");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        luaL_dostring(L, "seen = ''");
        return text;
    }

    HWND m_hWnd = nullptr;
    lua_State* L = nullptr;
};

}  // namespace

TEST_F(InputTest, ClicksNoGuiWindowTakesReachTheScripts)
{
    // The panel covers x from 0 to 300 and y from 500 to 600, so (400, 200) misses it and (10,
    // 550) hits it.
    Tessaryn::WindowManager::getSingleton().createWindow("Panel", 0, 500, 300, 100);

    // A right click on the ground: event 1003 with (message, wParam, x, y).
    Send(WM_MOUSEMOVE, 0, PointParam(400, 200));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, PointParam(400, 200));
    // The button press captures the mouse, so the release reaches this window even if the pointer
    // has left it. The release then gives the capture up.
    EXPECT_EQ(GetCapture(), m_hWnd);
    Send(WM_RBUTTONUP, 0, PointParam(400, 200));
    EXPECT_EQ(GetCapture(), nullptr);
    // 512 is the move, 516 the right press with MK_RBUTTON as 2, and 517 the release.
    EXPECT_EQ(Seen(), "[512,0,400,200][516,2,400,200][517,0,400,200]");

    // Coordinates are signed words; the left click also works.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(-5, 30));
    Send(WM_LBUTTONUP, 0, PointParam(-5, 30));
    EXPECT_EQ(Seen(), "[513,1,-5,30][514,0,-5,30]");

    // Over the GUI window the GUI takes everything: no event, but the buttons still count.
    Send(WM_MOUSEMOVE, 0, PointParam(10, 550));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, PointParam(10, 550));
    // Index 1 is the right button.
    EXPECT_TRUE(IsInputMouseButtonDown(1));
    Send(WM_RBUTTONUP, 0, PointParam(10, 550));
    EXPECT_EQ(Seen(), "");

    // The wheel never becomes an event.
    Send(WM_MOUSEMOVE, 0, PointParam(400, 200));
    // The move off the panel is an event of its own and must not count in the wheel check.
    Seen();
    // One wheel notch is 120, so 240 arrives at the GUI as 2.0.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), PointParam(400, 200));
    EXPECT_EQ(Seen(), "");
    const auto& injected = Tessaryn::System::getSingleton().getInjectedInputs();
    ASSERT_FALSE(injected.empty());
    EXPECT_EQ(injected.back().op, "MouseWheelChange");
    EXPECT_NEAR(injected.back().values[0], 2.0, 1e-5);
}

TEST_F(InputTest, WithoutFocusNothingIsInjectedButButtonsAndCaptureChange)
{
    Send(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(GetInputManager()->IsActive());
    // Drops what was injected earlier, so the emptiness check below covers just the messages sent
    // without focus.
    Tessaryn::System::getSingleton().clearInjectedInputs();
    Send(WM_MOUSEMOVE, 0, PointParam(100, 100));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, PointParam(100, 100));
    EXPECT_TRUE(IsInputMouseButtonDown(1));
    EXPECT_EQ(GetCapture(), m_hWnd);
    Send(WM_KEYDOWN, 'A', KeyParam(0x1E));
    EXPECT_EQ(Seen(), "");
    EXPECT_TRUE(Tessaryn::System::getSingleton().getInjectedInputs().empty());
    Send(WM_SETFOCUS, 0, 0);
    Send(WM_RBUTTONUP, 0, PointParam(100, 100));
    // Only the release shows up: the move, the press and the key sent without focus are dropped,
    // not held back until the focus returns.
    EXPECT_EQ(Seen(), "[517,0,100,100]");
}

TEST_F(InputTest, KeysGiveOneEventPerPressAndReleaseAndKeepTheModifiers)
{
    Send(WM_KEYDOWN, 'A', KeyParam(0x1E));
    Send(WM_KEYDOWN, 'A', KeyParam(0x1E, false, true));
    Send(WM_KEYDOWN, 'A', KeyParam(0x1E, false, true));
    Send(WM_KEYUP, 'A', KeyParam(0x1E));
    // The three values are pressed or released, the character and the scan code: 97 is 'a' and 30
    // is 0x1E. The two messages with the repeat bit add nothing, and the release carries the
    // character of its press.
    EXPECT_EQ(Seen(), "[1,97,30][0,97,30]");

    // The extended flag marks the right Ctrl, worth 64. The left one adds 32, which makes 96.
    // Losing the focus clears both, since their releases may go to another window.
    Send(WM_KEYDOWN, VK_CONTROL, KeyParam(0x1D, true));
    EXPECT_EQ(GetInputModifierMask(), 64u);
    Send(WM_KEYDOWN, VK_CONTROL, KeyParam(0x1D));
    EXPECT_EQ(GetInputModifierMask(), 96u);
    Send(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(GetInputModifierMask(), 0u);
    Send(WM_SETFOCUS, 0, 0);

    // A key the input method is composing with is left to it.
    win32layer::SetImeVirtualKey(m_hWnd, 'B');
    // Drops the events of the Ctrl presses above.
    Seen();
    Send(WM_KEYDOWN, 'B', KeyParam(0x30));
    EXPECT_EQ(Seen(), "");
    win32layer::SetImeVirtualKey(m_hWnd, 0);
}

TEST_F(InputTest, KeyCodesAndModifierBits)
{
    struct Case {
        WPARAM vk;
        LPARAM lParam;
        int code;
    };
    // Return and Alt are split by the extended flag, Shift by its scan code: 0x2A is the left key
    // and 0x36 the right. A key without a code gives 0. 0x15A is cut to 0x5A, which is 'Z', hence
    // the same 0x3A.
    const Case cases[] = {
        {VK_RETURN, KeyParam(0x1C), 0x03}, {VK_RETURN, KeyParam(0x1C, true), 0x56},
        {VK_SHIFT, KeyParam(0x2A), 0x75},  {VK_SHIFT, KeyParam(0x36), 0x76},
        {VK_MENU, KeyParam(0x38, true), 0x74}, {0x21, 0, 0x0C}, {0x22, 0, 0x0B},
        {0x28, 0, 0x12},                   {'0', 0, 0x17},  {'Z', 0, 0x3A},
        {0x87, 0, 0x6E},                   {0xC0, 0, 0x3B}, {0xE2, 0, 0x80},
        {0x0C, 0, 0},                      {0x15A, 0, 0x3A},  // only the low byte counts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InputManager::KeyCodeFromVirtualKey(c.vk, c.lParam), c.code) << std::hex << c.vk;
    }
    // ModifierBit takes the key codes from the table above, not virtual keys: 0x76 is the right
    // Shift. A key that is no modifier gives 0.
    EXPECT_EQ(InputManager::ModifierBit(0x73), 2u);
    EXPECT_EQ(InputManager::ModifierBit(0x76), 16u);
    EXPECT_EQ(InputManager::ModifierBit(0x21), 0u);
}

TEST_F(InputTest, Utf8CharactersOfAnyLengthAreAssembledFromTheirBytes)
{
    Tessaryn::System& gui = Tessaryn::System::getSingleton();
    // Some literals are split because a hex escape takes every hex digit after it: "\xADab" would
    // be one escape. In the first case E4 B8 AD gives 0x4000 + 0xE00 + 0x2D = 0x4E2D.
    const struct {
        const char* bytes;
        std::vector<double> characters;
    } cases[] = {
        {"\xE4\xB8\xAD" "ab", {0x4E2D, 'a', 'b'}},           // 中ab
        {"\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},            // two and three bytes
        {"\xF0\x9F\x98\x80" "z", {0x1F600, 'z'}},            // four bytes: one character, not two halves
        {"\xE4\xB8" "a", {'a'}},                              // cut short: dropped, the next byte counts
        {"\xAD" "b\xC0" "c\xFF", {'b', 'c'}},                 // bytes that start no character
        {"\xE0\x80\x80\xED\xA0\x80" "d", {'d'}},            // overlong, surrogate
    };
    for (const auto& c : cases) {
        gui.clearInjectedInputs();
        // The cast matters where char is signed: without it a byte above 0x7F would be
        // sign-extended into wParam.
        for (const char* b = c.bytes; *b; ++b) Send(WM_CHAR, static_cast<unsigned char>(*b), 0);
        std::vector<double> got;
        // Every injected input is collected, so a dropped byte that still produced something would
        // make the vectors differ.
        for (const auto& input : gui.getInjectedInputs()) got.push_back(input.values[0]);
        EXPECT_EQ(got, c.characters) << c.bytes;
    }
}

TEST_F(InputTest, DoubleByteCharactersAndDeadAccents)
{
    Tessaryn::System& gui = Tessaryn::System::getSingleton();
    gui.clearInjectedInputs();
    // Two bytes of the system code page make one character.
    Send(WM_CHAR, 0xC3, 0);
    // The first byte alone must inject nothing; it waits for the second.
    EXPECT_TRUE(gui.getInjectedInputs().empty());
    Send(WM_CHAR, 0xA9, 0);
    Send(WM_CHAR, 'x', 0);
    ASSERT_EQ(gui.getInjectedInputs().size(), 2u);
    EXPECT_EQ(gui.getInjectedInputs()[0].values[0], 0xE9);
    EXPECT_EQ(gui.getInjectedInputs()[1].values[0], 'x');

    // A dead accent before a key that gives two characters: that key gets 0 and the accent is
    // folded into the next key's character.
    win32layer::SetDeadKey(VK_OEM_7, u'\u00B4');
    Send(WM_KEYDOWN, VK_OEM_7, KeyParam(0x28));
    Send(WM_KEYDOWN, 'Q', KeyParam(0x10));
    Send(WM_KEYDOWN, 'E', KeyParam(0x12));
    // This lParam has no repeat bit, so the second E counts as a new press although no release was
    // sent.
    Send(WM_KEYDOWN, 'E', KeyParam(0x12));
    // The accent key gives 0 (scan 40 is 0x28) and so does Q. The first E takes up the accent and
    // becomes 233, U+00E9. The second E is a plain 101, so the accent is used once.
    EXPECT_EQ(Seen(), "[1,0,40][1,0,16][1,233,18][1,101,18]");
}
