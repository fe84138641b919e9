#include "Ludrack/map/MapScene.h"

#include <vector>

#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/MapCache.h"
#include "Ludrack/map/NodeResCallback.h"
#include "Ludrack/map/ObjNodeRes.h"
#include "Ludrack/map/ResCallback.h"
#include "Ludrack/map/ServerRes.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "types/MathUtil.h"
#include "fog/WarfogState.h"
#include "zeph_pack.h"
#include "zeph_scene.h"
#include "zeph_system.h"
#include "zeph_texture.h"

namespace {

constexpr const char* kLightingSection = "Frame0";
constexpr unsigned kSmallMapSize = 256;
constexpr int kSmallMapPixelFormat = 12;
constexpr int kSmallMapUsage = 512;

zeph::CNode* SceneRoot() { return zeph::GetSceneManager(0)->GetRootNode(); }

void DetachLoad(zeph::CNode* part)
{
    if (zeph::CResource* load = MapPartLoad(part)) load->setCallBack(nullptr);
}

// A map part (map objects, water or effects) as a scene-object node whose load has started with
// the callback; null when it does not start.
ref_ptr<zeph::CNode> LoadMapPart(const std::string& file, zeph::IResCallback* callback)
{
    return CreateSceneObjNode(String(file.c_str()), callback);
}
// The physics nodes of the map being left go, and the per-entity callback takes the map's id.
void ApplyPendingNodeRecords(int32_t mapId)
{
    CNodeResCallback* nodes = GetNodeResCallback();
    nodes->ReleasePhysNodes();
    nodes->m_nCurMapId = mapId;
}

float IniNumber(const IniFile& ini, const char* key) { return ParseFloat(ini.GetValue(kLightingSection, key).c_str()); }

void ApplyLighting(const std::string& lighting, const std::string& pack)
{
    const std::string packName = pack.substr(0, pack.find('.'));
    ref_ptr<FileMemStream> stream = zeph::readFromPack(packName.c_str(), lighting.c_str());
    if (!stream) {
        LogPrintf(LOG_RES, LOG_ERR, "LoadIniFile file not found %s", lighting.c_str());
        return;
    }
    IniFile ini;
    ini.Parse(stream.get());
    if (!ini.FindSection(kLightingSection)) return;
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (ParseInt(ini.GetValue(kLightingSection, "SkylightEnable").c_str()) != 0) {
        scene->SetAmbientColour(zeph::ColourValue(IniNumber(ini, "SkylightColorR"), IniNumber(ini, "SkylightColorG"),
                                                  IniNumber(ini, "SkylightColorB"), IniNumber(ini, "SkylightColorA")));
    }
    if (ParseInt(ini.GetValue(kLightingSection, "DirectlightEnable").c_str()) != 0) {
        scene->SetDirectionalLight(
            zeph::ColourValue(IniNumber(ini, "DirectlightColorR"), IniNumber(ini, "DirectlightColorG"),
                              IniNumber(ini, "DirectlightColorB"), IniNumber(ini, "DirectlightColorA")),
            zeph::Vector3(IniNumber(ini, "DirectlightRotateX"), IniNumber(ini, "DirectlightRotateY"),
                          IniNumber(ini, "DirectlightRotateZ")));
    }
}

// Water and effects: the cached node again, else a new one from the file, else the event once
// more so that the scripts still count their steps.
void PlaceMapNode(const ref_ptr<zeph::CNode>& reused, const std::string& file, ref_ptr<zeph::CNode>& entryPart,
                  zeph::CResource* CResCallback::*callbackField, void (CResCallback::*fireAgain)())
{
    if (reused) {
        SceneRoot()->AddChild(reused.get());
        return;
    }
    if (!file.empty()) {
        ref_ptr<zeph::CNode> node = LoadMapPart(file, GetResCallback());
        if (!node) return;
        SceneRoot()->AddChild(node.get());
        entryPart = node;
        GetResCallback()->*callbackField = MapPartLoad(node.get());
        BindMapLoad(node.get());
        return;
    }
    (GetResCallback()->*fireAgain)();
}

}  // namespace

// The scripts hear the map's events from inside this call and may leave or drop the map there:
// the callback object is therefore fetched anew after each event, and the cache looked up again
// before the new entry is stored.
void CreateMapScene(const CreateMapParams& p)
{
    LogPrintf(LOG_MAIN, LOG_ERR, "CreateMap:%d ", p.mapId);
    GetResCallback()->m_Fog = p.fog;

    // The map is looked up and stored under its own id, so that a map created under an id other
    // than the pack's is still found, reused and left.
    MapCacheEntry reused;
    auto found = GetMapCache().find(p.mapId);
    const bool reuse = found != GetMapCache().end() && !found->second.empty();
    if (reuse) reused = found->second.front();
    MapCacheEntry entry;
    ref_ptr<zeph::CTerrain> terrain;
    if (reuse) {
        terrain = reused.m_pTerrain;
    } else {
        terrain = zeph::CreateTerrain(p.terrain.c_str(), 0, GetResCallback());
        LogPrintf(LOG_MAIN, LOG_ERR, "CreateTerrain:%s ", p.terrain.c_str());
        entry.m_pTerrain = terrain;
        if (terrain) BindMapLoad(terrain.get());
    }
    if (!terrain) return;

    GetResCallback()->m_nMapId = p.mapId;
    SceneRoot()->AddChild(terrain.get());

    if (!p.mapObjects.empty()) {
        ApplyPendingNodeRecords(p.mapId);
        ref_ptr<zeph::CNode> objects = LoadMapPart(p.mapObjects, GetResCallback());
        if (objects) {
            SceneRoot()->AddChild(objects.get());
            entry.m_pMapObj = objects;
            GetResCallback()->m_pMapObjRes = MapPartLoad(objects.get());
            // Bound here as well when the map is reused: this node is in no cache entry.
            BindMapLoad(objects.get());
        }
        GetResCallback()->FireMapObjDone();
    }
    GetResCallback()->FireWaterDone();
    PlaceMapNode(reused.m_pWater, p.water, entry.m_pWater, &CResCallback::m_pWaterRes, &CResCallback::FireWaterDone);
    GetResCallback()->FireEffectsDone();
    PlaceMapNode(reused.m_pEffect, p.effects, entry.m_pEffect, &CResCallback::m_pEffectRes,
                 &CResCallback::FireEffectsDone);

    SetCurrentTerrain(terrain.get());
    if (reuse) {
        GetResCallback()->OnTerrainReady();
    } else {
        LogPrintf(LOG_MAIN, LOG_ERR, "SetWaitTerrainRes");
        GetResCallback()->m_pTerrainRes = terrain.get();
    }

    CGameObj::Instance()->m_strMaskPath = p.navMask.empty() ? kDefaultNavMaskPath : p.navMask.c_str();

    if (!reuse) GetMapCache()[p.mapId].assign(1, entry);

    if (!p.lighting.empty()) ApplyLighting(p.lighting, p.pack);
}

void LeaveMapScene()
{
    CResCallback* callback = GetResCallback();
    if (MapCacheEntry* entry = GetCurrentMapCacheEntry()) {
        zeph::CNode* parts[] = {entry->m_pTerrain.get(), entry->m_pMapObj.get(), entry->m_pWater.get(),
                                entry->m_pEffect.get()};
        for (zeph::CNode* part : parts) {
            if (part) SceneRoot()->RemoveChild(part);
            DetachLoad(part);
        }
    }
    // Loads started for this map outside the cache's entry (map objects rebuilt for a cached
    // map) must not report to the map being left either.
    DetachMapLoads();
    callback->m_pTerrainRes = nullptr;
    callback->m_pMapObjRes = nullptr;
    callback->m_pWaterRes = nullptr;
    callback->m_pEffectRes = nullptr;
    ApplyPendingNodeRecords(callback->m_nMapId);

    // The camera and the sound listener are kept on the root: in this engine neither is a scene
    // node yet. Once the camera's eye and look-at nodes and the listener join the scene, they
    // are taken off here and put back (listener, then camera) after the root is emptied.
    SceneRoot()->RemoveAllChildren();

    GetMapCache().clear();
    SetCurrentTerrain(nullptr);
    SetWarfogState(nullptr);
}

void DestroyMapScene()
{
    for (auto& [mapId, entries] : GetMapCache()) {
        for (MapCacheEntry& entry : entries) {
            DetachLoad(entry.m_pTerrain.get());
            DetachLoad(entry.m_pMapObj.get());
            DetachLoad(entry.m_pWater.get());
            DetachLoad(entry.m_pEffect.get());
        }
    }
    DetachMapLoads();
    GetMapCache().clear();
    DestroyNodeResCallback();
    DestroyResouseCallback();
    DestroyResCallback();
}

void ReCreateMapTerrain(const std::string& file, bool lowShadow, const std::string* mapObjects)
{
    MapCacheEntry* entry = GetCurrentMapCacheEntry();
    if (!entry) return;
    if (entry->m_pTerrain) {
        SceneRoot()->RemoveChild(entry->m_pTerrain.get());
        entry->m_pTerrain = nullptr;
    }
    entry->m_pTerrain = zeph::CreateTerrain(file.c_str(), 0, nullptr);
    if (!entry->m_pTerrain) {
        LogPrintf(LOG_MAIN, LOG_ERR, "ReCreateTerrain error");
        return;
    }
    SetCurrentTerrain(entry->m_pTerrain.get());
    SceneRoot()->AddChild(entry->m_pTerrain.get());
    if (mapObjects) {
        if (entry->m_pMapObj) {
            SceneRoot()->RemoveChild(entry->m_pMapObj.get());
            entry->m_pMapObj = nullptr;
        }
        ref_ptr<zeph::CNode> objects = LoadMapPart(*mapObjects, nullptr);
        if (objects) {
            entry->m_pMapObj = objects;
            SceneRoot()->AddChild(objects.get());
        }
    }
    if (entry->m_pMapObj) CGameObj::Instance()->SwapShadowShader(entry->m_pMapObj.get(), lowShadow);
}

void MakeSmallMapPicture()
{
    MapCacheEntry* entry = GetCurrentMapCacheEntry();
    if (!entry || !entry->m_pTerrain) return;
    const zeph::AxisAlignedBox& box = entry->m_pTerrain->GetBoundingBox();
    // An empty box has no size to show: nothing is rendered and no picture replaces the last.
    if (box.isNull()) return;
    const zeph::Vector3 size = box.getMaximum() - box.getMinimum();
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return;
    zeph::CSystem* system = zeph::GetSystem();
    if (!system) return;

    ref_ptr<zeph::CTexture> texture = zeph::CreateTexture(zeph::TEXTURE_RENDER_TARGET, kSmallMapSize, kSmallMapSize, 0, 0,
                                                          kSmallMapPixelFormat, kSmallMapUsage, 0, false);
    zeph::CRenderTarget* target = texture ? texture->getRenderTarget() : nullptr;
    if (!target) return;
    zeph::CSceneManager* scene = system->CreateSubSceneManager();
    zeph::CCamera* camera = system->CreateSubCamera(scene, static_cast<unsigned>(size.x), static_cast<unsigned>(size.y));
    if (!camera) {
        system->DestroySubSceneManager(scene);
        return;
    }

    // The terrain and the map objects go under the sub scene for the picture and come back after.
    const ref_ptr<zeph::CNode> terrain = entry->m_pTerrain.get();
    const ref_ptr<zeph::CNode> objects = entry->m_pMapObj;
    const ref_ptr<zeph::CNode> terrainParent = terrain->GetParent();
    const ref_ptr<zeph::CNode> objectsParent = objects ? objects->GetParent() : nullptr;
    for (zeph::CNode* part : {terrain.get(), objects.get()}) {
        if (!part) continue;
        if (part->GetParent()) part->GetParent()->RemoveChild(part);
        scene->GetRootNode()->AddChild(part);
    }

    camera->GetEyeNode()->SetPos(0, 0, 100);
    camera->GetAtNode()->SetPos(0, 0, 0);
    camera->GetCameraNode()->SetPos((box.getMinimum().x + box.getMaximum().x) / 2,
                                    (box.getMinimum().y + box.getMaximum().y) / 2, 0);
    camera->SetProjectionType(zeph::PT_ORTHOGRAPHIC);
    target->addViewport(camera, 0, 0, 1, 1);
    scene->GetRootNode()->Process(0);
    camera->Process();
    target->update();
    zeph::SaveTexturePng(texture.get(), zeph::WorkPath(kSmallMapFile));

    system->DestroySubCamera(camera);
    system->DestroySubSceneManager(scene);
    const std::pair<zeph::CNode*, zeph::CNode*> back[] = {{terrain.get(), terrainParent.get()},
                                                          {objects.get(), objectsParent.get()}};
    for (const auto& [part, parent] : back) {
        if (!part) continue;
        if (part->GetParent()) part->GetParent()->RemoveChild(part);
        if (parent) parent->AddChild(part);
    }
}
