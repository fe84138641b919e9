// Window classes and the drawing objects a class may name.
#include "layer_state.h"

using namespace win32layer::detail;

// Fails with 0 for an incomplete description, a name already taken or an exhausted atom counter.
// Names are compared in lower case, so "Main" and "MAIN" are the same class.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc)
{
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
        IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == '\0')
        return 0;
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    std::string key = Lower(wc->lpszClassName);
    // Stopping at 0xFFFF keeps the 16-bit counter from wrapping to 0, the failure value.
    if (s.classes.count(key) || s.nextAtom == 0xFFFF)
        return 0;
    WindowClass& cls = s.classes[key];
    cls.name = wc->lpszClassName;
    cls.info = *wc;
    // The strings are copied and info is pointed at the copies, so the caller may free its own. A
    // copied WindowClass would still point into the original entry.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
        cls.menuName = wc->lpszMenuName;
        cls.info.lpszMenuName = cls.menuName.c_str();
    }
    cls.info.lpszClassName = cls.name.c_str();
    cls.atom = s.nextAtom++;
    return cls.atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    WindowClass* cls = FindClassLocked(s, className);
    // A class with live windows stays registered.
    if (!cls || cls->windows > 0)
        return FALSE;
    s.classes.erase(Lower(cls->name));
    return TRUE;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR buffer, int maxCount)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    return w ? CopyText(w->className, buffer, maxCount) : 0;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    uintptr_t handle = NewHandleLocked(s);
    s.brushes[handle] = color;
    return reinterpret_cast<HBRUSH>(handle);
}

// Brushes are the only objects known here; a second delete of the same handle gives FALSE.
BOOL WINAPI DeleteObject(HGDIOBJ object)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.brushes.erase(reinterpret_cast<uintptr_t>(object)) ? TRUE : FALSE;
}
