#pragma once
// Figures of this process that a leak makes grow: the heap bytes in use (from the sanitizer's
// allocator when one runs, else from the C library's), the open descriptors and the threads.
#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes' allocator figure (their interface header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define GCTEST_SANITIZER_HEAP 1
#endif

namespace gctest {

#ifdef GCTEST_SANITIZER_HEAP
constexpr bool kExactHeapFigure = true;
#else
constexpr bool kExactHeapFigure = false;
#endif

inline size_t HeapBytesInUse()
{
#ifdef GCTEST_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

inline size_t EntriesIn(const char* folder)
{
    std::error_code ec;
    size_t count = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++count;
    return count;
}

inline size_t OpenDescriptors() { return EntriesIn("/proc/self/fd"); }
inline size_t ThreadsRunning() { return EntriesIn("/proc/self/task"); }

struct ProcessFigures {
    size_t heap = HeapBytesInUse();
    size_t descriptors = OpenDescriptors();
    size_t threads = ThreadsRunning();
};

}  // namespace gctest
