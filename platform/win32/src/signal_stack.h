#pragma once
// Room for the crash filter on the calling thread. A stack overflow leaves the thread's own
// stack no space to run a signal handler on, so every thread the layer starts, and the thread
// that installs the filter, gets an alternate signal stack of its own.

namespace win32layer::detail {

// Gives the calling thread its alternate stack, unless it already has one at least as large
// (a sanitizer's). Repeated calls do nothing. When the thread ends, what it had before is put
// back and the stack is freed.
void GiveThreadSignalStack();

}  // namespace win32layer::detail
