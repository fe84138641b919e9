#pragma once
// The crash report's clock. The C library's local time takes the time-zone lock (which the
// crashed code may hold) and may read the zone's file, so the report turns seconds into a date
// by plain arithmetic at an offset from UTC that was taken while the module started.
#include <cstdint>

#include "core/CrashEnv.h"

// The date and time `utcSeconds` after the start of 1970 (UTC), `offsetSeconds` east of UTC;
// times before year 1 or after year 9999 are held at those years' ends.
CrashTime CrashTimeAt(int64_t utcSeconds, int64_t offsetSeconds);
