// Per-thread message queues, message retrieval and dispatch, sent messages and timers.
#include <algorithm>

#include "layer_state.h"

using namespace win32layer::detail;

namespace {

HWND ThreadOnlyFilter() { return reinterpret_cast<HWND>(static_cast<intptr_t>(-1)); }

bool InRange(UINT message, UINT low, UINT high)
{
    // Both zero means no filter; otherwise both ends belong to the range.
    return (low == 0 && high == 0) || (message >= low && message <= high);
}

bool MatchesWindow(HWND target, HWND filter)
{
    if (!filter)
        return true;
    if (filter == ThreadOnlyFilter())
        return target == nullptr;
    return target == filter;
}

// Refuses the message once kQueueLimit are waiting, so posting to a thread that stops reading
// cannot grow its queue without end. The caller holds the lock.
bool PostLocked(State& s, DWORD thread, const MSG& msg)
{
    ThreadQueue& q = QueueLocked(s, thread);
    if (q.posted.size() >= kQueueLimit)
        return false;
    q.posted.push_back(msg);
    return true;
}

// The thread whose queue serves the window: its owner, or the caller's for a null window. False
// for a window that does not exist.
bool QueueThreadLocked(State& s, HWND hwnd, DWORD& thread)
{
    thread = CallerThread();
    if (!hwnd)
        return true;
    Window* w = FindWindowLocked(s, hwnd);
    if (!w)
        return false;
    thread = w->thread;
    return true;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT pt)
{
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = time;
    m.pt = pt;
    return m;
}

// Takes values up to 0xFFFF, which need three bytes at most. U+00E9 goes through the middle
// branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits, 0x29, give 0xA9.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD now = timeGetTime();
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    DWORD thread = 0;
    if (!QueueThreadLocked(s, hwnd, thread))
        return FALSE;
    return PostLocked(s, thread, MakeMessage(hwnd, message, wParam, lParam, now, s.cursor)) ? TRUE : FALSE;
}

// Posted messages go first, oldest first; timers are looked at only when none of those matches. A
// timer's message is made here on demand, not stored in the queue, so a slow reader finds one and
// not a backlog.
BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    DWORD now = timeGetTime();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (hwnd && hwnd != ThreadOnlyFilter() && !FindWindowLocked(s, hwnd))
        return FALSE;
    ThreadQueue& q = QueueLocked(s, CallerThread());
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!MatchesWindow(it->hwnd, hwnd) || !InRange(it->message, filterMin, filterMax))
            continue;
        *msg = *it;
        if (remove)
            q.posted.erase(it);
        return TRUE;
    }
    if (InRange(WM_TIMER, filterMin, filterMax)) {
        for (Timer& t : q.timers) {
            // Unsigned subtraction survives the clock's wrap: last 0xFFFFFFF0 and now 0x10 give
            // 0x20, so 32 ms have passed.
            if (!MatchesWindow(t.hwnd, hwnd) || static_cast<DWORD>(now - t.last) < t.elapse)
                continue;
            *msg = MakeMessage(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, s.cursor);
            // The period restarts from now, not from when the timer fell due: a 10 ms timer read
            // after 35 ms fires once and is next due 10 ms later. Without PM_REMOVE it stays due.
            if (remove)
                t.last = now;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP)
        return FALSE;
    if (m == WM_KEYUP || m == WM_SYSKEYUP)
        return TRUE;
    // Keyboard state and layout are read before the lock is taken: the mutex is not recursive, so
    // a call that locks the state itself would deadlock under it.
    BYTE keys[256];
    GetKeyboardState(keys);
    WCHAR chars[4] = {};
    UINT scan = (static_cast<UINT>(msg->lParam) >> 16) & 0xFF;
    int n = ToUnicodeEx(static_cast<UINT>(msg->wParam), scan, keys, chars, 4, 0, GetKeyboardLayout(0));
    std::vector<MSG> produced;
    bool sys = m == WM_SYSKEYDOWN;
    // Negative means a dead key, reported as one message. Zero leaves produced empty, so nothing
    // is queued, yet the result is still TRUE.
    if (n < 0) {
        produced.push_back(MakeMessage(msg->hwnd, sys ? WM_SYSDEADCHAR : WM_DEADCHAR, chars[0], msg->lParam,
                                       msg->time, msg->pt));
    } else {
        std::string bytes;
        for (int i = 0; i < n; ++i)
            AppendUtf8(bytes, chars[i]);
        // One message per UTF-8 byte: U+00E9 arrives as 0xC3, then 0xA9. The cast through unsigned
        // char keeps bytes from 0x80 up from being sign-extended in wParam.
        for (char b : bytes)
            produced.push_back(MakeMessage(msg->hwnd, sys ? WM_SYSCHAR : WM_CHAR,
                                           static_cast<WPARAM>(static_cast<unsigned char>(b)), msg->lParam,
                                           msg->time, msg->pt));
    }
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    ThreadQueue& q = QueueLocked(s, CallerThread());
    // The characters come next, ahead of whatever else is waiting.
    q.posted.insert(q.posted.begin(), produced.begin(), produced.end());
    return TRUE;
}

// Picks the procedure under the lock but calls it after the lock is released, since a procedure
// may well post, send or set timers itself and would deadlock.
LRESULT WINAPI DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    State& s = GetState();
    WNDPROC proc = nullptr;
    TIMERPROC timerProc = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (msg->message == WM_TIMER && msg->lParam) {
            // Only a live timer's own procedure is called: a posted WM_TIMER cannot name code.
            ThreadQueue& q = QueueLocked(s, CallerThread());
            for (const Timer& t : q.timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
                    timerProc = t.proc;
        }
        // Also reached when a timer with a procedure was killed after its message was read; that
        // WM_TIMER then goes to the window's procedure.
        if (!timerProc && msg->hwnd) {
            Window* w = FindWindowLocked(s, msg->hwnd);
            if (w)
                proc = w->proc;
        }
    }
    if (timerProc) {
        timerProc(msg->hwnd, WM_TIMER, msg->wParam, timeGetTime());
        return 0;
    }
    return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

// Runs the procedure directly on the calling thread and returns its result; no queue is touched.
LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    State& s = GetState();
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = FindWindowLocked(s, hwnd);
        if (!w)
            return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    DWORD now = timeGetTime();
    UINT elapse = std::min<UINT>(std::max<UINT>(elapseMs, USER_TIMER_MINIMUM), USER_TIMER_MAXIMUM);
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    DWORD thread = 0;
    if (!QueueThreadLocked(s, hwnd, thread))
        return 0;
    ThreadQueue& q = QueueLocked(s, thread);
    if (!hwnd) {
        // A thread timer keeps the asked id when it names one of the caller's, else gets a new one.
        bool known = id && std::any_of(q.timers.begin(), q.timers.end(),
                                       [id](const Timer& t) { return !t.hwnd && t.id == id; });
        if (!known) {
            // Takes the lowest free id from 1 up: with 1, 2 and 4 in use, the new timer gets 3.
            id = 1;
            while (std::any_of(q.timers.begin(), q.timers.end(), [id](const Timer& t) { return !t.hwnd && t.id == id; }))
                ++id;
        }
    }
    // Setting an existing timer again changes it in place and restarts its period, so a window and
    // id pair stays unique within the queue.
    for (Timer& t : q.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.last = now;
            return id ? id : 1;
        }
    }
    q.timers.push_back({hwnd, id, elapse, proc, now});
    // Zero would read as failure, so a window timer with id 0 is stored under 0 but reported as 1.
    return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id)
{
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    DWORD thread = 0;
    if (!QueueThreadLocked(s, hwnd, thread))
        return FALSE;
    auto it = s.queues.find(thread);
    if (it == s.queues.end())
        return FALSE;
    size_t removed = std::erase_if(it->second.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return removed ? TRUE : FALSE;
}

namespace win32layer {

// Counts stored messages only, not due timers. An unknown thread gives 0 and gets no queue.
size_t QueuedMessageCount(DWORD threadId)
{
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.queues.find(threadId);
    return it == s.queues.end() ? 0 : it->second.posted.size();
}

DWORD CurrentThreadId() { return detail::CallerThread(); }

}  // namespace win32layer
