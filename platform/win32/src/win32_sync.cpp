/*
 * Backs a critical section with a heap-allocated std::recursive_mutex kept in Impl, so the owning
 * thread may enter again and must leave as often; initialise before entering, and delete only when
 * no thread holds it.
 */
#include "win32_sync.h"

#include <mutex>

namespace {
std::recursive_mutex* LockOf(LPCRITICAL_SECTION cs) { return static_cast<std::recursive_mutex*>(cs->Impl); }
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    if (cs)
        cs->Impl = new std::recursive_mutex();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    if (!cs)
        return;
    delete LockOf(cs);
    cs->Impl = nullptr;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) { LockOf(cs)->lock(); }

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) { LockOf(cs)->unlock(); }

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) { return LockOf(cs)->try_lock() ? TRUE : FALSE; }
