#pragma once
// The length of the frame being run, which the world's steps advance by: set by the main tick at
// the start of each frame. Main thread only.
#include <cstdint>

// Milliseconds since the previous frame; 0 on the first frame.
extern uint32_t g_uFrameTime;
