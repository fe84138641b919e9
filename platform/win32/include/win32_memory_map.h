#pragma once
// The process's own memory as the crash code sees it: the mapped regions (from the kernel's
// list of this process's mappings) and a byte reader that reports unreadable memory instead of
// faulting. Both work without the heap, so a crash handler may call them.
#include <cstddef>
#include <cstdint>

struct Win32MapRegion {
    uintptr_t start;
    uintptr_t end;  // one past the last byte
    bool readable;
    bool writable;
    bool executable;
    uint64_t fileOffset;
    char path[256];  // the mapped file, "[stack]"-style names, or "" for anonymous memory
};

// Fills at most `max` regions in address order; returns how many were filled, 0 when the list
// cannot be read.
int Win32ReadMemoryMap(Win32MapRegion* out, int max);
// Copies `size` bytes at `address`; false (and nothing promised in `out`) when any of them
// cannot be read.
bool Win32ReadMemory(uintptr_t address, void* out, size_t size);
