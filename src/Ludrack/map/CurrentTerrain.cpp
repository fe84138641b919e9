/*
 * Holds a counted reference to the terrain, from which queries take the height map anew each time;
 * setting the terrain also passes its map to physics.
 */
#include "Ludrack/map/CurrentTerrain.h"

#include "physics/MapPhysics.h"

namespace {
ref_ptr<zeph::CTerrain> s_pCurrentTerrain;
}  // namespace

zeph::CTerrain* GetCurrentTerrain() { return s_pCurrentTerrain.get(); }

void SetCurrentTerrain(zeph::CTerrain* terrain)
{
    s_pCurrentTerrain = terrain;
    // Emptying the slot passes null on, so physics is not left with the old terrain's map.
    SetPhysicsGround(terrain ? terrain->GetHeightMap() : nullptr);
}

zeph::CHeightMap* GetCurrentHeightMap()
{
    return s_pCurrentTerrain ? s_pCurrentTerrain->GetHeightMap() : nullptr;
}

bool CurrentTerrainReady() { return s_pCurrentTerrain && s_pCurrentTerrain->IsReady(); }

bool GetCurrentGroundHeight(float x, float y, float& height)
{
    const zeph::CHeightMap* map = GetCurrentHeightMap();
    if (!map) return false;
    height = map->GetHeight(x, y);
    return true;
}
