#pragma once
// Base of the module's worker threads: one system thread running the virtual Run,
// and the two flags through which the owner and the thread talk.
#include <atomic>
#include <cstdint>

#include "windows.h"

class ThreadIf {
public:
    ThreadIf() = default;
    ThreadIf(const ThreadIf&) = delete;
    ThreadIf& operator=(const ThreadIf&) = delete;
    // Neither stops nor waits: owners call their waiting RequestStop first.
    virtual ~ThreadIf() = default;

    // The base only raises the flag; derived classes also wake their loop, wait and close.
    virtual void RequestStop();
    virtual void Run() = 0;

    // Starts the thread on Run. Does nothing while a thread of this object is still running;
    // when the system cannot make the thread, the object is left not running.
    void Start();

    bool IsRunning() const { return running.load(std::memory_order_acquire); }
    bool IsStopRequested() const { return stopRequested.load(std::memory_order_acquire); }
    uint32_t ThreadId() const { return threadId; }
    HANDLE ThreadHandle() const { return thread; }

    // Waits without limit for the thread to end and closes its handle; no thread, no wait.
    void WaitAndClose();

protected:
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{true};
    uint32_t threadId = 0;
    HANDLE thread = nullptr;

    friend DWORD WINAPI ThreadIfStartRoutine(LPVOID param);
};

DWORD WINAPI ThreadIfStartRoutine(LPVOID param);
