#pragma once
// Mouse, keyboard, cursor and input-method state. Nothing here reaches a real device: the
// cursor position, clip rectangle and key states are layer state that the host or a test sets
// and the module reads. Cursor and input-method calls only keep what was asked.
#include <string>
#include "win32_window.h"

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2
#define VK_PROCESSKEY 0xE5

// ---- mouse position and clip (screen pixels) ----------------------------------------------
BOOL WINAPI GetCursorPos(LPPOINT point);
BOOL WINAPI SetCursorPos(int x, int y);      // kept inside the clip rectangle
BOOL WINAPI ClipCursor(const RECT* rect);    // null releases; the rectangle is cut to the screen
BOOL WINAPI GetClipCursor(LPRECT rect);      // the screen when nothing is clipped
HWND WINAPI SetCapture(HWND hwnd);
BOOL WINAPI ReleaseCapture();
HWND WINAPI GetCapture();

// ---- keyboard -----------------------------------------------------------------------------
// Negative while the key is down; bit 0 is the toggle state (Caps Lock and the like).
SHORT WINAPI GetKeyState(int virtualKey);
SHORT WINAPI GetAsyncKeyState(int virtualKey);
BOOL WINAPI GetKeyboardState(PBYTE keyState);  // 256 bytes: 0x80 down, 0x01 toggled
HKL WINAPI GetKeyboardLayout(DWORD threadId);  // one fixed layout
// Characters of a key on a US layout, from the given key state (Shift, Caps Lock, Ctrl).
// A dead key (see win32layer::SetDeadKey) returns -1 and stays pending; the next key then
// gives two characters, the accent and its own, or the accent alone for the space bar.
int WINAPI ToUnicodeEx(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWSTR buffer, int bufferSize,
                       UINT flags, HKL layout);

// ---- cursors ------------------------------------------------------------------------------
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
// The system cursors (null instance, an IDC_ id) are shared handles; no other resources exist.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
#define LoadCursor LoadCursorA
// Succeeds for a readable file; backslashes count as separators and a name that differs only
// in case from the file on disk is found. Each successful call gives a new handle.
HCURSOR WINAPI LoadCursorFromFileA(LPCSTR fileName);
BOOL WINAPI DestroyCursor(HCURSOR cursor);  // file cursors only
HCURSOR WINAPI SetCursor(HCURSOR cursor);   // returns the previous one
HCURSOR WINAPI GetCursor();

// ---- input method -------------------------------------------------------------------------
// Each window starts with its own context; association is only recorded.
HIMC WINAPI ImmGetContext(HWND hwnd);
HIMC WINAPI ImmAssociateContext(HWND hwnd, HIMC context);  // returns the previous one
UINT WINAPI ImmGetVirtualKey(HWND hwnd);                    // 0 unless set for a test

namespace win32layer {
void SetKeyDown(int virtualKey, bool down);  // a side key also updates Shift, Ctrl or Alt
void ResetKeyboard();                        // every key up, no toggles, no pending dead key
void SetDeadKey(UINT virtualKey, WCHAR spacingAccent);  // accent 0 removes it
void SetImeVirtualKey(HWND hwnd, UINT virtualKey);
bool IsCursorClipped();
std::string CursorFileName(HCURSOR cursor);  // the resolved file, empty for others
}  // namespace win32layer
