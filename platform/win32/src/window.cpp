// Windows: creation and destruction, geometry, visibility, text, Z order, focus and the
// default procedure.
#include <algorithm>
#include <unistd.h>

#include "layer_state.h"

using namespace win32layer::detail;

namespace {

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

bool IsTopLevel(const Window& w) { return w.parent == nullptr; }

// Position of the topmost band's end: new or demoted windows go right below it.
size_t FirstNonTopmostLocked(State& s)
{
    size_t i = 0;
    while (i < s.zOrder.size()) {
        Window* w = FindWindowLocked(s, s.zOrder[i]);
        if (!w || !w->topmost)
            break;
        ++i;
    }
    return i;
}

// Does nothing when the handle is not listed, so callers need not check whether the window is a
// child.
void RemoveFromZOrderLocked(State& s, HWND hwnd)
{
    std::erase(s.zOrder, hwnd);
}

// Moves a listed window or adds a new one. The old entry goes first, so that a handle is listed
// once and the index is counted on the shortened list: demoting A in [A, B, C], with A and B
// topmost, leaves [B, C], finds index 1 and gives [B, A, C]. When demoting, the caller clears the
// window's topmost flag itself.
void InsertTopOfBandLocked(State& s, HWND hwnd, bool topmost)
{
    RemoveFromZOrderLocked(s, hwnd);
    size_t at = topmost ? 0 : FirstNonTopmostLocked(s);
    s.zOrder.insert(s.zOrder.begin() + static_cast<std::ptrdiff_t>(at), hwnd);
}

// Adds up the left and top of the window and its ancestors, since a child's rectangle is relative
// to its parent. A child at (10, 20) in a top-level window at (100, 50) has its origin at (110,
// 70). There is no frame or caption in this sum: client area and window rectangle share one
// corner. Owners do not count.
POINT ClientOriginLocked(State& s, HWND hwnd)
{
    POINT origin{0, 0};
    for (Window* w = FindWindowLocked(s, hwnd); w; w = FindWindowLocked(s, w->parent)) {
        origin.x += w->rect.left;
        origin.y += w->rect.top;
        if (!w->parent)
            break;
    }
    return origin;
}

// Walks up the parent links from candidate. SetParent uses it to keep the links free of cycles, on
// which the upward walks in this code would never end.
bool IsSelfOrDescendantLocked(State& s, HWND candidate, HWND ancestor)
{
    for (HWND h = candidate; h; ) {
        if (h == ancestor)
            return true;
        Window* w = FindWindowLocked(s, h);
        if (!w)
            return false;
        h = w->parent;
    }
    return false;
}

// A message worked out under the state lock and sent after it is released.
struct Notice {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Call it without the state lock. A window procedure may call back into these functions, which
// take the same non-recursive mutex, and the thread would wait for itself.
void SendNotices(HWND hwnd, const std::vector<Notice>& notices)
{
    for (const Notice& n : notices)
        SendMessageA(hwnd, n.message, n.wParam, n.lParam);
}

// Minimised wins when both style bits are set.
WPARAM SizeKind(DWORD style)
{
    if (style & WS_MINIMIZE)
        return SIZE_MINIMIZED;
    return (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// Takes the window out of the shared state without sending any message; callers send WM_NCDESTROY
// first, while the handle still resolves. Calling it for a window already gone does nothing.
void RemoveWindow(HWND hwnd)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    if (!w)
        return;
    // The count of live windows is what UnregisterClassA checks, so each removal has to balance
    // the increment in CreateWindowExA.
    if (WindowClass* cls = FindClassLocked(s, w->className.c_str()))
        --cls->windows;
    RemoveFromZOrderLocked(s, hwnd);
    DropWindowTrafficLocked(s, hwnd);
    // Focus, activation and capture are dropped silently, so that none of them keeps the handle of
    // a window that is gone.
    if (s.focus == hwnd)
        s.focus = nullptr;
    if (s.active == hwnd)
        s.active = nullptr;
    if (s.capture == hwnd)
        s.capture = nullptr;
    // Comes last because the class name above is read through w, which must not be used after
    // this.
    s.windows.erase(FromHwnd(hwnd));
}

}  // namespace

// Registers the window under the lock, then sends WM_NCCREATE, WM_CREATE and WM_SIZE with the lock
// released. The window is already in the state by then, so its procedure can use the handle during
// creation. A zero from WM_NCCREATE or -1 from WM_CREATE undoes the creation and gives null.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    State& s = GetState();
    HWND hwnd;
    CREATESTRUCTA cs{};
    std::string classText;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        WindowClass* cls = FindClassLocked(s, className);
        if (!cls)
            return nullptr;
        // The class and parent checks come before any change to the state, so a refused call
        // leaves nothing to undo.
        if (parent && !FindWindowLocked(s, parent))
            return nullptr;
        if ((style & WS_CHILD) && !parent)
            return nullptr;
        // A default x replaces y too, whatever the caller passed there; a default width does the
        // same to the height.
        if (x == CW_USEDEFAULT) {
            x = 0;
            y = 0;
        }
        if (width == CW_USEDEFAULT) {
            width = 640;
            height = 480;
        }
        hwnd = ToHwnd(NewHandleLocked(s));
        Window w;
        w.className = cls->name;
        w.proc = cls->info.lpfnWndProc;
        // A child takes the menu argument as its id and is placed within its parent. Without
        // WS_CHILD the same argument names an owner, and the window stays top level with its own
        // place in the Z order.
        if (style & WS_CHILD) {
            w.parent = parent;
            w.id = reinterpret_cast<LONG_PTR>(menu);
        } else {
            w.owner = parent;
        }
        // Negative sizes become empty ones: x = 5 with width = -3 gives left = right = 5. The
        // CREATESTRUCTA below still reports -3.
        w.rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        w.restoreRect = w.rect;
        w.title = windowName ? windowName : "";
        w.style = style;
        w.exStyle = exStyle;
        w.instance = instance;
        w.thread = CallerThread();
        w.topmost = (exStyle & WS_EX_TOPMOST) != 0;
        w.ime = reinterpret_cast<HIMC>(NewHandleLocked(s));
        ++cls->windows;
        // Copied so that the class name in cs stays valid after the lock is released.
        classText = cls->name;
        // Both flags are read before w is moved into the map.
        bool topLevel = IsTopLevel(w);
        bool topmost = w.topmost;
        s.windows.emplace(FromHwnd(hwnd), std::move(w));
        if (topLevel)
            InsertTopOfBandLocked(s, hwnd, topmost);
        QueueLocked(s, CallerThread());
    }
    // cs lives on this stack frame and holds the caller's own pointers, so a procedure must copy
    // what it wants to keep beyond the creation messages. Default positions and sizes have been
    // filled in by now.
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = classText.c_str();
    cs.dwExStyle = exStyle;
    LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
    // A window refused at this stage gets WM_NCDESTROY but no WM_DESTROY, as it never saw
    // WM_CREATE.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, csParam)) {
        SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
        RemoveWindow(hwnd);
        return nullptr;
    }
    if (SendMessageA(hwnd, WM_CREATE, 0, csParam) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed the window, and the WM_SIZE handler may do so too,
    // hence the second test before the handle is returned.
    if (IsWindow(hwnd))
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(std::max(width, 0), std::max(height, 0)));
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Sends WM_DESTROY to the window, destroys its children and owned windows completely, then sends
// WM_NCDESTROY and removes it. A parent therefore hears WM_DESTROY before its children and
// WM_NCDESTROY after them, and its handle is valid throughout.
BOOL WINAPI DestroyWindow(HWND hwnd)
{
    State& s = GetState();
    std::vector<HWND> dependents;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = FindWindowLocked(s, hwnd);
        if (!w)
            return FALSE;
        // Reached when a handler destroys the window again during its own destruction; the outer
        // call finishes the work.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        // Handles are collected rather than destroyed on the spot, because destruction erases from
        // this map and sends messages that need the lock free. If a handler destroys a dependent
        // first, the later call for it just returns FALSE.
        for (auto& [handle, other] : s.windows)
            if (other.parent == hwnd || other.owner == hwnd)
                dependents.push_back(ToHwnd(handle));
    }
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    for (HWND dependent : dependents)
        DestroyWindow(dependent);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    RemoveWindow(hwnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return FindWindowLocked(s, hwnd) ? TRUE : FALSE;
}

// A window counts as visible when it and its ancestors all have WS_VISIBLE; an owner's state plays
// no part.
BOOL WINAPI IsWindowVisible(HWND hwnd)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    if (!w)
        return FALSE;
    for (; w; w = FindWindowLocked(s, w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!w->parent)
            break;
    }
    return TRUE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Changes style and rectangle under the lock, then sends WM_SHOWWINDOW if visibility changed and
// WM_SIZE if the placement did. The result tells whether the window was visible before, not
// whether the call worked.
BOOL WINAPI ShowWindow(HWND hwnd, int command)
{
    State& s = GetState();
    std::vector<Notice> notices;
    bool wasVisible;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = FindWindowLocked(s, hwnd);
        if (!w)
            return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        w->lastShow = command;
        const DWORD placement = WS_MINIMIZE | WS_MAXIMIZE;
        bool resized = false;
        switch (command) {
        case SW_HIDE:
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            if (!(w->style & WS_MINIMIZE)) {
                // The rectangle is saved only when leaving the normal state. A window at {10, 10,
                // 110, 60} that is maximised and then minimised keeps those numbers in
                // restoreRect, so restoring brings them back and not the maximised size.
                // Minimising leaves rect itself alone.
                if (!(w->style & WS_MAXIMIZE))
                    w->restoreRect = w->rect;
                w->style = (w->style & ~placement) | WS_MINIMIZE;
                resized = true;
            }
            w->style |= WS_VISIBLE;
            break;
        case SW_SHOWMAXIMIZED:
            if (!(w->style & WS_MAXIMIZE)) {
                if (!(w->style & WS_MINIMIZE))
                    w->restoreRect = w->rect;
                w->style = (w->style & ~placement) | WS_MAXIMIZE;
                // A child fills its parent's client area, in the parent's coordinates; a top-level
                // window fills the screen.
                if (Window* p = FindWindowLocked(s, w->parent))
                    w->rect = {0, 0, Width(p->rect), Height(p->rect)};
                else
                    w->rect = {0, 0, s.screenWidth, s.screenHeight};
                resized = true;
            }
            w->style |= WS_VISIBLE;
            break;
        case SW_SHOWNORMAL:
        case SW_SHOWNOACTIVATE:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            // A window in its normal state keeps its rectangle. Without this test, restoreRect,
            // which later moves do not update, would put it back in an old place.
            if (w->style & placement) {
                w->style &= ~placement;
                w->rect = w->restoreRect;
                resized = true;
            }
            w->style |= WS_VISIBLE;
            break;
        default:  // SW_SHOW, SW_SHOWNA and anything else shows as it is
            w->style |= WS_VISIBLE;
            break;
        }
        bool visible = (w->style & WS_VISIBLE) != 0;
        if (visible != wasVisible)
            notices.push_back({WM_SHOWWINDOW, static_cast<WPARAM>(visible), 0});
        if (resized) {
            bool minimized = (w->style & WS_MINIMIZE) != 0;
            // A minimised window reports size 0 although its rectangle still holds the old one.
            notices.push_back({WM_SIZE, SizeKind(w->style),
                               minimized ? 0 : MAKELPARAM(Width(w->rect), Height(w->rect))});
        }
    }
    SendNotices(hwnd, notices);
    return wasVisible ? TRUE : FALSE;
}

// Falls back to the owner for a window without a parent, so a non-null result does not prove that
// the window is a child.
HWND WINAPI GetParent(HWND hwnd)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    if (!w)
        return nullptr;
    return w->parent ? w->parent : w->owner;
}

// Returns the previous parent. Null can mean a refusal or a window that was top level before.
// Style bits and owner stay as they were.
HWND WINAPI SetParent(HWND hwnd, HWND newParent)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    if (!w || (newParent && (!FindWindowLocked(s, newParent) || IsSelfOrDescendantLocked(s, newParent, hwnd))))
        return nullptr;
    HWND old = w->parent;
    // The rectangle keeps its numbers, now read in the new parent's coordinates.
    w->parent = newParent;
    // zOrder lists windows without a parent only. One that gains a parent leaves the list, and one
    // that loses it enters at the top of its band. With no parent before or after, its position is
    // untouched.
    if (newParent) {
        RemoveFromZOrderLocked(s, hwnd);
    } else if (old) {
        InsertTopOfBandLocked(s, hwnd, w->topmost);
    }
    return old;
}

// The client area is the whole window rectangle moved to (0, 0): {100, 50, 300, 200} gives {0, 0,
// 200, 150}.
BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = {0, 0, Width(w->rect), Height(w->rect)};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!FindWindowLocked(s, hwnd) || !point)
        return FALSE;
    POINT origin = ClientOriginLocked(s, hwnd);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!FindWindowLocked(s, hwnd) || !point)
        return FALSE;
    POINT origin = ClientOriginLocked(s, hwnd);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Applies move, size, Z order and visibility in that order under one lock, then sends the notices.
// The NO flags each switch off one part. Z order is ignored for children, while the rest of the
// call still takes effect.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    State& s = GetState();
    std::vector<Notice> notices;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = FindWindowLocked(s, hwnd);
        if (!w)
            return FALSE;
        RECT before = w->rect;
        bool wasVisible = (w->style & WS_VISIBLE) != 0;
        // The move keeps the old size and comes first, as the new right and bottom are measured
        // from the moved corner. From {10, 10, 110, 60}, position (0, 0) and size 50 by 20 give
        // {0, 0, 100, 50} and then {0, 0, 50, 20}.
        if (!(flags & SWP_NOMOVE))
            w->rect = {x, y, x + Width(before), y + Height(before)};
        if (!(flags & SWP_NOSIZE)) {
            w->rect.right = w->rect.left + std::max(cx, 0);
            w->rect.bottom = w->rect.top + std::max(cy, 0);
        }
        // A window cannot go behind itself: its handle is removed from the list before the target
        // is searched for, so the search would fail.
        if (!(flags & SWP_NOZORDER) && IsTopLevel(*w) && insertAfter != hwnd) {
            if (insertAfter == HWND_TOPMOST) {
                w->topmost = true;
                InsertTopOfBandLocked(s, hwnd, true);
            } else if (insertAfter == HWND_NOTOPMOST) {
                w->topmost = false;
                InsertTopOfBandLocked(s, hwnd, false);
            } else if (insertAfter == HWND_TOP) {
                InsertTopOfBandLocked(s, hwnd, w->topmost);
            } else if (insertAfter == HWND_BOTTOM) {
                // The bottom lies outside the topmost band, so the flag has to go to keep that
                // band unbroken at the front.
                w->topmost = false;
                RemoveFromZOrderLocked(s, hwnd);
                s.zOrder.push_back(hwnd);
            } else if (Window* after = FindWindowLocked(s, insertAfter); after && IsTopLevel(*after)) {
                // The window joins the band of the one it follows; keeping its own flag could
                // leave a topmost window among ordinary ones.
                w->topmost = after->topmost;
                RemoveFromZOrderLocked(s, hwnd);
                // Searched after the removal, which shifts positions and invalidates iterators. A
                // top-level target is in the list, so at + 1 is valid.
                auto at = std::find(s.zOrder.begin(), s.zOrder.end(), insertAfter);
                s.zOrder.insert(at + 1, hwnd);
            }
        }
        if (flags & SWP_SHOWWINDOW)
            w->style |= WS_VISIBLE;
        // Hiding is applied last and wins when both flags are given.
        if (flags & SWP_HIDEWINDOW)
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        bool visible = (w->style & WS_VISIBLE) != 0;
        if (visible != wasVisible)
            notices.push_back({WM_SHOWWINDOW, static_cast<WPARAM>(visible), 0});
        // Compares sizes, not corners, so a pure move sends no WM_SIZE.
        if (Width(before) != Width(w->rect) || Height(before) != Height(w->rect))
            notices.push_back({WM_SIZE, SizeKind(w->style), MAKELPARAM(Width(w->rect), Height(w->rect))});
    }
    SendNotices(hwnd, notices);
    return TRUE;
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    if (!w) {
        CopyText("", buffer, maxCount);
        return 0;
    }
    return CopyText(w->title, buffer, maxCount);
}

namespace {
// Runs without the state lock, so the callback may create, move or destroy windows. Those created
// meanwhile are not visited. A callback that returns FALSE ends the walk and makes the result
// FALSE; an empty list gives TRUE.
BOOL EnumSnapshot(const std::vector<HWND>& windows, WNDENUMPROC callback, LPARAM param)
{
    if (!callback)
        return FALSE;
    for (HWND hwnd : windows) {
        if (!IsWindow(hwnd))
            continue;  // destroyed by an earlier callback
        if (!callback(hwnd, param))
            return FALSE;
    }
    return TRUE;
}
}  // namespace

// Visits top-level windows from front to back, hidden ones included, in the order they had when
// the call began.
BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM param)
{
    State& s = GetState();
    std::vector<HWND> snapshot;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        snapshot = s.zOrder;
    }
    return EnumSnapshot(snapshot, callback, param);
}

DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = w->process ? w->process : static_cast<DWORD>(getpid());
    return w->thread;
}

// The new focus is stored before either message goes out, so handlers already see it. The loser is
// told first, and each message carries the other window's handle. Setting the same window again
// sends nothing; null only takes the focus away.
HWND WINAPI SetFocus(HWND hwnd)
{
    State& s = GetState();
    HWND old;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (hwnd && !FindWindowLocked(s, hwnd))
            return nullptr;
        old = s.focus;
        if (old == hwnd)
            return old;
        s.focus = hwnd;
    }
    if (old)
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

// Follows the same steps as SetFocus on s.active, and leaves the focus alone.
HWND WINAPI SetActiveWindow(HWND hwnd)
{
    State& s = GetState();
    HWND old;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (hwnd && !FindWindowLocked(s, hwnd))
            return nullptr;
        old = s.active;
        if (old == hwnd)
            return old;
        s.active = hwnd;
    }
    if (old)
        SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    if (hwnd)
        SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    return old;
}

HWND WINAPI GetActiveWindow()
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.active;
}

HWND WINAPI GetForegroundWindow() { return GetActiveWindow(); }

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    if (!w)
        return 0;
    switch (index) {
    // The cast through LONG extends the sign: style 0x80000000 reads as -2147483648 even where
    // LONG_PTR has 64 bits.
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->owner);
    case GWLP_ID: return w->id;
    default: return 0;
    }
}

// Stores the value and returns the previous one; no message is sent and the rectangle does not
// change. Zero means failure or an old value of zero.
LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindowLocked(s, hwnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWL_STYLE:
        // The visible, minimised and maximised states are style bits, so they follow.
        old = static_cast<LONG>(w->style);
        w->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(w->exStyle);
        // The topmost state is a separate field, so writing WS_EX_TOPMOST here does not move the
        // window between bands; SetWindowPos does.
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        break;
    case GWLP_WNDPROC:
        // A null procedure is refused, and the one in place stays.
        if (!value)
            return 0;
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID:
        old = w->id;
        w->id = value;
        break;
    default:
        return 0;
    }
    return old;
}

// Only the low 32 bits survive, so a pointer kept as user data needs GetWindowLongPtrA.
LONG WINAPI GetWindowLongA(HWND hwnd, int index)
{
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value)
{
    if (index == GWLP_WNDPROC)
        return 0;  // a procedure does not fit in 32 bits here; use SetWindowLongPtrA
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_NCCREATE:
        // CreateWindowExA abandons the window on zero, so a procedure that passes this message on
        // depends on TRUE here.
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are reserved for the system and masked off: 0xF063 is handled as
        // 0xF060, SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        // Sent as a message instead of destroying directly, so the window's own procedure can
        // handle or refuse the close.
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
        default: break;
        }
        return 0;
    default:
        return 0;
    }
}

namespace win32layer {

// Gives the command last passed to ShowWindow, even one that changed nothing, or -1 for an unknown
// window.
int LastShowCommand(HWND hwnd)
{
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    detail::Window* w = detail::FindWindowLocked(s, hwnd);
    return w ? w->lastShow : -1;
}

bool IsTopmost(HWND hwnd)
{
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    detail::Window* w = detail::FindWindowLocked(s, hwnd);
    return w && w->topmost;
}

bool SetWindowProcess(HWND hwnd, DWORD processId)
{
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    detail::Window* w = detail::FindWindowLocked(s, hwnd);
    if (!w)
        return false;
    w->process = processId;
    return true;
}

}  // namespace win32layer
