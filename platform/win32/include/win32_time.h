#pragma once
#include "win32_types.h"
#include <functional>

// 100-nanosecond intervals since 1601-01-01 (UTC).
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

// Milliseconds of a monotonic clock, wrapping at 2^32.
DWORD WINAPI timeGetTime();
// The wall clock: UTC as a file time.
void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpTime);

// Test hooks. An empty function (or the Clear call) restores the real clock.
// The monotonic hook answers timeGetTime; the wall hook answers milliseconds since 1970 (UTC).
void Win32SetTestClock(std::function<DWORD()> clock);
void Win32ClearTestClock();
void Win32SetTestWallClock(std::function<int64_t()> msSince1970);
void Win32ClearTestWallClock();
