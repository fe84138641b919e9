#include "core/CrashClock.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kFirst = -62135596800;  // 0001-01-01 00:00:00
constexpr int64_t kLast = 253402300799;   // 9999-12-31 23:59:59
constexpr int64_t kOffsetLimit = 7 * kSecondsPerDay;

}  // namespace

CrashTime CrashTimeAt(int64_t utcSeconds, int64_t offsetSeconds)
{
    // Each clamped first, so that the sum cannot overflow.
    if (offsetSeconds < -kOffsetLimit || offsetSeconds > kOffsetLimit) offsetSeconds = 0;
    int64_t local = utcSeconds < kFirst ? kFirst : utcSeconds > kLast ? kLast : utcSeconds;
    local += offsetSeconds;
    local = local < kFirst ? kFirst : local > kLast ? kLast : local;

    int64_t days = local / kSecondsPerDay;
    int64_t second = local % kSecondsPerDay;
    if (second < 0) {
        second += kSecondsPerDay;
        --days;
    }
    // Days since 1970 to the civil date, counted in 400-year eras that start on 1 March, so
    // that the leap day ends each year.
    days += 719468;  // from 0000-03-01
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
            static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60), static_cast<int>(second % 60)};
}
