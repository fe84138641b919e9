#pragma once
// The terrain of the loaded map, the one the ground queries (picking, snapping, the debug grid)
// read. Empty until a map is loaded. Main thread only.
#include "zeph_terrain.h"

zeph::CTerrain* GetCurrentTerrain();
// Null empties the slot.
void SetCurrentTerrain(zeph::CTerrain* terrain);
// The current terrain's height map, or null.
zeph::CHeightMap* GetCurrentHeightMap();
// A terrain is loaded and its resources are ready.
bool CurrentTerrainReady();
// The height map's height at (x, y) into height; false (height untouched) without one.
bool GetCurrentGroundHeight(float x, float y, float& height);
