#pragma once
// The terrain of the loaded map, the one the ground queries (picking, snapping, the debug grid)
// read. Empty until a map is loaded. Main thread only.
#include "zeph_terrain.h"

zeph::CTerrain* GetCurrentTerrain();
// Null empties the slot.
void SetCurrentTerrain(zeph::CTerrain* terrain);
// The current terrain's height map, or null.
zeph::CHeightMap* GetCurrentHeightMap();
