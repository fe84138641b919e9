#pragma once
// How every part of the module reads its ini files.
#include "types/EngineString.h"
#include "types/Referenced.h"
#include "types/Stream.h"

// The whole content of the game file name (relative to "data/game/", such as "ini/system.ini"),
// or null when it is missing. Loose-files mode reads from disk; pack mode reads the lower-cased
// member of the pack "data/gamedata" and falls back to disk. "system.ini", the user's own
// settings, is always read from disk. An existing empty file gives an empty stream. A name that,
// below "data/game/", leaves the work folder (zeph::NameInsideFolder) is refused with a log line.
// When logged is given, it tells whether this call wrote a log line about the failure.
ref_ptr<FileMemStream> LoadIniFile(const String& name, bool* logged = nullptr);
