#pragma once
// This test executable's replacements of the global operator new and delete: new blocks come
// zero-filled (so no block shows bytes of an earlier owner), and every block handed to delete is
// shown to the observer, when one is set, before it goes back. Any thread.
#include <cstddef>

using FreedBlockObserver = void (*)(const void* block, size_t bytes);

// One observer at a time; null stops the observing. It must not allocate.
void SetFreedBlockObserver(FreedBlockObserver observer);
