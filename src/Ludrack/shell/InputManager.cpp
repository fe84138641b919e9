/*
 * Turns window messages into GUI calls and passes key presses, key releases, mouse moves and mouse
 * buttons that the GUI declines on to the scripts as events. HandleMessage is the entry point and
 * hands keys, characters and buttons to their own handlers. Modifiers, button flags, a half-read
 * character and a pending accent sit in one file-level struct, while the active flag belongs to
 * the manager object. The handlers keep the shared state current even when the window is inactive
 * and hold back only the injection and the events.
 */
#include "Ludrack/shell/InputManager.h"

#include <exception>

#include "core/Log.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "tessaryn_gui.h"

namespace {

enum { KIND_PRESS = 1, KIND_RELEASE = 2, KIND_REPEAT = 4 };

// Module-wide input state.
struct InputState {
    // The ModifierBit values of the keys now held. Left and right keys have separate bits, so
    // letting go of one leaves the other set.
    uint32_t modifiers = 0;
    bool buttons[3] = {false, false, false};
    // The bytes so far of a character of the code page (UTF-8) that needs more than one.
    char pending[4] = {};
    // While a character is open this stays below pendingLength, which is at most 4, so writes to
    // pending stay inside the array.
    int pendingCount = 0;
    // 0 while no character is open, otherwise its full length of 2 to 4 bytes.
    int pendingLength = 0;
    char16_t accent = 0;  // pending combining accent, 0 for none
};
InputState s_State;

// The byte count of the UTF-8 character this byte starts; 0 for a byte that starts none (a
// continuation byte, or a lead no valid character begins with).
int Utf8Length(unsigned char lead)
{
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 would pass U+10FFFF, so
    // both end at 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The arguments are pushed in order before the event is fired. count must not exceed 4; key events
// pass 3, so their d is only a filler.
void FireScriptEvent(int eventId, int a, int b, int c, int d, int count)
{
    SystemEventMgr* events = SystemEventMgr::Instance();
    const int values[4] = {a, b, c, d};
    for (int i = 0; i < count; ++i) events->PushArgInt(values[i]);
    events->FireEvent(kScriptCategory, eventId, kEverySubId);
}

// The spacing accent a dead key gives, as the combining accent it stands for.
char16_t CombiningAccent(char16_t spacing)
{
    // An accent without a case comes back unchanged. The fold table has no row for it, so the next
    // character stays plain.
    switch (spacing) {
    case u'^': return 0x0302;
    case u'`': return 0x0300;
    case 0x00A8: return 0x0308;
    case 0x00B4: return 0x0301;
    case 0x00B8: return 0x0327;
    default: return spacing;
    }
}

// A character and a combining accent folded into the precomposed character; a pair without a
// precomposed form keeps the character, as the system's folding leaves such a pair as it is.
char16_t FoldPrecomposed(char16_t ch, char16_t accent)
{
    struct Fold {
        char16_t base, accent, result;
    };
    static const Fold kFolds[] = {
        {u'A', 0x0300, 0x00C0}, {u'E', 0x0300, 0x00C8}, {u'I', 0x0300, 0x00CC}, {u'O', 0x0300, 0x00D2},
        {u'U', 0x0300, 0x00D9}, {u'a', 0x0300, 0x00E0}, {u'e', 0x0300, 0x00E8}, {u'i', 0x0300, 0x00EC},
        {u'o', 0x0300, 0x00F2}, {u'u', 0x0300, 0x00F9}, {u'A', 0x0301, 0x00C1}, {u'E', 0x0301, 0x00C9},
        {u'I', 0x0301, 0x00CD}, {u'O', 0x0301, 0x00D3}, {u'U', 0x0301, 0x00DA}, {u'Y', 0x0301, 0x00DD},
        {u'a', 0x0301, 0x00E1}, {u'e', 0x0301, 0x00E9}, {u'i', 0x0301, 0x00ED}, {u'o', 0x0301, 0x00F3},
        {u'u', 0x0301, 0x00FA}, {u'y', 0x0301, 0x00FD}, {u'A', 0x0302, 0x00C2}, {u'E', 0x0302, 0x00CA},
        {u'I', 0x0302, 0x00CE}, {u'O', 0x0302, 0x00D4}, {u'U', 0x0302, 0x00DB}, {u'a', 0x0302, 0x00E2},
        {u'e', 0x0302, 0x00EA}, {u'i', 0x0302, 0x00EE}, {u'o', 0x0302, 0x00F4}, {u'u', 0x0302, 0x00FB},
        {u'A', 0x0308, 0x00C4}, {u'E', 0x0308, 0x00CB}, {u'I', 0x0308, 0x00CF}, {u'O', 0x0308, 0x00D6},
        {u'U', 0x0308, 0x00DC}, {u'a', 0x0308, 0x00E4}, {u'e', 0x0308, 0x00EB}, {u'i', 0x0308, 0x00EF},
        {u'o', 0x0308, 0x00F6}, {u'u', 0x0308, 0x00FC}, {u'y', 0x0308, 0x00FF}, {u'C', 0x0327, 0x00C7},
        {u'c', 0x0327, 0x00E7},
    };
    for (const Fold& f : kFolds) {
        if (f.base == ch && f.accent == accent) return f.result;
    }
    return ch;
}

}  // namespace

InputManager* GetInputManager()
{
    static InputManager s_Manager;
    return &s_Manager;
}

uint32_t GetInputModifierMask() { return s_State.modifiers; }

bool IsInputMouseButtonDown(int button) { return button >= 0 && button < 3 && s_State.buttons[button]; }

void ResetInputState()
{
    // The struct and the manager's own flags are separate, so both need a reset; a half-read
    // character and a pending accent go with the struct.
    s_State = InputState();
    GetInputManager()->Reset();
}

// Runs of consecutive virtual keys are shifted by a fixed offset, and the switch takes the rest.
// The letter C is 0x43, which gives 0x21 + 2 = 0x23.
int InputManager::KeyCodeFromVirtualKey(WPARAM virtualKey, LPARAM lParam)
{
    const unsigned vk = static_cast<unsigned>(virtualKey & 0xFF);
    const bool extended = (lParam & (1 << 24)) != 0;
    const unsigned scan = static_cast<unsigned>((lParam >> 16) & 0xFF);
    if (vk >= 0x23 && vk <= 0x28) return static_cast<int>(0x0D + (vk - 0x23));
    if (vk >= 0x2D && vk <= 0x39) return static_cast<int>(0x14 + (vk - 0x2D));
    if (vk >= 0x41 && vk <= 0x5A) return static_cast<int>(0x21 + (vk - 0x41));
    if (vk >= 0x5B && vk <= 0x5D) return static_cast<int>(0x77 + (vk - 0x5B));
    if (vk >= 0x60 && vk <= 0x6F) return static_cast<int>(0x46 + (vk - 0x60));
    if (vk >= 0x70 && vk <= 0x87) return static_cast<int>(0x57 + (vk - 0x70));
    // The sided Ctrl and Alt keys land on the same codes as the generic cases below, so
    // ModifierBit needs no second set.
    if (vk >= 0xA2 && vk <= 0xA5) return static_cast<int>(0x71 + (vk - 0xA2));
    switch (vk) {
    case 0x08: return 0x01;
    case 0x09: return 0x02;
    // The keypad Enter shares this virtual key with the main one and differs only in the extended
    // flag.
    case 0x0D: return extended ? 0x56 : 0x03;
    // Key messages carry the generic Shift, Ctrl and Alt keys, so the side comes from lParam:
    // right Shift by its scan code 0x36, right Ctrl and Alt by the extended flag.
    case 0x10: return scan == 0x36 ? 0x76 : 0x75;
    case 0x11: return extended ? 0x72 : 0x71;
    case 0x12: return extended ? 0x74 : 0x73;
    case 0x13: return 0x07;
    case 0x14: return 0x08;
    case 0x1B: return 0x09;
    case 0x20: return 0x0A;
    case 0x21: return 0x0C;
    case 0x22: return 0x0B;
    case 0x2A: return 0x13;
    case 0x90: return 0x6F;
    case 0x91: return 0x70;
    case 0xA0: return 0x75;
    case 0xA1: return 0x76;
    case 0xBA: return 0x41;
    case 0xBB: return 0x3D;
    case 0xBC: return 0x43;
    case 0xBD: return 0x3C;
    case 0xBE: return 0x44;
    case 0xBF: return 0x45;
    case 0xC0: return 0x3B;
    case 0xDB: return 0x3E;
    case 0xDC: return 0x40;
    case 0xDD: return 0x3F;
    case 0xDE: return 0x42;
    case 0xE2: return 0x80;
    default: return 0;
    }
}

// The cases are the codes KeyCodeFromVirtualKey gives: left and right Ctrl, then Alt, then Shift.
// A change to those codes must be made in both places.
uint32_t InputManager::ModifierBit(int keyCode)
{
    switch (keyCode) {
    case 0x71: return 32;
    case 0x72: return 64;
    case 0x73: return 2;
    case 0x74: return 4;
    case 0x75: return 8;
    case 0x76: return 16;
    default: return 0;
    }
}

void InputManager::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Tessaryn::System& gui = Tessaryn::System::getSingleton();
    // The macros keep the sign, which matters while the mouse is captured: left of or above the
    // client area the coordinates are negative.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_SETFOCUS:
        // A key released while another window has the focus sends no message here, so its modifier
        // would stay set without this.
        s_State.modifiers = 0;
        m_bActive = true;
        break;
    case WM_KILLFOCUS:
        s_State.modifiers = 0;
        m_bActive = false;
        break;
    case WM_ACTIVATEAPP:
        if (wParam) s_State.modifiers = 0;
        break;
    case WM_INPUTLANGCHANGE:
        gui.injectImeLangChanged(wParam, lParam);
        break;
    // Keys pressed together with Alt, and Alt itself, arrive as the SYS variants; without them the
    // Alt bits would be missed.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The input method is composing with this key: it is not ours.
        if (ImmGetVirtualKey(window) == wParam) break;
        HandleKey(lParam, message, wParam);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        HandleKey(lParam, message, wParam);
        break;
    case WM_CHAR:
        HandleChar(wParam);
        break;
    case WM_MOUSEMOVE:
        if (m_bActive) {
            m_bMouseInside = true;
            if (!gui.injectMousePosition(static_cast<float>(x), static_cast<float>(y))) {
                FireScriptEvent(kMouseEvent, static_cast<int>(WM_MOUSEMOVE), static_cast<int>(wParam), x, y, 4);
            }
        }
        break;
    case WM_LBUTTONDOWN:
        SetActiveWindow(window);
        HandleButton(window, message, wParam, lParam, true);
        break;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        HandleButton(window, message, wParam, lParam, true);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        HandleButton(window, message, wParam, lParam, false);
        break;
    case WM_MOUSEWHEEL:
        // One wheel notch is 120, and 120 * 0.008333334 gives about 1. Turning back gives a
        // negative value, and fine-grained wheels give fractions.
        if (m_bActive) gui.injectMouseWheelChange(GET_WHEEL_DELTA_WPARAM(wParam) * 0.008333334f);
        break;
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
        m_bMouseInside = false;
        break;
    default:
        break;
    }
}

void InputManager::HandleButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool down)
{
    Tessaryn::System& gui = Tessaryn::System::getSingleton();
    // The three down messages lie 3 apart, as do the three up messages: WM_RBUTTONDOWN is 0x204,
    // so (0x204 - 0x201) / 3 = 1. The result indexes buttons unchecked, so only these six messages
    // may come here.
    const int button = static_cast<int>((message - (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)) / 3);
    s_State.buttons[button] = down;
    if (down) {
        // Capture is held from the first button down to the last one up, so a drag that leaves the
        // window still delivers its release here.
        if (GetCapture() != window) SetCapture(window);
    } else if (!s_State.buttons[0] && !s_State.buttons[1] && !s_State.buttons[2]) {
        ReleaseCapture();
    }
    // The flags and the capture are settled before this check, so a release that arrives while
    // inactive still clears its button.
    if (!m_bActive) return;
    const bool consumed = down ? gui.injectMouseButtonDown(button) : gui.injectMouseButtonUp(button);
    if (!consumed) {
        FireScriptEvent(kMouseEvent, static_cast<int>(message), static_cast<int>(wParam), GET_X_LPARAM(lParam),
                        GET_Y_LPARAM(lParam), 4);
    }
}

uint32_t InputManager::KeyCharacter(WPARAM virtualKey)
{
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    WCHAR buffer[3] = {};
    const int n = ToUnicodeEx(static_cast<UINT>(virtualKey), 0, keys, buffer, 3, 0, GetKeyboardLayout(0));
    if (n == 1) {
        // The accent is used up by the next single character whether or not the pair folds: with
        // 0x0302 pending, u'e' becomes 0x00EA, while u'n' has no row and stays u'n'.
        if (s_State.accent != 0) {
            const char16_t folded = FoldPrecomposed(buffer[0], s_State.accent);
            s_State.accent = 0;
            return folded;
        }
        return buffer[0];
    }
    // A count of 2 means a waiting dead key did not combine with this key, and the first unit is
    // its spacing accent. The dead key itself gives a negative count, which ends as 0 below.
    if (n == 2) {
        s_State.accent = CombiningAccent(buffer[0]);
        return 0;
    }
    return 0;
}

void InputManager::HandleKey(LPARAM lParam, UINT message, WPARAM virtualKey)
{
    try {
        Tessaryn::System& gui = Tessaryn::System::getSingleton();
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        const int keyCode = KeyCodeFromVirtualKey(virtualKey, lParam);
        int kind;
        if (down) {
            // The mask is changed before the GUI is called, so a modifier's own press already
            // shows its bit and its release no longer does.
            s_State.modifiers |= ModifierBit(keyCode);
            // Bit 30 of lParam is the key's previous state; set on a key-down, it marks an
            // auto-repeat.
            kind = (lParam & (1 << 30)) ? KIND_REPEAT : KIND_PRESS;
        } else {
            s_State.modifiers &= ~ModifierBit(keyCode);
            kind = KIND_RELEASE;
        }
        // This can also store or use up the pending accent, so it runs before the active check and
        // for releases too.
        const uint32_t character = KeyCharacter(virtualKey);
        const int scan = static_cast<int>((lParam >> 16) & 0xFF);
        if (!m_bActive) return;
        // The GUI is offered repeats as well, but the scripts get only the first press and the
        // release, told apart by a first argument of 1 or 0.
        if (kind == KIND_RELEASE) {
            if (!gui.injectKeyUp(s_State.modifiers, kind, keyCode, character)) {
                FireScriptEvent(kKeyEvent, 0, static_cast<int>(character), scan, 0, 3);
            }
        } else if (!gui.injectKeyDown(s_State.modifiers, kind, keyCode, character) && kind == KIND_PRESS) {
            FireScriptEvent(kKeyEvent, 1, static_cast<int>(character), scan, 0, 3);
        }
    } catch (const std::exception& e) {
        LogPrintf(LOG_MAIN, LOG_ERR, "%s", e.what());
    }
}

// Takes one byte per message. 0xC3 opens a two-byte character and is stored; 0xA9 completes it,
// and U+00E9 is injected.
void InputManager::HandleChar(WPARAM wParam)
{
    Tessaryn::System& gui = Tessaryn::System::getSingleton();
    const unsigned char byte = static_cast<unsigned char>(wParam & 0xFF);
    if (s_State.pendingLength > 0) {
        if ((byte & 0xC0) == 0x80) {
            s_State.pending[s_State.pendingCount++] = static_cast<char>(byte);
            if (s_State.pendingCount < s_State.pendingLength) return;
            const int length = s_State.pendingLength;
            // Cleared before the conversion, so whichever way the code below leaves, the next byte
            // starts a new character.
            s_State.pendingLength = s_State.pendingCount = 0;
            WCHAR units[2] = {};
            // A sequence that is no character (overlong, a surrogate) converts to nothing and is dropped.
            const int count = MultiByteToWideChar(CP_ACP, 0, s_State.pending, length, units, 2);
            if (count <= 0 || !m_bActive) return;
            uint32_t character = units[0];
            // Two units are a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            if (count == 2) character = 0x10000u + ((units[0] - 0xD800u) << 10) + (units[1] - 0xDC00u);
            gui.injectChar(character);
            return;
        }
        // A character cut short is dropped; this byte starts afresh.
        s_State.pendingLength = s_State.pendingCount = 0;
    }
    const int length = Utf8Length(byte);
    if (length == 0) return;  // no character starts here
    if (length > 1) {
        s_State.pending[0] = static_cast<char>(byte);
        s_State.pendingCount = 1;
        s_State.pendingLength = length;
        return;
    }
    if (m_bActive) gui.injectChar(byte);
}
