#include "signal_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

namespace {

// The report's fixed buffers are static; this holds its frames, the formatter's and the
// kernel's signal frame, with a sanitizer's redzones on top.
constexpr size_t kStackSize = 128 * 1024;

// Mapped with an inaccessible page below it, so that a handler that outgrows it faults
// instead of writing over whatever lies beneath.
class ThreadSignalStack {
public:
    ThreadSignalStack() = default;
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

    void Install()
    {
        if (m_memory) return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0) return;
        if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= kStackSize) return;
        long page = sysconf(_SC_PAGESIZE);
        const size_t guard = page > 0 ? static_cast<size_t>(page) : 4096;
        void* memory = mmap(nullptr, guard + kStackSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED) return;
        if (mprotect(memory, guard, PROT_NONE) != 0) {
            munmap(memory, guard + kStackSize);
            return;
        }
        stack_t alternate{};
        alternate.ss_sp = static_cast<char*>(memory) + guard;
        alternate.ss_size = kStackSize;
        if (sigaltstack(&alternate, nullptr) != 0) {
            munmap(memory, guard + kStackSize);
            return;
        }
        m_memory = memory;
        m_length = guard + kStackSize;
        m_stack = alternate.ss_sp;
        m_previous = current;
    }

    // A sanitizer frees its own stack when its thread ends, so it gets it back first.
    ~ThreadSignalStack()
    {
        if (!m_memory) return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0 || current.ss_sp != m_stack || (current.ss_flags & SS_ONSTACK))
            return;  // someone else's now, or in use: left mapped
        if (sigaltstack(&m_previous, nullptr) != 0) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(m_memory, m_length);
    }

private:
    void* m_memory = nullptr;
    size_t m_length = 0;
    void* m_stack = nullptr;
    stack_t m_previous{};
};

thread_local ThreadSignalStack t_signalStack;

}  // namespace

void win32layer::detail::GiveThreadSignalStack() { t_signalStack.Install(); }
