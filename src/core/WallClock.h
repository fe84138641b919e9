#pragma once
// The wall clock the module reads: milliseconds since 1970 (UTC) from the Windows layer, so that
// a host that drives the layer's clocks drives the log's stamps and the script timers with them.
#include <cstdint>

int64_t WallClockMs();
