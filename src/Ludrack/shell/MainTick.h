#pragma once
// One frame of the whole module, called once per host frame. Main thread only.
#include <cstdint>

#include "Ludrack/world/FrameTime.h"  // the frame time it sets

extern uint32_t g_uPrevFrameStamp;
extern uint32_t g_uRateWindowStart;
extern int g_nFramesCounted;
extern int g_nFrameRate;
// Copied at the end of every completed frame; what the scripts read as the frame rate.
extern int g_nPublishedFrameRate;
extern uint32_t g_uRoleQueryStamp;
// Set and read by the scripts; 0 or below freezes the game, above 0 changes no speed.
extern float g_fTimeScale;
extern bool g_bDeviceResetPending;

bool EngineTick();
void MainTick();
// Back to the values of a fresh load (after shutdown, so that a new start begins clean).
void ResetFrameState();
