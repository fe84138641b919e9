#include "HostClock.h"

#include <atomic>

#include "windows.h"

namespace {

// Away from 0, which the module reads as "not started" in some of its times.
constexpr uint32_t kMonotonicStartMs = 1000000u;
// 2024-01-01 00:00:00 UTC.
constexpr int64_t kWallStartMs = 1704067200000;

// Read by the module's threads (the battle link times its ping replies) while the host steps it.
std::atomic<uint32_t> s_nElapsedMs{0};
int s_nStepMs = 0;

}  // namespace

void InstallHostClock(int stepMs)
{
    s_nStepMs = stepMs > 0 ? stepMs : 0;
    s_nElapsedMs = 0;
    if (s_nStepMs == 0) return;
    Win32SetTestClock([] { return static_cast<DWORD>(kMonotonicStartMs + s_nElapsedMs.load()); });
    Win32SetTestWallClock([] { return kWallStartMs + static_cast<int64_t>(s_nElapsedMs.load()); });
}

void AdvanceHostClock()
{
    if (s_nStepMs > 0) s_nElapsedMs += static_cast<uint32_t>(s_nStepMs);
}

void RemoveHostClock()
{
    if (s_nStepMs == 0) return;
    Win32ClearTestClock();
    Win32ClearTestWallClock();
    s_nStepMs = 0;
}
