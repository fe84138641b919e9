#pragma once
// Waiting, in tests of threaded paths, for something another thread brings about.
#include <chrono>
#include <functional>

#include "windows.h"

namespace gctest {

// Polls done() about every millisecond; false when it has not come true within ten seconds.
inline bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(1);
    }
    return true;
}

}  // namespace gctest
