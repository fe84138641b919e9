#include "FreedBlocks.h"

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <cstring>
#include <new>

namespace {

std::atomic<FreedBlockObserver> s_observer{nullptr};
// Set while a replaced delete runs: the standard library's sized delete hands the block on to
// the unsized one, which must not show it a second time.
thread_local bool t_inDelete = false;

class DeleteScope {
public:
    DeleteScope() : m_outer(!t_inDelete) { t_inDelete = true; }
    ~DeleteScope()
    {
        if (m_outer) t_inDelete = false;
    }
    bool Outer() const { return m_outer; }

private:
    bool m_outer;
};

// The definition these replacements stand in front of (the standard library's or a sanitizer's).
template <class F>
F Next(std::atomic<F>& slot, const char* symbol)
{
    F next = slot.load(std::memory_order_relaxed);
    if (!next) {
        next = reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
        slot.store(next, std::memory_order_relaxed);
    }
    return next;
}

// The whole usable block, so that no byte of it shows an earlier owner's data when it is freed
// (an unsized delete is scanned over its usable size). A block of no bytes has nothing to fill.
void* ZeroFilled(void* block, std::size_t size)
{
    if (block && size > 0) std::memset(block, 0, malloc_usable_size(block));
    return block;
}

void Show(const DeleteScope& scope, const void* block, size_t bytes)
{
    if (!scope.Outer()) return;
    if (FreedBlockObserver observer = s_observer.load(std::memory_order_acquire); observer && block)
        observer(block, bytes ? bytes : malloc_usable_size(const_cast<void*>(block)));
}

}  // namespace

void SetFreedBlockObserver(FreedBlockObserver observer) { s_observer.store(observer, std::memory_order_release); }

void* operator new(std::size_t size)
{
    static std::atomic<void* (*)(std::size_t)> next{nullptr};
    return ZeroFilled(Next(next, "_Znwm")(size), size);
}
void* operator new[](std::size_t size)
{
    static std::atomic<void* (*)(std::size_t)> next{nullptr};
    return ZeroFilled(Next(next, "_Znam")(size), size);
}
void operator delete(void* p) noexcept
{
    static std::atomic<void (*)(void*)> next{nullptr};
    const DeleteScope scope;
    Show(scope, p, 0);
    Next(next, "_ZdlPv")(p);
}
void operator delete(void* p, std::size_t size) noexcept
{
    static std::atomic<void (*)(void*, std::size_t)> next{nullptr};
    const DeleteScope scope;
    Show(scope, p, size);
    Next(next, "_ZdlPvm")(p, size);
}
void operator delete[](void* p) noexcept
{
    static std::atomic<void (*)(void*)> next{nullptr};
    const DeleteScope scope;
    Show(scope, p, 0);
    Next(next, "_ZdaPv")(p);
}
void operator delete[](void* p, std::size_t size) noexcept
{
    static std::atomic<void (*)(void*, std::size_t)> next{nullptr};
    const DeleteScope scope;
    Show(scope, p, size);
    Next(next, "_ZdaPvm")(p, size);
}
