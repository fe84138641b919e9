/*
 * Runs one fault row as a separate host process in its own copy of the packed sample, then judges
 * what the process left behind. PackSample makes the shared copy once, and each RunRow clones it,
 * so rows running in parallel write their ports and logs to different folders. RunRow only gathers
 * evidence; ExpectRowSaw turns that into test failures, taking the health of the process from
 * HealthProblems first. RunInParallel is independent of the rows and only spreads jobs over
 * threads.
 */
#include "FaultRow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/LoopbackSockets.h"
#include "support/TestFiles.h"

namespace faultrow {

namespace fs = std::filesystem;

std::string PackSample(const std::string& folder)
{
    const std::string packed = folder + "packed";
    const std::string command = "bash '" GC_SOURCE_DIR "/scripts/pack-sample' '" + packed + "' >/dev/null 2>&1";
    // An empty path means the script failed; its output is discarded, so the caller learns nothing
    // more.
    return std::system(command.c_str()) == 0 ? packed : std::string();
}

RowRun RunRow(const std::string& packed, const std::string& rowFolder, uint16_t accountPort, uint16_t battlePort,
              const std::string& rowLua, int limitMs)
{
    RowRun run;
    std::error_code ec;
    fs::remove_all(rowFolder, ec);
    fs::copy(packed, rowFolder, fs::copy_options::recursive, ec);
    // Only the copy's result is tested, since it overwrites what remove_all left in ec. The early
    // return leaves seen empty, so HealthProblems reports the row and this message is printed with
    // it.
    if (ec) {
        run.host.output = "cannot copy the packed sample: " + ec.message();
        return run;
    }
    fs::copy_file(GC_SOURCE_DIR "/tests/link_faults/data/main_nopack.lua", rowFolder + "/main_nopack.lua",
                  fs::copy_options::overwrite_existing, ec);
    gctest::WriteFile(rowFolder + "/fault_row.lua", rowLua + "\n");
    gctest::WriteFile(rowFolder + "/data/game/ini/server.ini",
                      "[Sample]\r\nAddress=127.0.0.1\r\nLocalPort=" + std::to_string(accountPort) + "\r\n");
    gctest::WriteFile(rowFolder + "/QlobData/Config/Client.xml",
                      "<QlobClient>\n  <Role id=\"10001\" name=\"SampleHero\"/>\n  <BattleServer address=\"127.0.0.1\" port=\"" +
                          std::to_string(battlePort) + "\"/>\n</QlobClient>\n");
    // The real clocks: the login's waits and pauses are the module's own.
    run.host = gctest::RunWithLimit(GC_BINARY_DIR "/host/ludrack_host", {"--work", rowFolder, "--frames", "100000"}, limitMs);
    std::istringstream lines(run.host.output);
    // The lead is seven characters, so "fault: end" is kept as "end".
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("fault: ", 0) == 0) run.seen.push_back(line.substr(7));
    std::ifstream log(rowFolder + "/log/kvl.log", std::ios::binary);
    std::ostringstream text;
    text << log.rdbuf();
    run.moduleLog = text.str();
    return run;
}

std::string HealthProblems(const RowRun& run)
{
    std::string problems;
    if (!run.host.started) problems += "the host did not start; ";
    if (run.host.timedOut) problems += "the host hung (killed at its limit); ";
    if (run.host.signal != 0) problems += "the host ended by signal " + std::to_string(run.host.signal) + "; ";
    // The exit status counts only when the host ended by itself, so a kill is not reported twice.
    if (!run.host.timedOut && run.host.signal == 0 && run.host.exitStatus != 0)
        problems += "host exit status " + std::to_string(run.host.exitStatus) + "; ";
    // A leak report matches both "Sanitizer" and "LeakSanitizer" and so adds two entries.
    for (const char* report : {"Sanitizer", "runtime error", "LeakSanitizer"})
        if (run.host.output.find(report) != std::string::npos) problems += std::string("a ") + report + " report; ";
    if (run.host.output.find("frames, module shut down") == std::string::npos) problems += "no shutdown; ";
    if (!Saw(run, "end")) problems += "the script did not end the run; ";
    return problems;
}

void PrintSeen(const std::string& row, const RowRun& run)
{
    std::string line = "row " + row + ":";
    for (const std::string& s : run.seen) line += (&s == &run.seen.front() ? " " : " | ") + s;
    std::printf("%s\n", line.c_str());
}

void ExpectRowSaw(const RowRun& run, const std::vector<std::string>& sees, const std::vector<std::string>& never,
                  const std::vector<std::string>& logged)
{
    EXPECT_EQ(HealthProblems(run), "") << run.host.output;
    // The expected lines must appear as a subsequence; other lines may stand between them. After a
    // miss, from lies past the end, so the remaining expected lines fail too.
    size_t from = 0;
    for (const std::string& line : sees) {
        size_t at = from;
        while (at < run.seen.size() && run.seen[at] != line) ++at;
        EXPECT_LT(at, run.seen.size()) << "the scripts did not see (in order): " << line << "\n" << run.host.output;
        from = at + 1;
    }
    // A prefix is enough here: "battle 1 start" also rules out "battle 1 start 0".
    for (const std::string& line : never)
        for (const std::string& seen : run.seen) EXPECT_EQ(seen.rfind(line, 0), std::string::npos) << seen;
    // An empty text is found in any log, even an empty one, so it demands nothing.
    for (const std::string& text : logged)
        EXPECT_NE(run.moduleLog.find(text), std::string::npos) << "not logged: " << text << "\n" << run.moduleLog;
}

bool Saw(const RowRun& run, const std::string& line)
{
    for (const std::string& s : run.seen)
        if (s == line) return true;
    return false;
}

void RunInParallel(const std::vector<std::function<void()>>& jobs, int atOnce)
{
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < atOnce; ++w)
        workers.emplace_back([&] {
            // The atomic increment gives each index to one worker. With 3 jobs and 8 workers, five
            // draw an index of 3 or more and leave at once.
            for (size_t j = next++; j < jobs.size(); j = next++) jobs[j]();
        });
    // The workers hold references to jobs and next, so they must all finish before this returns.
    for (std::thread& t : workers) t.join();
}

}  // namespace faultrow
