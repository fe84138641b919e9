#pragma once
// A level ground for tests of the world: the module's current terrain made flat at one height.
#include "Ludrack/map/CurrentTerrain.h"

namespace gctest {

// Heights hold everywhere (points off the map take the border's); the terrain node answers ray
// probes over [-1000, 1000] x [-1000, 1000].
inline void SetLevelGround(float height)
{
    ref_ptr<zeph::CHeightMap> map(new zeph::CHeightMap(20, 20, 100.0f, -1000.0f, -1000.0f));
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) map->SetCornerHeight(i, j, height);
    ref_ptr<zeph::CTerrain> terrain(new zeph::CTerrain(map.get()));
    SetCurrentTerrain(terrain.get());
}

}  // namespace gctest
