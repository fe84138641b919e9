/*
 * Keeps the last 256 recorded calls as text, oldest first, in one shared queue that
 * RecordSwitchCall fills, SwitchCalls copies out and ClearSwitchCalls empties.
 */
#include "zeph_switch_record.h"

#include <cstdio>
#include <deque>

namespace zeph {

namespace {

constexpr size_t kKept = 256;

std::deque<std::string>& Calls()
{
    static std::deque<std::string> calls;
    return calls;
}

}  // namespace

void RecordSwitchCall(const char* name, std::initializer_list<double> arguments)
{
    std::string line = name;
    line += '(';
    bool first = true;
    for (double value : arguments) {
        char number[32];
        // %g drops trailing zeros, so freeTick with 1.0 is kept as "freeTick(1)".
        std::snprintf(number, sizeof number, "%g", value);
        if (!first) line += ", ";
        line += number;
        first = false;
    }
    line += ')';
    std::deque<std::string>& calls = Calls();
    calls.push_back(std::move(line));
    // One line came in, so dropping one restores the bound.
    if (calls.size() > kKept) calls.pop_front();
}

std::vector<std::string> SwitchCalls() { return {Calls().begin(), Calls().end()}; }

void ClearSwitchCalls() { Calls().clear(); }

}  // namespace zeph
