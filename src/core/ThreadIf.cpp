#include "core/ThreadIf.h"

void ThreadIf::RequestStop() { stopRequested.store(true, std::memory_order_release); }

void ThreadIf::Start()
{
    // A second loop on the same object would share its flags and lose the first handle.
    if (running.load(std::memory_order_acquire))
        return;
    if (thread) {
        // The previous run has ended but its owner never closed the handle.
        CloseHandle(thread);
        thread = nullptr;
    }
    stopRequested.store(false, std::memory_order_release);
    running.store(true, std::memory_order_release);
    DWORD id = 0;
    thread = CreateThread(nullptr, 0, ThreadIfStartRoutine, this, 0, &id);
    if (!thread) {
        running.store(false, std::memory_order_release);
        stopRequested.store(true, std::memory_order_release);
        threadId = 0;
        return;
    }
    threadId = id;
}

void ThreadIf::WaitAndClose()
{
    if (!thread)
        return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
}

DWORD WINAPI ThreadIfStartRoutine(LPVOID param)
{
    auto* self = static_cast<ThreadIf*>(param);
    self->Run();
    self->running.store(false, std::memory_order_release);
    return 0;
}
