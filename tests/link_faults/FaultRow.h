#pragma once
// One row of a link fault table, run through the host program on the packed sample with the
// table's own start script (data/main_nopack.lua): the row's servers are named in the row's
// work folder, the host plays until the script closes the game (or the time limit kills it),
// and the row keeps what the scripts printed, the host's output and the module's log.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/TimedProcess.h"

namespace faultrow {

struct RowRun {
    gctest::ProcessRun host;
    std::string moduleLog;           // log/kvl.log of the row's work folder
    std::vector<std::string> seen;   // the script's "fault: " lines, without that lead
};

// The packed sample, made once per test under folder (which ends in "/").
std::string PackSample(const std::string& folder);

// rowLua: the body of fault_row.lua (for example "FaultRow = {battles = 1}").
RowRun RunRow(const std::string& packed, const std::string& rowFolder, uint16_t accountPort, uint16_t battlePort,
              const std::string& rowLua, int limitMs);

// What a run that neither crashed, hung nor leaked leaves: empty, or what went wrong.
std::string HealthProblems(const RowRun& run);

// One line for the row: what the scripts saw, for the test's output.
void PrintSeen(const std::string& row, const RowRun& run);

bool Saw(const RowRun& run, const std::string& line);

// What every row checks of its run: it stayed healthy, the scripts saw the lines of sees in that
// order and no line that starts with one of never, and the module logged each text of logged.
void ExpectRowSaw(const RowRun& run, const std::vector<std::string>& sees, const std::vector<std::string>& never,
                  const std::vector<std::string>& logged);

// Runs the jobs, at most atOnce at a time; each job keeps its own results.
void RunInParallel(const std::vector<std::function<void()>>& jobs, int atOnce);

}  // namespace faultrow
