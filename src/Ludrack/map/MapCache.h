#pragma once
// The scene parts of each created map, kept so that creating the same map again reuses its
// terrain, water and effects; the current map id and the map pack resource of the last
// LoadMapQ7P; and the loads started with the map load callback, so that every one of them can
// be detached before the callback goes away. Main thread only.
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "types/Referenced.h"
#include "zeph_node.h"
#include "zeph_resource.h"
#include "zeph_terrain.h"

struct MapCacheEntry {
    MapCacheEntry() = default;
    MapCacheEntry(const MapCacheEntry&) = default;
    MapCacheEntry& operator=(const MapCacheEntry&) = default;
    // The parts go last to first.
    ~MapCacheEntry();

    int m_nUnused = 0;
    ref_ptr<zeph::CTerrain> m_pTerrain;
    ref_ptr<zeph::CNode> m_pMapObj;  // the scene-object node of the map-object description
    ref_ptr<zeph::CNode> m_pWater;
    ref_ptr<zeph::CNode> m_pEffect;
};

using MapCache = std::map<int32_t, std::list<MapCacheEntry>>;
MapCache& GetMapCache();
// The first entry of the current map id's list, or null.
MapCacheEntry* GetCurrentMapCacheEntry();

int32_t GetCurrentMapId();
void SetCurrentMapId(int32_t mapId);

// The pack of the last LoadMapQ7P (null before one, or in loose-files mode).
zeph::FileRes* GetMapPackRes();
void SetMapPackRes(zeph::FileRes* pack);

// The resource side of a scene part, or null for a part that loads nothing.
zeph::CResource* MapPartLoad(zeph::CNode* part);
// Remembers a part whose load reports to the map load callback.
void BindMapLoad(zeph::CNode* part);
// Clears the load callback of every remembered part and forgets them.
void DetachMapLoads();
