#pragma once
// One frame of the whole module, called once per host frame. Main thread only.
#include <cstdint>

#include "Ludrack/view/RenderSettings.h"  // the device reset it runs
#include "core/FrameTime.h"  // the frame timing it sets

extern uint32_t g_uPrevFrameStamp;
extern uint32_t g_uRateWindowStart;
extern int g_nFramesCounted;
extern int g_nFrameRate;
extern uint32_t g_uRoleQueryStamp;

bool EngineTick();
void MainTick();
// Back to the values of a fresh load (after shutdown, so that a new start begins clean).
void ResetFrameState();
