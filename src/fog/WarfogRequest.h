#pragma once
// One vision request of a frame and the value through which the main thread and the fog worker
// hand requests and results to each other.
#include <atomic>
#include <cstdint>

// 24 bytes, in this field order; it never leaves the process.
struct WarfogRequest {
    int32_t kind;       // 0 circle reveal, 1 line-of-sight reveal; other kinds are skipped
    float x;            // ground position (the ground is the x-y plane)
    float y;
    float eyeHeight;    // terrain height at (x, y)
    float radius;       // reach in world units
    float tolerance;    // a cell this much or more above the eye is neither revealed nor seen through
};
static_assert(sizeof(WarfogRequest) == 24);

// The hand-off states. The request list and the output grid belong to the worker while the value
// is WARFOG_POSTED and to the main thread otherwise.
enum WarfogHandOffState : int32_t { WARFOG_POSTED = 0, WARFOG_RESULT_READY = 1, WARFOG_IDLE = 2 };

// Written with release and read with acquire order on both sides.
std::atomic<int32_t>& WarfogHandOff();
