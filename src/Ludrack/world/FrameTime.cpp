/*
 * Defines the shared frame length, which starts at zero milliseconds.
 */
#include "Ludrack/world/FrameTime.h"

uint32_t g_uFrameTime = 0;
