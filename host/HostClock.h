#pragma once
// The host's fixed-step clock for a headless run: the millisecond clock and the wall clock the
// Windows layer answers with start at fixed values and move on by one step before each frame,
// so that everything the module times (animations, timers, the lock-step clock, effects) goes
// the same way on every run and every machine, however fast the frames really come.
#include <cstdint>

// Installs the clock in the Windows layer; a step of 0 leaves the real clocks in place.
void InstallHostClock(int stepMs);
// Moves both clocks on by one step (nothing with the real clocks).
void AdvanceHostClock();
// Hands the layer its real clocks back.
void RemoveHostClock();
