// Script globals of the battle map: its pack, creation, leaving and release, the terrain and
// water queries, the navigation mask and its paths, the debug grid and the per-role constants.
#include <string>

#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/view/DebugLines.h"
#include "Ludrack/map/GameData.h"
#include "Ludrack/world/GameObj.h"
#include "core/LooseFiles.h"
#include "Ludrack/map/MapCache.h"
#include "Ludrack/map/MapScene.h"
#include "Ludrack/view/Picking.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "Ludrack/map/ServerRes.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/Log.h"
#include "kqv.h"
#include "script/ScriptBinding.h"
#include "zeph_resource.h"
#include "zeph_system.h"

namespace {

// LoadMapQ7P(file, mapId): the map id first; then, unless the files are loose, the pack.
static int LoadMapQ7P(lua_State* L)
{
    ScriptArgs args(L);
    const std::string file = args.ReadString(1);
    SetCurrentMapId(ScriptToInt32(args.ReadNumber(2)));
    ScriptResults out(L);
    CGameObj* world = CGameObj::Instance();
    if (g_bLooseFiles) {
        out.Integer(-1);
        return out.Count();
    }
    ref_ptr<zeph::FileRes> pack = zeph::loadResFile(file.c_str(), 0);
    SetMapPackRes(pack.get());
    world->SetMapPackPath(pack->getUrl().c_str());
    out.Integer(0);
    return out.Count();
}

// GetLoadMapProgress(): the pack's load percentage (-1 with loose files).
static int GetLoadMapProgress(lua_State* L)
{
    ScriptResults out(L);
    if (g_bLooseFiles) {
        out.Integer(-1);
    } else {
        zeph::FileRes* pack = GetMapPackRes();
        out.Integer(pack ? pack->getLoadPercent() : 0);
    }
    return out.Count();
}

// CreateMap(terrain, mapObjects, water, effects, lighting, mapId, navMask, pack, level0, level1,
// level2, red, green, blue, blendMs, gridWidth, gridHeight).
static int CreateMap(lua_State* L)
{
    ScriptArgs args(L);
    CreateMapParams p;
    p.terrain = args.ReadString(1);
    p.mapObjects = args.ReadString(2);
    p.water = args.ReadString(3);
    p.effects = args.ReadString(4);
    p.lighting = args.ReadString(5);
    p.mapId = ScriptToInt32(args.ReadNumber(6));
    p.navMask = args.ReadString(7);
    p.pack = args.ReadString(8);
    p.fog.level0 = ScriptToFloat(args.ReadNumber(9));
    p.fog.level1 = ScriptToFloat(args.ReadNumber(10));
    p.fog.level2 = ScriptToFloat(args.ReadNumber(11));
    p.fog.red = ScriptToFloat(args.ReadNumber(12));
    p.fog.green = ScriptToFloat(args.ReadNumber(13));
    p.fog.blue = ScriptToFloat(args.ReadNumber(14));
    p.fog.blendTime = ScriptToFloat(args.ReadNumber(15));
    args.MoveTo(16);
    int32_t width = 0, height = 0;
    if (!args.Int32(width) || !args.Int32(height)) return 0;
    p.fog.width = width;
    p.fog.height = height;
    CreateMapScene(p);
    return 0;
}

static int LeaveMap(lua_State*)
{
    LeaveMapScene();
    return 0;
}

static int DestoryMap(lua_State*)
{
    DestroyMapScene();
    return 0;
}

// ReCreateTerrain(file, lowShadow [, mapObjects]).
static int ReCreateTerrain(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.IsString(1)) {
        LogPrintf(LOG_MAIN, LOG_ERR, "ReCreateTerrain szInfo error");
        return 0;
    }
    const std::string file = args.ReadString(1);
    const bool lowShadow = args.ReadBoolean(2, false);
    const std::string mapObjects = args.Count() > 2 ? args.ReadString(3) : std::string();
    ReCreateMapTerrain(file, lowShadow, args.Count() > 2 ? &mapObjects : nullptr);
    return 0;
}

static int MakeSmallMap(lua_State*)
{
    MakeSmallMapPicture();
    return 0;
}

// LoadResource(file, a [, b [, name]]): no type test. The file loads as a server resource whose
// arrival the scripts hear as event 100005 with the two values and the name.
static int LoadResource(lua_State* L)
{
    ScriptArgs args(L);
    const std::string file = args.ReadString(1);
    const int32_t first = ScriptToInt32(args.ReadNumber(2));
    const int32_t second = args.Count() > 2 ? ScriptToInt32(args.ReadNumber(3)) : 0;
    const std::string name = args.Count() > 3 ? args.ReadString(4) : std::string();
    LoadServerResource(String(file.c_str()), first, second, name);
    return 0;
}

// AddBKRes(name): no test; a background load of the file, once the engine runs.
static int AddBKRes(lua_State* L)
{
    ScriptArgs args(L);
    const std::string name = args.ReadString(1);
    if (zeph::CSystem* system = zeph::GetSystem()) system->addBkRes(name.c_str());
    return 0;
}

static int InitGameData(lua_State*)
{
    GetGameData()->initGameData();
    return 0;
}

// GetMapHeight(x, y): the height map's height, 0 without one.
static int GetMapHeight(lua_State* L)
{
    ScriptArgs args(L);
    float x = 0, y = 0;
    if (!args.Exactly(2) || !args.Float(x) || !args.Float(y)) return 0;
    float height = 0.0f;
    GetCurrentGroundHeight(x, y, height);
    ScriptResults out(L);
    out.Number(height);
    return out.Count();
}

// GetMapObjHeight(x, y [, inViewOnly]): the height of what stands on the ground there.
static int GetMapObjHeight(lua_State* L)
{
    ScriptArgs args(L);
    float x = 0, y = 0;
    if (!args.Float(x) || !args.Float(y)) return 0;
    const bool inViewOnly = args.ReadBoolean(3, false);
    ScriptResults out(L);
    zeph::Vector3 point(x, y, 0.0f);
    if (GetCurrentTerrain()) SnapPointToGround(point, inViewOnly);
    out.Number(point.z);
    return out.Count();
}

// GetWaterFlag(x, y): whether the cell there is water.
static int GetWaterFlag(lua_State* L)
{
    ScriptArgs args(L);
    float x = 0, y = 0;
    if (!args.Exactly(2) || !args.Float(x) || !args.Float(y)) return 0;
    const zeph::CHeightMap* map = GetCurrentHeightMap();
    ScriptResults out(L);
    out.Boolean(map && (map->GetData(x, y) & 0x80) != 0);
    return out.Count();
}

static int GetMapGetWorldSize(lua_State* L)
{
    const zeph::CHeightMap* map = GetCurrentHeightMap();
    ScriptResults out(L);
    out.Number(map ? map->GetSpanX() : 0.0);
    out.Number(map ? map->GetSpanY() : 0.0);
    return out.Count();
}

static int SmallMapPos2CameraPos_cpp(lua_State* L)
{
    ScriptResults out(L);
    out.Number(0);
    out.Number(0);
    return out.Count();
}

// SetDefaultMapConvertPixValue(v): the world scale.
static int SetDefaultMapConvertPixValue(lua_State* L)
{
    ScriptArgs args(L);
    float scale = 0;
    if (!args.Float(scale)) return 0;
    CGameObj::Instance()->m_fUnitScale = scale;
    return 0;
}

static int RtsMapInit(lua_State*)
{
    CGameObj::Instance()->RtsMapInit();
    return 0;
}

static int RtsMapDestroy(lua_State*)
{
    CGameObj::Instance()->RtsMapDestroy();
    return 0;
}

// IsValidPlace(x, y, z): 1 on a walkable place of the mask; 0 before a mask is loaded.
static int IsValidPlace(lua_State* L)
{
    ScriptArgs args(L);
    float x = 0, y = 0, z = 0;
    if (!args.Exactly(3) || !args.Float(x) || !args.Float(y) || !args.Float(z)) return 0;
    CGameObj* world = CGameObj::Instance();
    ScriptResults out(L);
    out.Flag(world->m_pMaskData && world->m_pMaskData->IsValidPlace(x, y, z * world->m_fUnitScale));
    return out.Count();
}

struct PathNode {
    float x, y, z;
};

// GetPathNodePoint(x1, y1, z1, x2, y2, z2): the path's nodes as {x, y, z} arrays; an empty table
// before a mask is loaded or when the path has a single node.
static int GetPathNodePoint(lua_State* L)
{
    ScriptArgs args(L);
    float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    if (!args.Exactly(6) || !args.Float(x1) || !args.Float(y1) || !args.Float(z1) || !args.Float(x2) ||
        !args.Float(y2) || !args.Float(z2))
        return 0;
    std::vector<PathNode> nodes;
    if (IMaskData* mask = CGameObj::Instance()->m_pMaskData) {
        const int count = mask->FindPath(x1, y1, x2, y2);
        for (int i = 0; count > 1 && i < count; ++i) {
            PathNode node{};
            mask->GetPathNode(i, node.x, node.y, node.z);
            nodes.push_back(node);
        }
    }
    ScriptResults out(L);
    out.Array(nodes, [](lua_State* state, const PathNode& node) {
        const float xyz[] = {node.x, node.y, node.z};
        PushScriptArray(state, xyz, [](lua_State* s, float v) { luaex_pushnumber(s, v); });
    });
    return out.Count();
}

static int CreateTGrid(lua_State*)
{
    CGameObj::Instance()->CreateTGrid();
    return 0;
}

static int DestroyTGrid(lua_State*)
{
    ReleaseLineNode(CGameObj::Instance()->m_pTerrainGrid);
    return 0;
}

// SetDayTimeFlag(n): day exactly when n is 1.
static int SetDayTimeFlag(lua_State* L)
{
    ScriptArgs args(L);
    int32_t flag = 0;
    if (!args.Exactly(1) || !args.Int32(flag)) return 0;
    GetRoleInfoMgr()->SetDayTimeFlag(flag);
    return 0;
}

static int InitialiszeRoleInfoIniData(lua_State*)
{
    GetRoleInfoMgr()->Load();
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(LoadMapQ7P),
    SCRIPT_ENTRY(GetLoadMapProgress),
    SCRIPT_ENTRY(CreateMap),
    SCRIPT_ENTRY(LeaveMap),
    SCRIPT_ENTRY(DestoryMap),
    SCRIPT_ENTRY(ReCreateTerrain),
    SCRIPT_ENTRY(MakeSmallMap),
    SCRIPT_ENTRY(LoadResource),
    SCRIPT_ENTRY(AddBKRes),
    SCRIPT_ENTRY(InitGameData),
    SCRIPT_ENTRY(GetMapHeight),
    SCRIPT_ENTRY(GetMapObjHeight),
    SCRIPT_ENTRY(GetWaterFlag),
    SCRIPT_ENTRY(GetMapGetWorldSize),
    SCRIPT_ENTRY(SmallMapPos2CameraPos_cpp),
    SCRIPT_ENTRY(SetDefaultMapConvertPixValue),
    SCRIPT_ENTRY(RtsMapInit),
    SCRIPT_ENTRY(RtsMapDestroy),
    SCRIPT_ENTRY(IsValidPlace),
    SCRIPT_ENTRY(GetPathNodePoint),
    SCRIPT_ENTRY(CreateTGrid),
    SCRIPT_ENTRY(DestroyTGrid),
    SCRIPT_ENTRY(SetDayTimeFlag),
    SCRIPT_ENTRY(InitialiszeRoleInfoIniData),
};

}  // namespace

ScriptFuncTable ScriptFuncMapEntries() { return kEntries; }
