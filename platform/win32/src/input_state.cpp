// Mouse position and clip, capture, key states, key characters, cursors and input-method
// contexts: layer state only.
#include <algorithm>
#include <fstream>

#include "layer_state.h"

using namespace win32layer::detail;

namespace {

// The Locked helpers expect the caller to hold s.lock; std::mutex is not recursive, so they must
// not take it again. Right and bottom are exclusive.
RECT ScreenRectLocked(const State& s) { return {0, 0, s.screenWidth, s.screenHeight}; }

RECT ActiveClipLocked(const State& s) { return s.clipped ? s.clip : ScreenRectLocked(s); }

// Must run after a change to the position or the clip. On a screen 800 wide without a clip, x ends
// up in 0 to 799. The inner std::max keeps the upper bound from falling below the lower one, which
// std::clamp requires.
void KeepCursorInsideLocked(State& s)
{
    RECT r = ActiveClipLocked(s);
    s.cursor.x = std::clamp(s.cursor.x, r.left, std::max(r.left, r.right - 1));
    s.cursor.y = std::clamp(s.cursor.y, r.top, std::max(r.top, r.bottom - 1));
}

// In a key byte, 0x80 means held down and 0x01 is the toggle, which matters for Caps Lock.
bool IsDown(const BYTE* keys, int vk) { return (keys[vk] & 0x80) != 0; }

// The character a key gives on a US layout, 0 for none.
WCHAR KeyCharacter(UINT vk, const BYTE* keys)
{
    bool shift = IsDown(keys, VK_SHIFT);
    bool caps = (keys[VK_CAPITAL] & 0x01) != 0;
    bool ctrl = IsDown(keys, VK_CONTROL);
    bool alt = IsDown(keys, VK_MENU);
    if (ctrl && alt)
        return 0;
    // Letter key codes equal the capital letters. Ctrl+A gives 1 and Ctrl+Z gives 26, whatever
    // Shift and Caps Lock say. Without Ctrl, Shift and Caps Lock cancel each other, so both
    // together give a small letter.
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return static_cast<WCHAR>(vk - 'A' + 1);
        return static_cast<WCHAR>((shift != caps) ? vk : vk + ('a' - 'A'));
    }
    // Past the letters, Ctrl suppresses the character, even for Space and Return.
    if (ctrl)
        return 0;
    // The string is indexed by digit: Shift with '2' picks index 2, '@'. Caps Lock has no effect
    // here.
    if (vk >= '0' && vk <= '9')
        return static_cast<WCHAR>(shift ? ")!@#$%^&*("[vk - '0'] : vk);
    // Neither Shift nor Num Lock is looked at, so these keys give digits in any state.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<WCHAR>('0' + (vk - VK_NUMPAD0));
    struct Pair {
        UINT vk;
        char plain;
        char shifted;
    };
    static const Pair kPairs[] = {
        {VK_SPACE, ' ', ' '},       {VK_RETURN, '\r', '\r'},   {VK_BACK, '\b', '\b'},    {VK_TAB, '\t', '\t'},
        {VK_ESCAPE, 0x1B, 0x1B},    {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
        {VK_DECIMAL, '.', '.'},     {VK_DIVIDE, '/', '/'},     {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},
        {VK_OEM_COMMA, ',', '<'},   {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
        {VK_OEM_3, '`', '~'},       {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},
        {VK_OEM_7, '\'', '"'},      {VK_OEM_102, '\\', '|'},
    };
    for (const Pair& p : kPairs)
        if (p.vk == vk)
            return static_cast<WCHAR>(shift ? p.shifted : p.plain);
    return 0;
}

}  // namespace

BOOL WINAPI GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    *point = s.cursor;
    return TRUE;
}

// A position outside the active clip is not refused but moved to the nearest allowed point, and
// the call still succeeds.
BOOL WINAPI SetCursorPos(int x, int y)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.cursor = {x, y};
    KeepCursorInsideLocked(s);
    return TRUE;
}

// Null lifts the clip. Otherwise the rectangle is cut to the screen, stored, and applied to the
// mouse at once.
BOOL WINAPI ClipCursor(const RECT* rect)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!rect) {
        s.clipped = false;
        return TRUE;
    }
    RECT screen = ScreenRectLocked(s);
    RECT r{std::max(rect->left, screen.left), std::max(rect->top, screen.top), std::min(rect->right, screen.right),
           std::min(rect->bottom, screen.bottom)};
    // An empty or inverted rectangle holds the mouse at its clamped corner.
    r.left = std::min(r.left, screen.right - 1);
    r.top = std::min(r.top, screen.bottom - 1);
    // Left and top are settled first, so the stored clip is at least one pixel each way. On an 800
    // by 600 screen, {900, 100, 900, 100} becomes {799, 100, 800, 101} and holds the mouse at
    // (799, 100).
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    s.clip = r;
    s.clipped = true;
    KeepCursorInsideLocked(s);
    return TRUE;
}

// Without a clip this reports the whole screen, so the result alone does not tell whether one is
// set; IsCursorClipped does.
BOOL WINAPI GetClipCursor(LPRECT rect)
{
    if (!rect)
        return FALSE;
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    *rect = ActiveClipLocked(s);
    return TRUE;
}

// A handle that matches no window leaves the capture as it was, yet the current holder is still
// returned.
HWND WINAPI SetCapture(HWND hwnd)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    HWND old = s.capture;
    if (FindWindowLocked(s, hwnd))
        s.capture = hwnd;
    return old;
}

BOOL WINAPI ReleaseCapture()
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.capture = nullptr;
    return TRUE;
}

HWND WINAPI GetCapture()
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.capture;
}

SHORT WINAPI GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    BYTE k = s.keys[virtualKey];
    // Down goes to the sign bit, so callers can test for a negative result; the toggle stays in
    // bit 0. A key byte of 0x81 gives 0x8001.
    return static_cast<SHORT>(static_cast<uint16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01)));
}

// Reads the same table as GetKeyState but leaves the toggle out, so bit 0 is 0 in every result.
SHORT WINAPI GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<SHORT>(static_cast<uint16_t>((s.keys[virtualKey] & 0x80) ? 0x8000 : 0));
}

BOOL WINAPI GetKeyboardState(PBYTE keyState)
{
    if (!keyState)
        return FALSE;
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Copies the full key table, so the caller's buffer must be at least that large.
    std::memcpy(keyState, s.keys, sizeof s.keys);
    return TRUE;
}

HKL WINAPI GetKeyboardLayout(DWORD)
{
    return reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04090409));
}

// Returns the number of characters written, 0 for none, or -1 for a dead key that now waits. The
// waiting accent lives in the shared state, so a call can change what the next one returns. Dead
// keys are looked up before KeyCharacter, whatever modifiers are held.
int WINAPI ToUnicodeEx(UINT virtualKey, UINT, const BYTE* keyState, LPWSTR buffer, int bufferSize, UINT, HKL)
{
    if (!buffer || bufferSize <= 0 || virtualKey > 255)
        return 0;
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    const BYTE* keys = keyState ? keyState : s.keys;
    auto dead = s.deadKeys.find(virtualKey);
    if (dead != s.deadKeys.end()) {
        if (s.pendingAccent) {
            // A second dead key gives both accents as they are.
            buffer[0] = s.pendingAccent;
            // Both accents are spent here, so the key after them starts fresh.
            s.pendingAccent = 0;
            if (bufferSize < 2)
                return 1;
            buffer[1] = dead->second;
            return 2;
        }
        // The accent is also written to the buffer, although -1 tells the caller that it is still
        // waiting.
        s.pendingAccent = dead->second;
        buffer[0] = dead->second;
        return -1;
    }
    WCHAR c = KeyCharacter(virtualKey, keys);
    // Keys without a character, such as Shift, leave before the accent is touched, so a dead key
    // followed by Shift and a letter still works.
    if (!c)
        return 0;
    if (s.pendingAccent) {
        WCHAR accent = s.pendingAccent;
        s.pendingAccent = 0;
        buffer[0] = accent;
        // Space gives the accent alone. For other characters nothing is composed: an acute accent
        // followed by e yields two units, the accent and then e.
        if (c == ' ' || bufferSize < 2)
            return 1;
        buffer[1] = c;
        return 2;
    }
    buffer[0] = c;
    return 1;
}

// Accepts only a null instance with one of the listed numeric ids; text names are refused.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (instance || !name || !IS_INTRESOURCE(name))
        return nullptr;  // the layer holds no cursor resources of its own
    WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    static const WORD kSystem[] = {32512, 32513, 32514, 32515, 32646, 32648, 32649, 32650};
    if (std::find(std::begin(kSystem), std::end(kSystem), id) == std::end(kSystem))
        return nullptr;
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // The lookup creates a zero entry the first time, which is then filled, so repeated loads of
    // one id share a handle.
    uintptr_t& handle = s.systemCursors[id];
    if (!handle)
        handle = NewHandleLocked(s);
    return reinterpret_cast<HCURSOR>(handle);
}

HCURSOR WINAPI LoadCursorFromFileA(LPCSTR fileName)
{
    if (!fileName)
        return nullptr;
    std::string path = ResolveFilePath(fileName);
    if (path.empty())
        return nullptr;
    std::ifstream file(path, std::ios::binary);
    // Peek forces a real read, which a folder fails even where opening it succeeds. The contents
    // are not checked to be a cursor.
    if (!file || file.peek() == std::ifstream::traits_type::eof())
        return nullptr;  // missing, unreadable, a folder or empty
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    uintptr_t handle = NewHandleLocked(s);
    // Keeps the resolved path, which CursorFileName later returns.
    s.fileCursors[handle] = path;
    return reinterpret_cast<HCURSOR>(handle);
}

// Only cursors loaded from files can be destroyed; a system cursor's handle gives FALSE and stays
// usable.
BOOL WINAPI DestroyCursor(HCURSOR cursor)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.fileCursors.erase(reinterpret_cast<uintptr_t>(cursor)) ? TRUE : FALSE;
}

// Null is accepted and clears the current cursor. A null result is ambiguous: either no cursor was
// set before, or the handle was unknown.
HCURSOR WINAPI SetCursor(HCURSOR cursor)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    uintptr_t handle = reinterpret_cast<uintptr_t>(cursor);
    bool known = !cursor || s.fileCursors.count(handle) ||
                 std::any_of(s.systemCursors.begin(), s.systemCursors.end(),
                             [handle](const auto& entry) { return entry.second == handle; });
    if (!known)
        return nullptr;  // not a cursor: nothing changes
    HCURSOR old = s.currentCursor;
    s.currentCursor = cursor;
    return old;
}

HCURSOR WINAPI GetCursor()
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.currentCursor;
}

HIMC WINAPI ImmGetContext(HWND hwnd)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    return w ? w->ime : nullptr;
}

// Swaps the window's context and hands back the old one, so a caller can restore it later. Null
// detaches the window from its context.
HIMC WINAPI ImmAssociateContext(HWND hwnd, HIMC context)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    if (!w)
        return nullptr;
    HIMC old = w->ime;
    w->ime = context;
    return old;
}

UINT WINAPI ImmGetVirtualKey(HWND hwnd)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    return w ? w->imeVirtualKey : 0;
}

namespace win32layer {

// Feeds the key table that the key state calls and ToUnicodeEx read. Codes outside 0 to 255 are
// ignored.
void SetKeyDown(int virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey > 255)
        return;
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    BYTE& k = s.keys[virtualKey];
    // Only the change from up to down flips the toggle, so auto-repeat does not. From 0, press,
    // release, press, release gives 0x81, 0x01, 0x80, 0.
    if (down && !(k & 0x80))
        k ^= 0x01;  // each press flips the toggle, as Caps Lock shows
    k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
    struct Sides {
        int generic, left, right;
    };
    static const Sides kSides[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                                   {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                   {VK_MENU, VK_LMENU, VK_RMENU}};
    for (const Sides& side : kSides) {
        if (virtualKey != side.left && virtualKey != side.right)
            continue;
        // The generic key stays down while either side is held: releasing left Shift with right
        // Shift still down keeps VK_SHIFT down. Only its down bit follows the sides, not its
        // toggle.
        bool any = (s.keys[side.left] & 0x80) || (s.keys[side.right] & 0x80);
        BYTE& g = s.keys[side.generic];
        g = static_cast<BYTE>(any ? (g | 0x80) : (g & ~0x80));
    }
}

void ResetKeyboard()
{
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Clears the toggles as well, so Caps Lock is off afterwards. Dead key assignments stay.
    std::memset(s.keys, 0, sizeof s.keys);
    s.pendingAccent = 0;
}

// A zero accent turns the key back into an ordinary one.
void SetDeadKey(UINT virtualKey, WCHAR spacingAccent)
{
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (spacingAccent)
        s.deadKeys[virtualKey] = spacingAccent;
    else
        s.deadKeys.erase(virtualKey);
}

void SetImeVirtualKey(HWND hwnd, UINT virtualKey)
{
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (detail::Window* w = detail::FindWindowLocked(s, hwnd))
        w->imeVirtualKey = virtualKey;
}

bool IsCursorClipped()
{
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.clipped;
}

// Gives an empty string for system cursors and unknown handles, since only file cursors have a
// path.
std::string CursorFileName(HCURSOR cursor)
{
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.fileCursors.find(reinterpret_cast<uintptr_t>(cursor));
    return it == s.fileCursors.end() ? std::string() : it->second;
}

}  // namespace win32layer
