// The process's mappings from /proc/self/maps, parsed in place from a fixed buffer.
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "win32_memory_map.h"

namespace {

bool ParseHex(const char*& p, const char* end, uint64_t& value)
{
    value = 0;
    const char* begin = p;
    for (; p < end; ++p) {
        char c = *p;
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) break;
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    return p != begin;
}

void SkipField(const char*& p, const char* end)
{
    while (p < end && *p != ' ') ++p;
    while (p < end && *p == ' ') ++p;
}

// One line: "start-end perms offset dev inode   path".
bool ParseLine(const char* p, const char* end, Win32MapRegion& region)
{
    uint64_t start = 0, stop = 0, offset = 0;
    if (!ParseHex(p, end, start) || p >= end || *p++ != '-' || !ParseHex(p, end, stop)) return false;
    while (p < end && *p == ' ') ++p;
    if (end - p < 4) return false;
    region.start = static_cast<uintptr_t>(start);
    region.end = static_cast<uintptr_t>(stop);
    region.readable = p[0] == 'r';
    region.writable = p[1] == 'w';
    region.executable = p[2] == 'x';
    SkipField(p, end);
    ParseHex(p, end, offset);
    region.fileOffset = offset;
    SkipField(p, end);  // offset
    SkipField(p, end);  // device
    SkipField(p, end);  // inode
    size_t length = static_cast<size_t>(end - p);
    if (length >= sizeof region.path) length = sizeof region.path - 1;
    std::memcpy(region.path, p, length);
    region.path[length] = '\0';
    return true;
}

}  // namespace

int Win32ReadMemoryMap(Win32MapRegion* out, int max)
{
    if (!out || max <= 0) return 0;
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // Lines are read through a window; a line never exceeds the window since paths are capped
    // by the kernel at PATH_MAX.
    char window[8192];
    size_t held = 0;
    int count = 0;
    bool done = false;
    while (!done && count < max) {
        ssize_t n = read(fd, window + held, sizeof window - held);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) done = true;
        else held += static_cast<size_t>(n);
        size_t used = 0;
        while (count < max) {
            const char* line = window + used;
            const char* newline = static_cast<const char*>(std::memchr(line, '\n', held - used));
            if (!newline) {
                if (!done || used == held) break;
                newline = window + held;  // last line without its line end
            }
            if (ParseLine(line, newline, out[count])) ++count;
            used = static_cast<size_t>(newline - window) + (newline < window + held ? 1 : 0);
            if (used >= held) break;
        }
        if (used == 0 && held == sizeof window) used = held;  // an overlong line is dropped
        std::memmove(window, window + used, held - used);
        held -= used;
    }
    close(fd);
    return count;
}

bool Win32ReadMemory(uintptr_t address, void* out, size_t size)
{
    if (size == 0) return true;
    // The kernel copies for us and answers EFAULT for an unmapped or unreadable page.
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}
