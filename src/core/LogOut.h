#pragma once
// The output settings of one log module, and the log's calls beyond the public header.
#include <cstdint>

#include "core/Log.h"
#include "types/Referenced.h"

namespace zeph {

class CLogOut : public CReferenced {
public:
    enum { TARGET_FILE = 2, TARGET_LOGSERVER = 4 };

    // Stores level as the threshold; each piece of the comma list ("FILE", "LOGSERVER", any
    // case, blanks trimmed) adds its bit on levels 0 to level. Bits are never cleared.
    void Configure(const char* targets, int level);

    // The target bits of a level id; 0 for ids outside the level table.
    int Flags(int level) const { return (level >= 0 && level < LOG_LEVEL_COUNT) ? flags[level] : 0; }
    int Threshold() const { return threshold; }

private:
    int32_t flags[LOG_LEVEL_COUNT] = {};
    int32_t threshold = 0;
};

}  // namespace zeph

// Builds one line and writes it to the targets that out names for its level.
void LogWriteLine(const zeph::CLogOut& out, int module, int level, const char* text);
// The sink LogInit installs: hands the line to its module's settings, if the module has any.
void LogSink(int module, int level, const char* text);

// The UDP port of the log server on the loopback address; takes effect at the next LogInit.
void LogSetServerPort(uint16_t port);
// The settings of a module, or null before LogConfigure (or for an id outside the table).
ref_ptr<zeph::CLogOut> LogGetOutput(int module);
// What unloading the module does to the log: the sink is removed, the file closed, the
// sender closed and the module settings released. LogInit may follow again.
void LogShutdown();
