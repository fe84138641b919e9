// The file guard: the process's own definitions of the C library's calls that open, create,
// rename or remove files. Every library of the process (the module, the engine layer, libzip,
// the C++ library) reaches them before the C library's; each checks the name while a run is
// watched and then hands the call on unchanged.
#undef _FORTIFY_SOURCE
#include "FileGuard.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "FuzzHarness.h"

namespace fuzz {
namespace {

// Built on the first call, so that it can be used whatever order the process's static objects are
// constructed in. It holds an empty string until SetGuardFolder assigns it.
std::string& GuardFolder()
{
    static std::string folder;
    return folder;
}
// Atomic because every thread of the process passes through Watch, while the run's own thread
// switches it. It starts as false without a constructor, so calls made during the start of the
// process pass unwatched.
std::atomic<bool> g_bActive{false};
// The guard's own work (the current folder, the report) must not be watched again.
thread_local bool t_bInside = false;

// Read-only data of the system that libraries open on their own (character sets, locales,
// time zones, the resolver's settings for the loopback address).
constexpr const char* kSystemReads[] = {
    "/usr/lib/", "/usr/share/", "/lib/", "/lib64/", "/etc/ld.so.cache", "/etc/localtime", "/etc/gai.conf",
    "/etc/hosts", "/etc/host.conf", "/etc/nsswitch.conf", "/etc/resolv.conf", "/etc/services",
    "/etc/protocols", "/proc/", "/sys/", "/dev/urandom", "/dev/random", "/dev/null",
};

// A text shorter than the prefix does not match: "/lib" does not start with "/lib/".
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The absolute, lexically normalised name; relative names are taken from the folder of dirfd.
std::string Absolute(int dirfd, const char* name)
{
    // Works on the name alone, so a file that does not exist yet can be judged before it is
    // created.
    std::filesystem::path path(name);
    if (path.is_relative()) {
        std::error_code ec;
        std::filesystem::path base;
        if (dirfd == AT_FDCWD)
            base = std::filesystem::current_path(ec);
        else
            base = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(dirfd), ec);
        // If the base could not be read, it is empty and the path stays relative. It then matches
        // neither the absolute work folder nor a system prefix, and Watch reports it.
        path = base / path;
    }
    // Folding ".." is what makes the prefix tests hold: "/tmp/w/../x" becomes "/tmp/x", which no
    // longer starts with "/tmp/w/".
    return path.lexically_normal().string();
}

// Judges one name and either returns or ends the process through Finding. The wrappers call it
// before the real function, so a forbidden file is reported before it is created, cut or removed.
void Watch(int dirfd, const char* name, bool changes, const char* call)
{
    // A null name goes straight to the real call, which is left to deal with it.
    if (!g_bActive.load(std::memory_order_relaxed) || t_bInside || !name) return;
    t_bInside = true;
    const std::string path = Absolute(dirfd, name);
    const std::string& folder = GuardFolder();
    // The added slash lets the folder itself count as inside. With the folder "/tmp/w/", "/tmp/w"
    // is tested as "/tmp/w/" and matches, while "/tmp/w2" is tested as "/tmp/w2/" and does not.
    const bool inside = StartsWith(path + "/", folder.c_str());
    bool allowed = inside;
    if (!allowed && !changes)
        for (const char* prefix : kSystemReads) allowed = allowed || StartsWith(path, prefix);
    if (!allowed) {
        // Off before reporting, so that other threads do not add findings of their own. Finding
        // aborts, so t_bInside need not be reset on this path.
        g_bActive = false;
        Finding("file guard: %s(\"%s\") %s %s, outside the work folder %s", call, name,
                changes ? "changes" : "opens", path.c_str(), folder.c_str());
    }
    t_bInside = false;
}

// O_RDONLY is 0 on Linux and cannot be tested as a bit, so the writing flags are looked for
// instead. O_CREAT counts even on a read-only open, as it can make a file.
bool Changes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }
// "rb" is a read; "r+b", "w" and "a" are changes.
bool Changes(const char* mode) { return mode && std::strpbrk(mode, "wa+") != nullptr; }

// RTLD_NEXT finds the definition that comes after this one in the search order. Calling the
// function by its plain name would come back to the wrapper and recurse without end.
template <class F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t ModeArgument(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

// Watch reads the string without a lock, so it must be set while the guard is off.
void SetGuardFolder(const std::string& folder) { GuardFolder() = folder; }
void SetGuardActive(bool on) { g_bActive = on; }

}  // namespace fuzz

using fuzz::Changes;
using fuzz::Real;
using fuzz::Watch;

// Each is declared as the C library's headers declare it (__THROW where they have it).
extern "C" {

FILE* fopen(const char* name, const char* mode)
{
    // Looked up on the first call and kept; the initialisation of a local static is also sound
    // when several threads arrive together.
    static auto real = Real<FILE* (*)(const char*, const char*)>("fopen");
    Watch(AT_FDCWD, name, Changes(mode), "fopen");
    return real(name, mode);
}

FILE* fopen64(const char* name, const char* mode)
{
    static auto real = Real<FILE* (*)(const char*, const char*)>("fopen64");
    Watch(AT_FDCWD, name, Changes(mode), "fopen64");
    return real(name, mode);
}

// A null name asks to change the mode of the stream already open; Watch lets it through.
FILE* freopen(const char* name, const char* mode, FILE* stream)
{
    static auto real = Real<FILE* (*)(const char*, const char*, FILE*)>("freopen");
    Watch(AT_FDCWD, name, Changes(mode), "freopen");
    return real(name, mode, stream);
}

int open(const char* name, int flags, ...)
{
    static auto real = Real<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = fuzz::ModeArgument(flags, args);
    va_end(args);
    Watch(AT_FDCWD, name, Changes(flags), "open");
    // The mode is handed on even if the caller gave none; the real call ignores it when no file is
    // created.
    return real(name, flags, mode);
}

int open64(const char* name, int flags, ...)
{
    static auto real = Real<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = fuzz::ModeArgument(flags, args);
    va_end(args);
    Watch(AT_FDCWD, name, Changes(flags), "open64");
    return real(name, flags, mode);
}

// dirfd matters just for relative names, which Absolute resolves against the folder that
// descriptor refers to; an absolute name ignores it.
int openat(int dirfd, const char* name, int flags, ...)
{
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = fuzz::ModeArgument(flags, args);
    va_end(args);
    Watch(dirfd, name, Changes(flags), "openat");
    return real(dirfd, name, flags, mode);
}

int openat64(int dirfd, const char* name, int flags, ...)
{
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = fuzz::ModeArgument(flags, args);
    va_end(args);
    Watch(dirfd, name, Changes(flags), "openat64");
    return real(dirfd, name, flags, mode);
}

// The checked forms that fortified callers of open reach.
int __open_2(const char* name, int flags)
{
    static auto real = Real<int (*)(const char*, int)>("__open_2");
    // Reported under the name the caller's source uses. This form has no mode argument, since it
    // serves calls that create nothing.
    Watch(AT_FDCWD, name, Changes(flags), "open");
    return real(name, flags);
}

int __open64_2(const char* name, int flags)
{
    static auto real = Real<int (*)(const char*, int)>("__open64_2");
    Watch(AT_FDCWD, name, Changes(flags), "open64");
    return real(name, flags);
}

int __openat_2(int dirfd, const char* name, int flags)
{
    static auto real = Real<int (*)(int, const char*, int)>("__openat_2");
    Watch(dirfd, name, Changes(flags), "openat");
    return real(dirfd, name, flags);
}

int __openat64_2(int dirfd, const char* name, int flags)
{
    static auto real = Real<int (*)(int, const char*, int)>("__openat64_2");
    Watch(dirfd, name, Changes(flags), "openat64");
    return real(dirfd, name, flags);
}

// Creates the file or cuts an existing one to nothing, so it is a change whatever the mode.
int creat(const char* name, mode_t mode)
{
    static auto real = Real<int (*)(const char*, mode_t)>("creat");
    Watch(AT_FDCWD, name, true, "creat");
    return real(name, mode);
}

// Listing counts as a read, so folders below the system prefixes may be listed.
DIR* opendir(const char* name)
{
    static auto real = Real<DIR* (*)(const char*)>("opendir");
    Watch(AT_FDCWD, name, false, "opendir");
    return real(name);
}

// Whether the folder exists is not asked: outside the work folder even a call that would fail is a
// finding.
int mkdir(const char* name, mode_t mode) __THROW
{
    static auto real = Real<int (*)(const char*, mode_t)>("mkdir");
    Watch(AT_FDCWD, name, true, "mkdir");
    return real(name, mode);
}

int rmdir(const char* name) __THROW
{
    static auto real = Real<int (*)(const char*)>("rmdir");
    Watch(AT_FDCWD, name, true, "rmdir");
    return real(name);
}

int unlink(const char* name) __THROW
{
    static auto real = Real<int (*)(const char*)>("unlink");
    Watch(AT_FDCWD, name, true, "unlink");
    return real(name);
}

// A recursive removal may name entries relative to an open folder, hence the dirfd given to Watch.
int unlinkat(int dirfd, const char* name, int flags) __THROW
{
    static auto real = Real<int (*)(int, const char*, int)>("unlinkat");
    Watch(dirfd, name, true, "unlinkat");
    return real(dirfd, name, flags);
}

// Needs its own wrapper: the C library's remove does its work inside the library and does not come
// through the unlink and rmdir above.
int remove(const char* name) __THROW
{
    static auto real = Real<int (*)(const char*)>("remove");
    Watch(AT_FDCWD, name, true, "remove");
    return real(name);
}

// Both names are watched, because the old entry disappears and the new one may replace a file.
int rename(const char* from, const char* to) __THROW
{
    static auto real = Real<int (*)(const char*, const char*)>("rename");
    Watch(AT_FDCWD, from, true, "rename");
    Watch(AT_FDCWD, to, true, "rename");
    return real(from, to);
}

int truncate(const char* name, off_t length) __THROW
{
    static auto real = Real<int (*)(const char*, off_t)>("truncate");
    Watch(AT_FDCWD, name, true, "truncate");
    return real(name, length);
}

// The target is just text stored in the link, so the name being created is the one watched.
int symlink(const char* target, const char* name) __THROW
{
    static auto real = Real<int (*)(const char*, const char*)>("symlink");
    Watch(AT_FDCWD, name, true, "symlink");
    return real(target, name);
}

int link(const char* from, const char* to) __THROW
{
    static auto real = Real<int (*)(const char*, const char*)>("link");
    Watch(AT_FDCWD, to, true, "link");
    return real(from, to);
}

}  // extern "C"
