/*
 * Supplies a millisecond tick count and the current time as a FILETIME, read from the POSIX
 * monotonic and real-time clocks. A test can replace either source on its own; each reading looks
 * for a replacement under g_clockLock first and asks the system when there is none. Setting an
 * empty function brings the system clock back.
 */
#include "win32_time.h"

#include <ctime>
#include <mutex>

namespace {

std::mutex g_clockLock;
std::function<DWORD()> g_testClock;
std::function<int64_t()> g_testWallClock;

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kFileTimeEpochOffset = 116444736000000000ull;

int64_t WallClockMs()
{
    {
        // The replacement runs with this non-recursive lock held, so it must not set or clear a
        // test clock, nor read the time through these functions.
        std::lock_guard<std::mutex> lock(g_clockLock);
        if (g_testWallClock)
            return g_testWallClock();
    }
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

DWORD WINAPI timeGetTime()
{
    {
        std::lock_guard<std::mutex> lock(g_clockLock);
        if (g_testClock)
            return g_testClock();
    }
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);  // wraps like the system's millisecond counter
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpTime)
{
    if (!lpTime)
        return;
    const int64_t ms = WallClockMs();
    // A millisecond is 10000 ticks: ms = 2 gives the offset plus 20000, stored below as two 32-bit
    // halves.
    const uint64_t ticks = kFileTimeEpochOffset + static_cast<uint64_t>(ms) * 10000u;
    lpTime->dwLowDateTime = static_cast<DWORD>(ticks);
    lpTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

void Win32SetTestClock(std::function<DWORD()> clock)
{
    std::lock_guard<std::mutex> lock(g_clockLock);
    g_testClock = std::move(clock);
}

void Win32ClearTestClock() { Win32SetTestClock({}); }

void Win32SetTestWallClock(std::function<int64_t()> msSince1970)
{
    std::lock_guard<std::mutex> lock(g_clockLock);
    g_testWallClock = std::move(msSince1970);
}

void Win32ClearTestWallClock() { Win32SetTestWallClock({}); }
