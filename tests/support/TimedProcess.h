#pragma once
// A program run as a child process with a time limit, its standard output and error taken
// together: a child that outlives the limit is killed, so a hang fails its test instead of
// holding the whole run.
#include <string>
#include <vector>

namespace gctest {

struct ProcessRun {
    bool started = false;
    bool timedOut = false;
    int exitStatus = -1;  // the exit status, when the child exited
    int signal = 0;       // the signal that ended it, when one did
    std::string output;
};

ProcessRun RunWithLimit(const std::string& program, const std::vector<std::string>& arguments, int limitMs);

}  // namespace gctest
