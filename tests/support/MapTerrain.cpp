#include "support/MapTerrain.h"

#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/map/ResCallback.h"
#include "zeph_terrain.h"

namespace gctest {

bool LoadMapTerrain(const char* file, int mapId)
{
    CResCallback* callback = GetResCallback();
    callback->m_nMapId = mapId;
    // The terrain becomes current before its load reports, so that the ready step builds the
    // fog over it; a failed load leaves the previous terrain.
    ref_ptr<zeph::CTerrain> terrain = new zeph::CTerrain(new zeph::CHeightMap(1, 1, 1.0f, 0.0f, 0.0f));
    terrain->SetReady(false);
    callback->m_pTerrainRes = terrain.get();
    ref_ptr<zeph::CTerrain> previous = GetCurrentTerrain();
    SetCurrentTerrain(terrain.get());
    terrain->LoadMapFile(file ? file : "", callback);
    if (!terrain->isReady()) SetCurrentTerrain(previous.get());
    callback->m_pTerrainRes = nullptr;
    return terrain->isReady();
}

}  // namespace gctest
