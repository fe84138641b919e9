#pragma once
// The render settings the scripts set and read, and the shell applies when it resets the device.
// Main thread only.

extern bool g_bVerticalSync;
// The anti-aliasing level the scripts set; the device reset does not pass it on.
extern int g_nFSAALevel;
// Asked by the scripts; the main tick resets the device at the end of the frame.
extern bool g_bDeviceResetPending;
extern double g_dGraphicsScore;
extern float g_fGlowStrength;
