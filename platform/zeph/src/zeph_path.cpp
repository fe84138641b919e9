#include "zeph_path.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "zeph_system.h"

namespace zeph {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A path as its root ("" for a relative one, "/" for an absolute one, "//" for a network name,
// "C:" or "C:/" for a drive) and its parts after normalisation.
struct SplitPath {
    std::string root;
    std::vector<std::string> parts;
    bool climbs = false;  // a relative path whose ".." found no part to take back
};

SplitPath Split(const std::string& path)
{
    SplitPath split;
    size_t at = 0;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        split.root = path.substr(0, 2);
        at = 2;
        if (at < path.size() && IsSeparator(path[at])) split.root += '/';
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        split.root = "//";
    } else if (!path.empty() && IsSeparator(path[0])) {
        split.root = "/";
    }
    while (at <= path.size()) {
        size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!split.parts.empty())
                split.parts.pop_back();
            else if (split.root.empty())
                split.climbs = true;  // above the root of an absolute path is the root itself
        } else if (!part.empty() && part != ".") {
            split.parts.push_back(part);
        }
        at = end + 1;
    }
    return split;
}

std::string Join(const std::vector<std::string>& parts, size_t from)
{
    std::string joined;
    for (size_t i = from; i < parts.size(); ++i) {
        if (!joined.empty()) joined += '/';
        joined += parts[i];
    }
    return joined;
}

}  // namespace

bool NameInsideFolder(const std::string& folder, const std::string& name, std::string& relative)
{
    relative.clear();
    if (name.find('\0') != std::string::npos) return false;
    const SplitPath n = Split(name);
    if (n.root.empty()) {
        if (n.climbs || n.parts.empty()) return false;
        relative = Join(n.parts, 0);
        return true;
    }
    std::string base = folder;
    if (Split(base).root.empty()) {
        std::error_code ec;
        base = std::filesystem::current_path(ec).string() + "/" + base;
        if (ec) return false;
    }
    const SplitPath f = Split(base);
    if (n.root != f.root || n.parts.size() <= f.parts.size()) return false;
    for (size_t i = 0; i < f.parts.size(); ++i)
        if (n.parts[i] != f.parts[i]) return false;
    relative = Join(n.parts, f.parts.size());
    return true;
}

bool NameInsideWorkFolder(const std::string& name, std::string& relative)
{
    return NameInsideFolder(g_system ? g_system->GetWorkFolder().c_str() : "", name, relative);
}

}  // namespace zeph
