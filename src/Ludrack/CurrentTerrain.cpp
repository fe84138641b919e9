/*
 * Keeps one counted reference to the current terrain, which holds it alive until another terrain
 * or null replaces it.
 */
#include "Ludrack/CurrentTerrain.h"

namespace {
ref_ptr<zeph::CTerrain> s_pCurrentTerrain;
}  // namespace

zeph::CTerrain* GetCurrentTerrain() { return s_pCurrentTerrain.get(); }

void SetCurrentTerrain(zeph::CTerrain* terrain) { s_pCurrentTerrain = terrain; }

zeph::CHeightMap* GetCurrentHeightMap()
{
    return s_pCurrentTerrain ? s_pCurrentTerrain->GetHeightMap() : nullptr;
}
