#include "physics/MapPhysics.h"

#include <vector>

#include "core/Log.h"
#include "physics/GamePhyX.h"
#include "zeph_terrain.h"

namespace {

// The terrain belongs to the layer instance that made it; a layer made again after shutdown
// knows nothing of it.
zeph::CGamePhyX* s_pLayer = nullptr;
zeph::HPHYXTERRAIN s_hTerrain = nullptr;

}  // namespace

void SetPhysicsGround(const zeph::CHeightMap* map)
{
    zeph::CGamePhyX* layer = zeph::PeekGamePhyX();
    if (s_hTerrain && layer && layer == s_pLayer) layer->RemoveTerrain(s_hTerrain);
    s_hTerrain = nullptr;
    s_pLayer = nullptr;
    if (!map) return;

    layer = zeph::GetGamePhyX();
    const int cellsX = map->GetCellCountX();
    const int cellsY = map->GetCellCountY();
    const float cell = map->GetCellSize();
    if (!layer->SetTerrainParams(0, cellsX, cellsY, cell)) {
        LogPrintf(LOG_PHYX, LOG_ERR, "Map ground refused: %d x %d cells of %f", cellsX, cellsY, cell);
        return;
    }
    // Samples row after row along y, each row along x: the corner heights.
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(cellsX + 1) * (cellsY + 1));
    for (int j = 0; j <= cellsY; ++j)
        for (int i = 0; i <= cellsX; ++i)
            samples.push_back(map->GetHeight(map->GetOriginX() + i * cell, map->GetOriginY() + j * cell));
    zeph::PhyxTerrainDesc desc;
    desc.x = map->GetOriginX();
    desc.y = map->GetOriginY();
    desc.z = 0.0f;
    desc.heights = samples.data();
    s_hTerrain = layer->CreateTerrain(desc);
    if (s_hTerrain) s_pLayer = layer;
}
