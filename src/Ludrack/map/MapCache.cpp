/*
 * Holds cached scene parts by map id and, apart from them, the loads to detach; the current id is
 * set on its own and may name no entry.
 */
#include "Ludrack/map/MapCache.h"

namespace {

int32_t s_nCurrentMapId = 0;
ref_ptr<zeph::FileRes> s_pMapPack;

// Held so that a part let go by the scene can still be detached before its load reports.
std::vector<ref_ptr<zeph::CNode>>& BoundLoads()
{
    static std::vector<ref_ptr<zeph::CNode>> loads;
    return loads;
}

}  // namespace

MapCacheEntry::~MapCacheEntry()
{
    // Setting null drops only this entry's reference; copies of the entry keep theirs.
    m_pEffect = nullptr;
    m_pWater = nullptr;
    m_pMapObj = nullptr;
    m_pTerrain = nullptr;
}

MapCache& GetMapCache()
{
    static MapCache cache;
    return cache;
}

MapCacheEntry* GetCurrentMapCacheEntry()
{
    // Unlike operator[], find adds no empty list for an unknown id.
    auto it = GetMapCache().find(s_nCurrentMapId);
    if (it == GetMapCache().end() || it->second.empty()) return nullptr;
    return &it->second.front();
}

int32_t GetCurrentMapId() { return s_nCurrentMapId; }
void SetCurrentMapId(int32_t mapId) { s_nCurrentMapId = mapId; }

zeph::FileRes* GetMapPackRes() { return s_pMapPack.get(); }
void SetMapPackRes(zeph::FileRes* pack) { s_pMapPack = pack; }

zeph::CResource* MapPartLoad(zeph::CNode* part) { return dynamic_cast<zeph::CResource*>(part); }

void BindMapLoad(zeph::CNode* part)
{
    // Only parts that pass the cast are stored, so DetachMapLoads can use its result unchecked.
    if (MapPartLoad(part)) BoundLoads().emplace_back(part);
}

void DetachMapLoads()
{
    for (ref_ptr<zeph::CNode>& part : BoundLoads()) MapPartLoad(part.get())->setCallBack(nullptr);
    BoundLoads().clear();
}
