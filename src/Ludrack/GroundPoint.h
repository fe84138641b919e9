#pragma once
// Putting a world point onto the ground for the unit motion and the navigation callback: the
// terrain's height there, then a downward physics ray for what stands on the terrain. The physics
// operator casts no rays yet, so every ray misses and the terrain height is what a point gets.
// Main thread only.
#include "core/types/MathTypes.h"

// Without a terrain the point is left alone (true). Otherwise z becomes the terrain height; false
// when the point must be visible and lies outside the main camera's view, or when the ray hits
// nothing.
bool PutPointOnGround(zeph::Vector3& point, bool requireVisible);

// The terrain's height at (x, y); 0 without a terrain or where it has no height.
float TerrainHeightAt(float x, float y);
