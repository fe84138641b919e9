#pragma once
// This test executable's replacements of the global operator new and delete: new blocks come
// zero-filled (so no block shows bytes of an earlier owner), and every block handed to delete is
// shown to the observer, when one is set, before it goes back. Any thread.
#include <cstddef>

using FreedBlockObserver = void (*)(const void* block, size_t bytes);

// One observer at a time; null stops the observing. It must not allocate. It runs inside the
// replaced delete, whose frame a backtrace names (_ZdlPv, _ZdlPvm, _ZdaPv, _ZdaPvm).
void SetFreedBlockObserver(FreedBlockObserver observer);
