/*
 * Checks the layer's record of mouse, keyboard, cursor and input-method state through the Win32
 * calls that read it. Tests put the state in place with win32layer functions, such as SetKeyDown
 * or SetDeadKey, and then compare what the Win32 side returns. The state is shared by the whole
 * process, so tests set the screen size, release the clip or reset the keyboard before they rely
 * on it. Only the last test needs real windows, and it takes them from the WindowTest fixture.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "WindowTestSupport.h"

namespace fs = std::filesystem;

TEST(InputState, CursorStaysInsideTheClipRectangle)
{
    win32layer::SetScreenSize(1920, 1080);
    ClipCursor(nullptr);
    struct Case {
        const char* what;
        RECT clip;
        POINT asked;
        RECT expectedClip;
        POINT expected;
    } cases[] = {
        {"inside", {100, 100, 500, 400}, {200, 300}, {100, 100, 500, 400}, {200, 300}},
        {"left and above", {100, 100, 500, 400}, {-50, 10}, {100, 100, 500, 400}, {100, 100}},
        {"right edge is outside", {100, 100, 500, 400}, {500, 400}, {100, 100, 500, 400}, {499, 399}},
        {"cut to the screen", {-10, -10, 5000, 5000}, {3000, 3000}, {0, 0, 1920, 1080}, {1919, 1079}},
        {"empty holds one point", {300, 300, 300, 300}, {0, 0}, {300, 300, 301, 301}, {300, 300}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ClipCursor(&c.clip));
        SetCursorPos(c.asked.x, c.asked.y);
        RECT r;
        GetClipCursor(&r);
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(r.left, c.expectedClip.left) << c.what;
        EXPECT_EQ(r.top, c.expectedClip.top) << c.what;
        EXPECT_EQ(r.right, c.expectedClip.right) << c.what;
        EXPECT_EQ(r.bottom, c.expectedClip.bottom) << c.what;
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
    }
    // The clip of the last row is still in force here.
    EXPECT_TRUE(win32layer::IsCursorClipped());
    ClipCursor(nullptr);
    EXPECT_FALSE(win32layer::IsCursorClipped());
    RECT r;
    GetClipCursor(&r);
    EXPECT_EQ(r.right, 1920) << "released: the whole screen";
    // The point (1500, 900) lies outside the last row's clip, so reaching it proves that the clip
    // is gone.
    SetCursorPos(1500, 900);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 1500);
}

TEST(InputState, KeyStatesSidesAndToggles)
{
    win32layer::ResetKeyboard();
    win32layer::SetKeyDown(VK_RCONTROL, true);
    // A key that is down has the top bit of the 16-bit result set, which makes the value negative.
    EXPECT_LT(GetKeyState(VK_CONTROL), 0) << "a side key holds the generic one down";
    EXPECT_LT(GetKeyState(VK_RCONTROL), 0);
    EXPECT_GE(GetKeyState(VK_LCONTROL), 0);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    win32layer::SetKeyDown(VK_LCONTROL, true);
    // The right key is released while the left one is held. The generic state must follow from
    // both sides and not from the last event.
    win32layer::SetKeyDown(VK_RCONTROL, false);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0) << "the other side still holds it";
    win32layer::SetKeyDown(VK_LCONTROL, false);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);

    win32layer::SetKeyDown(VK_CAPITAL, true);
    win32layer::SetKeyDown(VK_CAPITAL, false);
    // The low bit is the toggle. It flips on the press and stays after the release, giving exactly
    // 1.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1) << "up, toggled on";
    win32layer::SetKeyDown(VK_LBUTTON, true);
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    // Codes outside the 256 keys give 0 and must not index the key table.
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(300), 0);
    win32layer::ResetKeyboard();
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
}

TEST(InputState, KeyCharactersOnTheLayout)
{
    struct Case {
        UINT vk;
        bool shift, caps, ctrl;
        int count;
        WCHAR ch;
    } cases[] = {
        {'A', false, false, false, 1, u'a'},   {'A', true, false, false, 1, u'A'},
        {'A', false, true, false, 1, u'A'},    {'A', true, true, false, 1, u'a'},
        {'C', false, false, true, 1, 3},       {'1', true, false, false, 1, u'!'},
        {'0', false, false, false, 1, u'0'},   {VK_OEM_1, true, false, false, 1, u':'},
        {VK_OEM_7, false, false, false, 1, u'\''}, {VK_SPACE, false, false, false, 1, u' '},
        {VK_NUMPAD7, false, false, false, 1, u'7'}, {VK_F11, false, false, false, 0, 0},
        {VK_SHIFT, true, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The function is given its key states in this array: 0x80 marks a key as down and 0x01 as
        // toggled on.
        BYTE keys[256] = {};
        if (c.shift)
            keys[VK_SHIFT] = 0x80;
        if (c.caps)
            keys[VK_CAPITAL] = 0x01;
        if (c.ctrl)
            keys[VK_CONTROL] = 0x80;
        WCHAR out[3] = {};
        EXPECT_EQ(ToUnicodeEx(c.vk, 0, keys, out, 3, 0, GetKeyboardLayout(0)), c.count) << c.vk;
        // With a count of 0 there is no character to compare.
        if (c.count == 1) {
            EXPECT_EQ(out[0], c.ch) << c.vk;
        }
    }
}

TEST(InputState, DeadKeyGivesTwoCharactersToTheNextKey)
{
    win32layer::ResetKeyboard();
    // Makes this key a dead one: its accent waits for the next key that has a character.
    win32layer::SetDeadKey(VK_OEM_7, u'\u00B4');
    BYTE keys[256] = {};
    WCHAR out[3] = {};
    // -1 reports a dead key, and the accent is still written to the buffer.
    EXPECT_EQ(ToUnicodeEx(VK_OEM_7, 0, keys, out, 3, 0, nullptr), -1);
    EXPECT_EQ(out[0], u'\u00B4');
    EXPECT_EQ(ToUnicodeEx(VK_F1, 0, keys, out, 3, 0, nullptr), 0) << "a key without a character keeps it pending";
    // Q cannot be joined with the accent into one character, so both are given, the accent first.
    EXPECT_EQ(ToUnicodeEx('Q', 0, keys, out, 3, 0, nullptr), 2);
    EXPECT_EQ(out[0], u'\u00B4');
    EXPECT_EQ(out[1], u'q');
    EXPECT_EQ(ToUnicodeEx('Q', 0, keys, out, 3, 0, nullptr), 1) << "consumed";
    EXPECT_EQ(ToUnicodeEx(VK_OEM_7, 0, keys, out, 3, 0, nullptr), -1);
    EXPECT_EQ(ToUnicodeEx(VK_SPACE, 0, keys, out, 3, 0, nullptr), 1) << "the space bar gives the accent alone";
    EXPECT_EQ(out[0], u'\u00B4');
    // An accent of 0 turns the key back into an ordinary one, so later tests find the usual
    // layout.
    win32layer::SetDeadKey(VK_OEM_7, 0);
    EXPECT_EQ(ToUnicodeEx(VK_OEM_7, 0, keys, out, 3, 0, nullptr), 1);
    EXPECT_EQ(out[0], u'\'');
}

TEST(InputState, CursorsFromFilesAndTheSystem)
{
    // The process id in the name keeps test runs at the same time apart.
    fs::path dir = fs::temp_directory_path() / ("win32_cursors_" + std::to_string(getpid()));
    fs::create_directories(dir / "Data" / "Cursor");
    // Four bytes are enough for the file to be accepted, while the empty file next to it is
    // refused below.
    std::ofstream(dir / "Data" / "Cursor" / "Normal_New.ani") << "RIFF";
    std::ofstream(dir / "Data" / "Cursor" / "empty.ani");

    // Mixes both separators and uses small letters throughout, so the file is found only if each
    // part of the path is matched without regard to case.
    std::string asked = dir.string() + "/data\\cursor\\normal_new.ani";
    HCURSOR first = LoadCursorFromFileA(asked.c_str());
    ASSERT_TRUE(first) << "backslashes and case as the data names them";
    EXPECT_EQ(win32layer::CursorFileName(first), (dir / "Data" / "Cursor" / "Normal_New.ani").string());
    HCURSOR second = LoadCursorFromFileA(asked.c_str());
    // Loading the same file again gives a handle of its own, which has to be destroyed separately.
    EXPECT_TRUE(second && second != first);
    EXPECT_FALSE(LoadCursorFromFileA((dir.string() + "/data/cursor/missing.ani").c_str()));
    EXPECT_FALSE(LoadCursorFromFileA((dir.string() + "/data/cursor/empty.ani").c_str()));
    EXPECT_FALSE(LoadCursorFromFileA((dir.string() + "/data/cursor").c_str())) << "a folder is no cursor";
    EXPECT_FALSE(LoadCursorFromFileA(nullptr));

    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow) << "system cursors are shared";
    // A resource number that names no system cursor gives null.
    EXPECT_FALSE(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)));

    SetCursor(arrow);
    EXPECT_EQ(SetCursor(first), arrow);
    // The refused handle must leave the current cursor as it was, which the next line confirms.
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(0x1234)), nullptr) << "not a cursor";
    EXPECT_EQ(GetCursor(), first);
    EXPECT_TRUE(DestroyCursor(first));
    // A handle counts only once; after its destruction the same value is refused.
    EXPECT_FALSE(DestroyCursor(first));
    EXPECT_FALSE(DestroyCursor(arrow)) << "shared cursors stay";
    DestroyCursor(second);

    fs::remove_all(dir);
}

TEST_F(WindowTest, InputMethodContextsAreRecordedPerWindow)
{
    HWND hwnd = Make("ime");
    ASSERT_TRUE(hwnd);
    // Kept because taking the context off the window returns it only once, and it is needed to put
    // it back.
    HIMC own = ImmGetContext(hwnd);
    ASSERT_TRUE(own);
    // Each call returns the context that was there before: first the window's own, then null when
    // it is put back.
    EXPECT_EQ(ImmAssociateContext(hwnd, nullptr), own);
    EXPECT_EQ(ImmGetContext(hwnd), nullptr);
    EXPECT_EQ(ImmAssociateContext(hwnd, own), nullptr);
    EXPECT_EQ(ImmGetContext(hwnd), own);
    EXPECT_EQ(ImmGetVirtualKey(hwnd), 0u);
    win32layer::SetImeVirtualKey(hwnd, 'K');
    EXPECT_EQ(ImmGetVirtualKey(hwnd), static_cast<UINT>('K'));

    HWND capture = Make("capture");
    EXPECT_EQ(SetCapture(hwnd), nullptr);
    // The capture moves to the new window, and the one that loses it is returned.
    EXPECT_EQ(SetCapture(capture), hwnd);
    EXPECT_EQ(GetCapture(), capture);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
}
