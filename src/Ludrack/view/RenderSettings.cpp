/*
 * Defines the shared render settings, which start switched off or zero.
 */
#include "Ludrack/view/RenderSettings.h"

bool g_bVerticalSync = false;
int g_nFSAALevel = 0;
bool g_bDeviceResetPending = false;
double g_dGraphicsScore = 0.0;
float g_fGlowStrength = 0.0f;
