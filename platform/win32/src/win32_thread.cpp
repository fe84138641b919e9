/*
 * Runs Win32 threads on pthreads. CreateThread makes a ThreadState shared by the handle and the
 * new thread; ThreadMain runs the routine, then marks the state finished and wakes the waiters.
 * WaitForSingleObject watches that mark, not the pthread itself, so several threads can wait, and
 * wait again. CloseHandle must not overlap a wait on the same handle, since it deletes the object
 * the wait reads.
 */
#include "win32_thread.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "signal_stack.h"

namespace {

// Starts at 1 because 0 in t_threadId means no id given yet.
std::atomic<DWORD> g_nextThreadId{1};
std::atomic<bool> g_failThreadCreate{false};
thread_local DWORD t_threadId = 0;

// Shared by the handle and the running thread: whichever lets go last frees it.
struct ThreadState {
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    LPTHREAD_START_ROUTINE routine = nullptr;
    LPVOID parameter = nullptr;
    DWORD id = 0;
};

// What a thread HANDLE points at.
struct ThreadHandle {
    static constexpr uint32_t kMagic = 0x54485244;  // tells a thread handle from stray pointers
    uint32_t magic = kMagic;
    pthread_t thread {};
    std::shared_ptr<ThreadState> state;
};

ThreadHandle* AsThread(HANDLE h)
{
    auto* t = static_cast<ThreadHandle*>(h);
    return (t && t->magic == ThreadHandle::kMagic) ? t : nullptr;
}

void* ThreadMain(void* arg)
{
    // A stack overflow on this thread reaches the crash filter too.
    win32layer::detail::GiveThreadSignalStack();
    std::shared_ptr<ThreadState> state(std::move(*static_cast<std::shared_ptr<ThreadState>*>(arg)));
    delete static_cast<std::shared_ptr<ThreadState>*>(arg);
    // Set before the routine runs, so GetCurrentThreadId inside it matches what CreateThread
    // reports.
    t_threadId = state->id;
    const DWORD code = state->routine(state->parameter);
    {
        // Changed under the lock so that a waiter cannot test the flag, miss the notification and
        // then sleep on.
        std::lock_guard<std::mutex> lock(state->lock);
        state->finished = true;
        state->exitCode = code;
    }
    state->ended.notify_all();
    return nullptr;
}

}  // namespace

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, DWORD* lpThreadId)
{
    if (!lpStartAddress || (dwCreationFlags & CREATE_SUSPENDED) || g_failThreadCreate.load())
        return nullptr;
    auto state = std::make_shared<ThreadState>();
    state->routine = lpStartAddress;
    state->parameter = lpParameter;
    state->id = g_nextThreadId.fetch_add(1);

    auto* handle = new ThreadHandle();
    handle->state = state;
    // pthread_create passes one raw pointer, so the shared_ptr is boxed on the heap. ThreadMain
    // frees the box; when no thread starts, it is freed here.
    auto* arg = new std::shared_ptr<ThreadState>(state);
    if (pthread_create(&handle->thread, nullptr, ThreadMain, arg) != 0) {
        delete arg;
        delete handle;
        return nullptr;
    }
    if (lpThreadId)
        *lpThreadId = state->id;
    return handle;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    ThreadHandle* t = AsThread(hHandle);
    if (!t)
        return WAIT_FAILED;
    std::unique_lock<std::mutex> lock(t->state->lock);
    // The test covers spurious wake-ups and a thread that ended before the wait; a timeout of 0
    // just polls it.
    auto done = [&] { return t->state->finished; };
    if (dwMilliseconds == INFINITE) {
        t->state->ended.wait(lock, done);
        return WAIT_OBJECT_0;
    }
    return t->state->ended.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), done) ? WAIT_OBJECT_0
                                                                                          : WAIT_TIMEOUT;
}

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    ThreadHandle* t = AsThread(hObject);
    if (!t)
        return FALSE;
    bool finished;
    {
        // The lock must be released before delete t, which may destroy the state and the mutex in
        // it.
        std::lock_guard<std::mutex> lock(t->state->lock);
        finished = t->state->finished;
    }
    // A finished thread is reaped; a running one goes on alone and frees its state when it ends.
    if (finished)
        pthread_join(t->thread, nullptr);
    else
        pthread_detach(t->thread);
    t->magic = 0;
    delete t;
    return TRUE;
}

DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD WINAPI GetCurrentThreadId()
{
    // A thread not started by CreateThread gets its id on the first call, from the same counter as
    // created ones.
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

// While true, later CreateThread calls return null; threads already running are not affected.
void Win32SetThreadCreateFailure(bool fail) { g_failThreadCreate.store(fail); }
