#pragma once
// The ground a fog grid lies over.
#include "zeph_terrain.h"

struct WarfogArea {
    float originX = 0.0f;
    float originY = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

// The terrain's height map, or a unit square at the origin when there is none.
inline WarfogArea AreaOfTerrain(const zeph::CTerrain* terrain)
{
    WarfogArea area;
    if (const zeph::CHeightMap* map = terrain ? terrain->GetHeightMap() : nullptr) {
        area.originX = map->GetOriginX();
        area.originY = map->GetOriginY();
        area.width = map->GetSpanX();
        area.height = map->GetSpanY();
    }
    return area;
}
