/*
 * Converts the system's 100 ns tick count to milliseconds, subtracting as signed values so that
 * times before 1970 come out negative.
 */
#include "core/WallClock.h"

#include "windows.h"

int64_t WallClockMs()
{
    constexpr uint64_t kTicksTo1970 = 116444736000000000ull;  // 100 ns ticks from 1601 to 1970
    FILETIME now {};
    GetSystemTimeAsFileTime(&now);
    const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<int64_t>(ticks / 10000u) - static_cast<int64_t>(kTicksTo1970 / 10000u);
}
