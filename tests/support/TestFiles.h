#pragma once
// Files and folders the tests set up: work folders of their own, files written with their
// folders, and named in-memory files served as streams.
#include <filesystem>
#include <map>
#include <string>

#include "types/Stream.h"

namespace gctest {

// An empty folder parent/<suite>_<test>/ for the running test, made afresh; the path ends in "/".
std::string FreshTestFolder(const std::string& parent);

// Writes text as the whole file, making its folders first.
void WriteFile(const std::filesystem::path& path, const std::string& text);

// Writes text to a file beside the folder (so outside it), named after the folder and name; the
// result is the file's name relative to the folder ("../<folder>_<name>"). folder ends in "/".
std::string WriteBesideFolder(const std::string& folder, const std::string& name, const std::string& text);

// A stream holding files[name], rewound; null when files has no such entry.
ref_ptr<FileMemStream> StreamOf(const std::map<std::string, std::string>& files, const char* name);

}  // namespace gctest
