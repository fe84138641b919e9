/*
 * Reacts to the engine's notices about the resources of the map being loaded. Each notice is
 * matched by pointer against the four recorded resources; the map objects, water and effects only
 * produce log lines, while a loaded terrain starts the terrain-ready step. That step replaces the
 * fog state, tells the scripts and widens the scene's culling bounds, using the map id and fog
 * settings that must have been stored beforehand.
 */
#include "Ludrack/map/ResCallback.h"

#include "Ludrack/map/CurrentTerrain.h"
#include "core/Log.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "zeph_scene.h"

namespace {

constexpr float kCullTopMargin = 60.0f;
constexpr float kCullBottomMargin = 5.0f;

CResCallback* s_pCallback = nullptr;

// The argument must be pushed before the event is fired, as the event carries what has been pushed
// so far.
void FireMapEvent(int mapId, int eventId)
{
    SystemEventMgr* events = SystemEventMgr::Instance();
    events->PushArgInt(mapId);
    events->FireEvent(kScriptCategory, eventId, kEverySubId);
}

}  // namespace

void CResCallback::OnResourceNotify(zeph::CResource* resource, int state)
{
    // This test also protects the comparisons below: a resource not waited for is recorded as
    // null, and a null notice would otherwise match it.
    if (!resource) return;
    const bool loaded = state == zeph::RES_STATE_LOADED;
    const bool failed = state == zeph::RES_STATE_FAILED;
    if (resource == m_pTerrainRes) {
        if (loaded) {
            LogPrintf(LOG_MAIN, LOG_ERR, "m_Terrain加载成功");
            OnTerrainReady();
        } else if (failed) {
            // The old fog state stays and no event fires; the line says why the map stays dark.
            LogPrintf(LOG_MAIN, LOG_ERR, "m_Terrain加载错误");
        }
    } else if (resource == m_pMapObjRes) {
        if (loaded) LogPrintf(LOG_MAIN, LOG_ERR, "MapObjPath加载成功");
        if (failed) LogPrintf(LOG_MAIN, LOG_ERR, "MapObjPath加载错误");
    } else if (resource == m_pWaterRes) {
        if (loaded) LogPrintf(LOG_MAIN, LOG_ERR, "WaterPath加载成功");
        if (failed) LogPrintf(LOG_MAIN, LOG_ERR, "WaterPath加载错误");
    } else if (resource == m_pEffectRes) {
        if (loaded) LogPrintf(LOG_MAIN, LOG_ERR, "EffectPath加载成功");
        if (failed) LogPrintf(LOG_MAIN, LOG_ERR, "EffectPath加载错误");
    }
}

void CResCallback::OnTerrainReady()
{
    // The old state is dropped before the new one is built, so the two do not exist side by side.
    SetWarfogState(nullptr);
    // Held: the scripts told below may leave the map and let the terrain go.
    ref_ptr<zeph::CTerrain> terrain = GetCurrentTerrain();
    // The ground's physics follows the height map the load has just filled.
    SetCurrentTerrain(terrain.get());
    SetWarfogState(new WarfogState(terrain.get(), m_Fog));
    // Fired once the new fog state is in place, so that scripts reacting to it already find the
    // state of this map.
    FireMapEvent(m_nMapId, kEventTerrainReady);
    // Without a terrain the fog state is still replaced and the event still fires; only the bounds
    // need the terrain.
    if (!terrain) return;
    const zeph::AxisAlignedBox& box = terrain->GetBoundingBox();
    zeph::Vector3 low = box.getMinimum();
    zeph::Vector3 high = box.getMaximum();
    // Height is z here, and only that axis is widened: a terrain from 0 to 20 gives bounds from -5
    // to 80.
    high.z += kCullTopMargin;
    low.z -= kCullBottomMargin;
    zeph::GetSceneManager(0)->SetCullingBounds(zeph::AxisAlignedBox(low, high));
}

// These three are for callers to invoke; OnResourceNotify does not fire them when the matching
// resource has loaded.
void CResCallback::FireMapObjDone() { FireMapEvent(m_nMapId, kEventMapObjDone); }
void CResCallback::FireWaterDone() { FireMapEvent(m_nMapId, kEventWaterDone); }
void CResCallback::FireEffectsDone() { FireMapEvent(m_nMapId, kEventEffectsDone); }

CResCallback* GetResCallback()
{
    if (!s_pCallback) s_pCallback = new CResCallback;
    return s_pCallback;
}

void DestroyResCallback()
{
    delete s_pCallback;
    s_pCallback = nullptr;
}
