/*
 * Lets paths written with backslashes or in the wrong letter case work on a case-sensitive file
 * system. NativePath does the translation, and the checks and folder makers send their paths
 * through it before they touch the disk. The folder makers walk a path from the left, so a parent
 * exists before its child is made.
 */
#include "core/FileSystem.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "core/Log.h"

namespace {

// lstat does not follow links, so a link whose target is gone still counts as an existing name.
bool Exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals name without regard to ASCII case, or name itself.
std::string MatchInFolder(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return name;
    std::string found = name;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

std::string NativePath(const std::string& path)
{
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    // An exact match wins and saves reading the folders.
    if (slashed.empty() || Exists(slashed)) return slashed;

    std::string out;
    size_t pos = 0;
    if (slashed[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool missing = false;  // below a missing folder nothing can match
    // Resolves one name at a time against the part already corrected: with "data/map.txt" on disk,
    // "Data\MAP.txt" becomes "data/map.txt". Names without a match stay as given, so the result
    // can also serve to create a file.
    while (pos <= slashed.size()) {
        size_t end = slashed.find('/', pos);
        if (end == std::string::npos) end = slashed.size();
        std::string name = slashed.substr(pos, end - pos);
        if (!name.empty() && name != "." && name != ".." && !missing) {
            const std::string folder = out.empty() ? std::string() : out;
            if (!Exists(out + name)) {
                name = MatchInFolder(folder, name);
                missing = !Exists(out + name);
            }
        }
        out += name;
        if (end < slashed.size()) out += '/';
        pos = end + 1;
    }
    return out;
}

bool FileExists(const std::string& path)
{
    const std::string native = NativePath(path);
    struct stat info;
    if (::stat(native.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    // stat succeeds on a file that may not be read, so opening it is the real test.
    FILE* file = std::fopen(native.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool DirExists(const std::string& path)
{
    if (path.empty()) return false;
    struct stat info;
    return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

bool MakeOne(const std::string& folder, const std::string& whole)
{
    // The empty prefix comes from a leading "/", which needs no making.
    if (folder.empty() || DirExists(folder)) return true;
    if (::mkdir(NativePath(folder).c_str(), 0777) == 0) return true;
    LogPrintf(LOG_MAIN, LOG_ERR, "Create directory error: %s", whole.c_str());
    return false;
}

// Each prefix up to the next "/" (a backslash only when no "/" follows) is made in turn.
bool WalkDirs(const std::string& path, bool lastToo)
{
    size_t pos = 0;
    while (pos < path.size()) {
        size_t sep = path.find('/', pos);
        if (sep == std::string::npos) sep = path.find('\\', pos);
        if (sep == std::string::npos) break;
        if (!MakeOne(path.substr(0, sep), path)) return false;
        pos = sep + 1;
    }
    // For "a/b/c.txt" the loop makes "a" and "a/b"; the full path is made only when lastToo is
    // set.
    return !lastToo || MakeOne(path, path);
}

} // namespace

bool MakeDirs(const std::string& path) { return WalkDirs(path, true); }

bool MakeParentDirs(const std::string& path) { return WalkDirs(path, false); }
