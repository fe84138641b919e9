#pragma once
// The lighting and render switches as they were asked, for tests: each call of a switch of the
// scene manager, the render system or the system appends one line "Name(a, b, ...)" with its
// arguments (truth values as 1 and 0, numbers as %g). Only the newest 256 lines are kept, since
// a light fade sets the directional light every frame. Main thread only.
#include <initializer_list>
#include <string>
#include <vector>

namespace zeph {

void RecordSwitchCall(const char* name, std::initializer_list<double> arguments);
std::vector<std::string> SwitchCalls();
void ClearSwitchCalls();

}  // namespace zeph
