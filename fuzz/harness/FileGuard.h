#pragma once
// The watch over the file system calls of an input's run (FileGuard.cpp replaces the C
// library's opening, creating, renaming and removing calls for the whole process).
#include <string>

namespace fuzz {

// The folder everything may be opened and changed in (absolute, ending in "/").
void SetGuardFolder(const std::string& folder);
// While on, a call that opens a file outside the folder (the system's read-only data aside) or
// changes anything outside it is a finding.
void SetGuardActive(bool on);

}  // namespace fuzz
