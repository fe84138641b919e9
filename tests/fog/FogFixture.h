#pragma once
// A small hand-made terrain for the fog tests: 16 x 16 cells of 1 world unit from the origin, so
// that a fog grid of 16 x 16 cells lines up with the height map's cells.
#include "types/Referenced.h"
#include "zeph_terrain.h"

namespace fogtest {

constexpr int kCells = 16;

struct Terrain {
    ref_ptr<zeph::CHeightMap> map;
    ref_ptr<zeph::CTerrain> terrain;
};

Terrain MakeTerrain();
// Raises every corner of the cells x0..x1 by y0..y1 (inclusive) to the height.
void Raise(Terrain& t, int x0, int x1, int y0, int y1, float height);
void Mark(Terrain& t, int x0, int x1, int y0, int y1, uint16_t bits);

}  // namespace fogtest
