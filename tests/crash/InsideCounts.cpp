/*
 * Replaces the C library's allocation and time-zone functions with wrappers that count a call and
 * pass it on. Open and Close set the shared flag the counters look at, so calls outside the window
 * go through uncounted. The window covers the whole process, whichever thread makes the call.
 * Under a sanitizer its hooks count the allocations instead of the wrappers.
 */
#include "InsideCounts.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <ctime>

namespace {

std::atomic<bool> g_open{false};
std::atomic<int> g_allocations{0};
std::atomic<int> g_timeZoneCalls{0};

void CountAllocation()
{
    // Runs inside malloc, so it must not allocate: that would lead back here without end.
    if (g_open.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}

void CountTimeZoneCall()
{
    if (g_open.load(std::memory_order_relaxed)) g_timeZoneCalls.fetch_add(1, std::memory_order_relaxed);
}

template <class Fn>
Fn Next(const char* name)
{
    // RTLD_NEXT skips this executable's own definition; a plain call by name would come back to
    // the wrapper.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void insidecounts::Open()
{
    // The counters are cleared before the flag goes up, so no counted call is wiped.
    g_allocations.store(0);
    g_timeZoneCalls.store(0);
    g_open.store(true);
}

insidecounts::Counts insidecounts::Close()
{
    g_open.store(false);
    return {g_allocations.load(), g_timeZoneCalls.load()};
}

// This executable's definitions come first for every library of the process (the module
// included), so the calls below are seen wherever they are made.
extern "C" {

struct tm* localtime_r(const time_t* when, struct tm* out) noexcept
{
    CountTimeZoneCall();
    static const auto next = Next<struct tm* (*)(const time_t*, struct tm*)>("localtime_r");
    return next(when, out);
}

struct tm* localtime(const time_t* when) noexcept
{
    CountTimeZoneCall();
    static const auto next = Next<struct tm* (*)(const time_t*)>("localtime");
    return next(when);
}

void tzset() noexcept
{
    CountTimeZoneCall();
    static const auto next = Next<void (*)()>("tzset");
    next();
}

}  // extern "C"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizer's allocator serves malloc and operator new alike and tells its hooks of each.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, size_t) { CountAllocation(); }
void OnFree(const volatile void*) {}
// Initialising this constant is what installs the hooks, as the program starts.
const int g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace

#else

// The C library's allocator under its own names; operator new reaches it through malloc.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) noexcept
{
    CountAllocation();
    // The __libc_ entry is linked directly, as dlsym may itself allocate and so re-enter malloc.
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept
{
    CountAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) noexcept
{
    CountAllocation();
    return __libc_realloc(block, size);
}

void free(void* block) noexcept { __libc_free(block); }

void* memalign(size_t alignment, size_t size) noexcept
{
    CountAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    CountAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept
{
    // A refused alignment is not counted. With 8-byte pointers, 24 passes the first test but not
    // the second (24 & 23 is 16).
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    CountAllocation();
    void* block = __libc_memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

}  // extern "C"

#endif
