#pragma once
// Folder and file queries. Backslashes in paths are separators, and a path component that does
// not exist as written may be reached through an entry whose name differs only in case, since
// the game data comes from a case-insensitive system.
#include <string>

// The path as this system opens it: separators made "/", each missing component replaced by a
// case-insensitive match when one exists. Components without any match stay as given.
std::string NativePath(const std::string& path);

bool FileExists(const std::string& path);  // a regular file that opens for reading
bool DirExists(const std::string& path);
// Creates every missing folder along path, the last component included; logs
// "Create directory error: %s" and returns false when one cannot be made.
bool MakeDirs(const std::string& path);
// The same walk, but the text after the last separator is a file name and is not created.
bool MakeParentDirs(const std::string& path);
