#pragma once
#include "win32_types.h"

// Recursive, as on Windows: the owning thread may enter again and must leave as often.
typedef struct _CRITICAL_SECTION {
    void* Impl;  // owned lock, made by InitializeCriticalSection
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs);
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs);
