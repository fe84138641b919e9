#pragma once
// The frame timing the main tick keeps and the world and the scripts read: the length of the
// frame being run, which the world's steps advance by, the published frame rate and the time
// scale. Main thread only.
#include <cstdint>

// Milliseconds since the previous frame; 0 on the first frame.
extern uint32_t g_uFrameTime;
// Copied at the end of every completed frame; what the scripts read as the frame rate.
extern int g_nPublishedFrameRate;
// Set and read by the scripts; 0 or below freezes the game, above 0 changes no speed.
extern float g_fTimeScale;
