// "name.dll" to a shared library through dlopen. Handles are checked against what was loaded,
// so a stale or foreign handle is refused instead of reaching dlsym or dlclose.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win32_module.h"

namespace {

// Guards g_loaded only, and is not held across dlopen or dlclose: those run a library's
// constructors and destructors, which may call LoadLibraryA or FreeLibrary again.
std::mutex g_lock;
std::map<void*, int> g_loaded;  // dlopen handle -> LoadLibraryA calls not yet freed

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string exe(path, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// The layer's own folder stands where the system folder is searched: the layer's libraries
// (the dump library) sit beside it.
std::string LayerFolder()
{
    // Asks for the file that holds LoadLibraryA itself, whichever library or program it was linked
    // into.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LoadLibraryA), &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Only text is folded, so tail must be given in lower case.
bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char a = text[text.size() - tail.size() + i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != tail[i])
            return false;
    }
    return true;
}

// Lists what to try, in order. "Foo.dll" gives libFoo.so and libfoo.so in the executable's folder,
// then both in the layer's folder, then both as bare names. A name with a folder, or one already
// naming a .so, is tried alone, with backslashes turned to slashes.
std::vector<std::string> Candidates(const std::string& name)
{
    std::string n = name;
    for (char& c : n)
        if (c == '\\')
            c = '/';
    if (n.find('/') != std::string::npos)
        return {n};
    if (EndsWithNoCase(n, ".so") || n.find(".so.") != std::string::npos)
        return {n};
    std::string base = EndsWithNoCase(n, ".dll") ? n.substr(0, n.size() - 4) : n;
    std::string lower = base;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    std::vector<std::string> names{"lib" + base + ".so"};
    if (lower != base)
        names.push_back("lib" + lower + ".so");
    std::vector<std::string> out;
    for (const std::string& folder : {ExecutableFolder(), LayerFolder()})
        if (!folder.empty())
            for (const std::string& file : names)
                out.push_back(folder + "/" + file);
    for (const std::string& file : names)
        out.push_back(file);  // the library search path
    return out;
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    for (const std::string& candidate : Candidates(fileName)) {
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            continue;
        std::lock_guard<std::mutex> guard(g_lock);
        // dlopen hands back the same handle for a library already loaded and counts the opens
        // itself; this count follows it, one per successful call.
        ++g_loaded[handle];
        return reinterpret_cast<HMODULE>(handle);
    }
    return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName)
{
    if (!procName || IS_INTRESOURCE(procName))
        return nullptr;  // no export ordinals here
    void* handle = reinterpret_cast<void*>(module);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // A handle whose last load was freed is no longer listed, so it gives null here.
        if (!g_loaded.count(handle))
            return nullptr;
    }
    return reinterpret_cast<FARPROC>(dlsym(handle, procName));
}

BOOL WINAPI FreeLibrary(HMODULE module)
{
    void* handle = reinterpret_cast<void*>(module);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_loaded.find(handle);
        if (it == g_loaded.end())
            return FALSE;
        // Each free matches one load and one dlclose. At zero the entry goes, so a further free
        // returns FALSE without touching the handle.
        if (--it->second == 0)
            g_loaded.erase(it);
    }
    return dlclose(handle) == 0 ? TRUE : FALSE;
}
