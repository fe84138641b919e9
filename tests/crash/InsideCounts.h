#pragma once
// Counts what this process does while a window is open: heap allocations (malloc and its kin,
// operator new) and calls into the time-zone code (localtime_r, localtime, tzset). A crash
// filter opens the window at its entry and closes it on the way out: inside a signal handler
// both may deadlock on a lock the crashed code holds.

namespace insidecounts {

struct Counts {
    int allocations;
    int timeZoneCalls;
};

void Open();
Counts Close();

}  // namespace insidecounts
