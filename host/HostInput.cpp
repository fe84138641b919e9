#include "HostInput.h"

namespace {

constexpr long long kFirstFrame = 30;  // the whole sequence begins this many frames after the game is up

void Post(const HostInputTarget& t, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    PostMessageA(t.game, message, wParam, lParam);
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// Key messages carry the repeat count 1 and the key's scan code; a key-up has bits 30 and 31 set.
LPARAM KeyBits(UINT scan, bool up, bool repeat = false)
{
    LPARAM bits = 1 | static_cast<LPARAM>(scan << 16);
    if (repeat || up) bits |= static_cast<LPARAM>(1) << 30;
    if (up) bits |= static_cast<LPARAM>(static_cast<DWORD>(1u << 31));
    return bits;
}

void Key(const HostInputTarget& t, WPARAM key, UINT scan)
{
    Post(t, WM_KEYDOWN, key, KeyBits(scan, false));
    Post(t, WM_KEYUP, key, KeyBits(scan, true));
}

}  // namespace

void PlayHostInput(const HostInputTarget& t, long long frame, bool wholeSequence)
{
    const int cx = t.width / 2;
    const int cy = t.height / 2;
    if (frame == 0) Post(t, WM_MOUSEMOVE, 0, At(cx, cy));
    if (!wholeSequence || frame < kFirstFrame) return;
    switch (frame - kFirstFrame) {
    case 0: SetFocus(t.game); break;
    case 1: Post(t, WM_MOUSEMOVE, 0, At(cx + 90, cy + 40)); break;
    case 2:
        Post(t, WM_LBUTTONDOWN, MK_LBUTTON, At(cx + 90, cy + 40));
        Post(t, WM_LBUTTONUP, 0, At(cx + 90, cy + 40));
        break;
    case 3:
        Post(t, WM_RBUTTONDOWN, MK_RBUTTON, At(cx, cy));
        Post(t, WM_RBUTTONUP, 0, At(cx, cy));
        break;
    case 4:
        Post(t, WM_MBUTTONDOWN, MK_MBUTTON, At(cx, cy));
        Post(t, WM_MBUTTONUP, 0, At(cx, cy));
        Post(t, WM_LBUTTONDBLCLK, MK_LBUTTON, At(cx, cy));
        break;
    case 5:
        Post(t, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), At(cx, cy));
        Post(t, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), At(cx, cy));
        break;
    case 6:
        // Shift and A: the character comes from the host's message loop.
        Post(t, WM_KEYDOWN, VK_SHIFT, KeyBits(0x2A, false));
        Post(t, WM_KEYDOWN, 'A', KeyBits(0x1E, false));
        Post(t, WM_KEYDOWN, 'A', KeyBits(0x1E, false, true));
        Post(t, WM_KEYUP, 'A', KeyBits(0x1E, true));
        Post(t, WM_KEYUP, VK_SHIFT, KeyBits(0x2A, true));
        break;
    case 7:
        Key(t, VK_RETURN, 0x1C);
        Key(t, VK_BACK, 0x0E);
        Key(t, VK_LEFT, 0x4B);
        Key(t, VK_F1, 0x3B);
        Key(t, '7', 0x08);
        break;
    case 8:
        Post(t, WM_SYSKEYDOWN, VK_MENU, KeyBits(0x38, false));
        Post(t, WM_SYSKEYUP, VK_MENU, KeyBits(0x38, true));
        Post(t, WM_INPUTLANGCHANGE, 0, 0x0409);
        break;
    case 9:
        // The host's own window passes what it receives on.
        if (t.route) {
            t.route(WM_MOUSEMOVE, 0, At(cx - 60, cy));
            t.route(WM_LBUTTONDOWN, MK_LBUTTON, At(cx - 60, cy));
            t.route(WM_LBUTTONUP, 0, At(cx - 60, cy));
        }
        break;
    case 10:
        Key(t, VK_F11, 0x57);
        Post(t, WM_MOUSELEAVE);
        break;
    case 11:
        // The player looks away from the game and back.
        SetFocus(t.host);
        SetFocus(t.game);
        Post(t, WM_MOUSEMOVE, 0, At(cx, cy));
        break;
    case 12:
        // Characters typed with an input method: an accented letter comes as its UTF-8 bytes.
        Post(t, WM_CHAR, 0xC3);
        Post(t, WM_CHAR, 0xA9);
        Post(t, WM_CHAR, 'x');
        break;
    case 13:
        // The window is shown again at its size (the device is reset), and the tray icon clicked.
        Post(t, WM_SIZE, SIZE_RESTORED, At(t.width, t.height));
        Post(t, WM_USER + 4, 0, WM_LBUTTONDOWN);
        break;
    case 14: {
        // A match's keys: Tab for the score, Space and the page keys for the camera, Escape to
        // close a panel, the lock keys, the numeric pad, the system keys, the right-hand Ctrl
        // and Alt (extended keys), and the punctuation of a chat line.
        struct Press {
            WPARAM key;
            UINT scan;
        };
        static const Press kPresses[] = {
            {VK_TAB, 0x0F},       {VK_SPACE, 0x39},      {VK_PRIOR, 0x49},     {VK_NEXT, 0x51},
            {VK_HOME, 0x47},      {VK_DELETE, 0x53},     {VK_ESCAPE, 0x01},    {VK_PAUSE, 0x45},
            {VK_CAPITAL, 0x3A},   {VK_CAPITAL, 0x3A},    {VK_NUMLOCK, 0x45},   {VK_SCROLL, 0x46},
            {VK_NUMPAD5, 0x4C},   {VK_ADD, 0x4E},        {VK_SNAPSHOT, 0x37},  {VK_LWIN, 0x5B},
            {VK_APPS, 0x5D},      {VK_F12, 0x58},        {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34},
            {VK_OEM_1, 0x27},     {VK_OEM_PLUS, 0x0D},   {VK_OEM_MINUS, 0x0C}, {VK_OEM_2, 0x35},
            {VK_OEM_3, 0x29},     {VK_OEM_4, 0x1A},      {VK_OEM_5, 0x2B},     {VK_OEM_6, 0x1B},
            {VK_OEM_7, 0x28},     {VK_OEM_102, 0x56},    {VK_RSHIFT, 0x36},
        };
        for (const Press& p : kPresses) Key(t, p.key, p.scan);
        const LPARAM extended = static_cast<LPARAM>(1) << 24;
        Post(t, WM_KEYDOWN, VK_CONTROL, KeyBits(0x1D, false) | extended);
        Post(t, WM_KEYUP, VK_CONTROL, KeyBits(0x1D, true) | extended);
        Post(t, WM_SYSKEYDOWN, VK_MENU, KeyBits(0x38, false) | extended);
        Post(t, WM_SYSKEYUP, VK_MENU, KeyBits(0x38, true) | extended);
        Post(t, WM_KEYDOWN, VK_RETURN, KeyBits(0x1C, false) | extended);
        Post(t, WM_KEYUP, VK_RETURN, KeyBits(0x1C, true) | extended);
        break;
    }
    default: break;
    }
}
