#pragma once
// The one check for file names that come from outside: data files, network messages and scripts.
// Every such name passes it before it reaches the file system, and what it gives back is the
// name that is opened.
#include <string>

namespace zeph {

// Whether the name stays inside the folder once normalised: "\" is a separator like "/", empty
// and "." parts are dropped and ".." takes back the part before it, without asking the file
// system. A relative name is taken from the folder; an absolute one ("/…", a drive "C:…", a
// network name "\\server\…") must lie below the folder itself (a relative folder is taken from
// the current folder). True, with the normalised name relative to the folder ("/"-separated, no
// trailing separator) in relative, when it names something below the folder. False for an empty
// name, the folder itself, a name that climbs above the folder or lies elsewhere, and a name
// holding a zero byte (the file system would read a different name).
bool NameInsideFolder(const std::string& folder, const std::string& name, std::string& relative);

// NameInsideFolder with the work folder the engine was started on.
bool NameInsideWorkFolder(const std::string& name, std::string& relative);

}  // namespace zeph
