#pragma once
// The map load callback: the record of the map being loaded (its id, its fog settings and the
// resources waited for) and the engine's notifications of their completion. When the terrain is
// ready the fog state is replaced by one for the new terrain and the scripts are told. Main
// thread only: the engine notifies from within its update.
#include "types/Referenced.h"
#include "fog/WarfogState.h"
#include "zeph_resource.h"
#include "zeph_terrain.h"

class CResCallback final : public zeph::IResCallback {
public:
    void OnResourceNotify(zeph::CResource* resource, int state) override;
    void OnTerrainReady();
    void FireMapObjDone();
    void FireWaterDone();
    void FireEffectsDone();

    zeph::CResource* m_pTerrainRes = nullptr;
    zeph::CResource* m_pMapObjRes = nullptr;
    zeph::CResource* m_pWaterRes = nullptr;
    zeph::CResource* m_pEffectRes = nullptr;
    int m_nMapId = 0;
    WarfogSettings m_Fog;  // levels, blend time, grid size and colour
};

// Made on first use with the defaults.
CResCallback* GetResCallback();
// "DestoryMap" and shutdown.
void DestroyResCallback();
