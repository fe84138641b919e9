/*
 * Holds the timing globals; at 1 the game starts unfrozen.
 */
#include "core/FrameTime.h"

uint32_t g_uFrameTime = 0;
int g_nPublishedFrameRate = 0;
float g_fTimeScale = 1.0f;
