// The report's own date arithmetic against the C library's, over leap days, century years,
// dates before 1970 and offsets either side of UTC; out-of-range input is held at the ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>

#include "core/CrashClock.h"

namespace {

// Gives one yes or no for all six fields, so the callers print the values themselves when it
// fails.
bool Same(const CrashTime& a, const CrashTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

// The library counts years from 1900 and months from 0: 2000-02-29 arrives as 100, 1, 29. The
// caller adds the offset first, so UTC fields stand for local time.
CrashTime FromLibrary(int64_t seconds)
{
    time_t t = static_cast<time_t>(seconds);
    struct tm utc {};
    gmtime_r(&t, &utc);
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

}  // namespace

TEST(CrashClock, DatesMatchTheLibraryAtEveryOffset)
{
    // The first and last dates leave room for the largest offsets, so no case here reaches the
    // held ends.
    const int64_t instants[] = {
        0,            -1,          951782399,  951782400,  // 2000-02-28 23:59:59, 2000-02-29
        4107456000,   4107542400,                          // 2100-02-28, 2100-03-01 (no leap day)
        1709164800,   1735689599,  1767225600,             // 2024-02-29, 2024-12-31 23:59:59, 2026-01-01
        -2203891200,  -62135596800 + 86400 * 400, 253402214400,  // 1900-03-01, year 2, 9999-12-31
    };
    // Offsets that aren't whole hours show that the sum is made in seconds. Instant 0 at minus
    // 5:30 is 1969-12-31 18:30:00, which needs division that rounds down for negative values; the
    // offset of 1 carries 951782399 into the leap day.
    const int64_t offsets[] = {0, 8 * 3600, -(5 * 3600 + 1800), 12 * 3600 + 45 * 60, -12 * 3600, 1};
    for (int64_t instant : instants)
        for (int64_t offset : offsets) {
            CrashTime got = CrashTimeAt(instant, offset);
            CrashTime want = FromLibrary(instant + offset);
            EXPECT_TRUE(Same(got, want)) << instant << " at " << offset << ": " << got.year << "-" << got.month << "-"
                                         << got.day << " " << got.hour << ":" << got.minute << ":" << got.second;
        }
}

TEST(CrashClock, OutOfRangeIsHeldAtTheEnds)
{
    const CrashTime first{1, 1, 1, 0, 0, 0};
    const CrashTime last{9999, 12, 31, 23, 59, 59};
    // The sum itself must not wrap: the largest int64_t plus 14 hours still has to give the last
    // date. 253402300799 is the last second of 9999, so one hour more is held there.
    const struct {
        int64_t seconds, offset;
        CrashTime want;
    } cases[] = {
        {std::numeric_limits<int64_t>::max(), 0, last},
        {std::numeric_limits<int64_t>::max(), 14 * 3600, last},
        {std::numeric_limits<int64_t>::min(), 0, first},
        {std::numeric_limits<int64_t>::min(), -14 * 3600, first},
        {253402300799, 3600, last},
        {1767225600, std::numeric_limits<int64_t>::max(), {2026, 1, 1, 0, 0, 0}},  // a nonsense offset counts as 0
        {1767225600, std::numeric_limits<int64_t>::min(), {2026, 1, 1, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Same(CrashTimeAt(c.seconds, c.offset), c.want)) << c.seconds << " at " << c.offset;
}
