#pragma once
// The network lock (the module-lifetime g_NetworkLock), recursive. It guards the battle
// connection's frame queue, alive flag, round-trip time and ping request; script handlers of
// battle frames run under it and may take it again.
#include "windows.h"

CRITICAL_SECTION* GetNetworkLock();

// Holds a critical section for the guard's lifetime.
class ScopedLock {
public:
    explicit ScopedLock(CRITICAL_SECTION* cs) : m_pCs(cs) { EnterCriticalSection(m_pCs); }
    ~ScopedLock() { LeaveCriticalSection(m_pCs); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CRITICAL_SECTION* m_pCs;
};
