/*
 * Builds the test terrain and edits its heights and cell bits over inclusive ranges.
 */
#include "FogFixture.h"

namespace fogtest {

Terrain MakeTerrain()
{
    Terrain t;
    t.map = new zeph::CHeightMap(kCells, kCells, 1.0f, 0.0f, 0.0f);
    t.terrain = new zeph::CTerrain(t.map.get());
    return t;
}

void Raise(Terrain& t, int x0, int x1, int y0, int y1, float height)
{
    // Cells 2..3 have corners 2..4, hence the one step past x1 and y1.
    for (int x = x0; x <= x1 + 1; ++x)
        for (int y = y0; y <= y1 + 1; ++y) t.map->SetCornerHeight(x, y, height);
}

void Mark(Terrain& t, int x0, int x1, int y0, int y1, uint16_t bits)
{
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) t.map->SetCellData(x, y, bits);
}

}  // namespace fogtest
