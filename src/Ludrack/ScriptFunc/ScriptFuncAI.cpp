// Script globals of the local game against computer-steered units: the world's AI-game flag and
// the navigation map's units. Without a navigation map (before RtsMapInit, after RtsMapDestroy)
// the unit functions do nothing.
#include "Ludrack/world/GameObj.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/ModuleGlobals.h"
#include "kqv.h"
#include "script/ScriptBinding.h"

namespace {

IRtsMap* NavigationMap() { return CGameObj::Instance()->m_pRtsMap; }

static int StartAIGame(lua_State*)
{
    CGameObj::Instance()->m_bAIGame = true;
    return 0;
}

static int StopAIGame(lua_State*)
{
    CGameObj::Instance()->m_bAIGame = false;
    return 0;
}

// AIAddRtsObj(id, type, x, y, z, a6, a7, a8, a9): places a unit on the navigation map; a type
// other than 0 or 1 places it as type 0.
static int AIAddRtsObj(lua_State* L)
{
    ScriptArgs args(L);
    uint64_t id = 0;
    int32_t type = 0;
    float x = 0, y = 0, z = 0, a6 = 0, a7 = 0, a8 = 0;
    bool flag = false;
    if (!args.Exactly(9) || !args.UnitId(id) || !args.Int32(type) || !args.Float(x) || !args.Float(y) ||
        !args.Float(z) || !args.Float(a6) || !args.Float(a7) || !args.Float(a8) || !args.Flag(flag))
        return 0;
    if (type != 0 && type != 1) type = 0;
    if (IRtsMap* map = NavigationMap()) map->AddObject(id, type, x, y, z, 0, 0, a6, a7, a8, flag, 0);
    return 0;
}

// AIDelRtsObj(id): takes the unit off the navigation map.
static int AIDelRtsObj(lua_State* L)
{
    ScriptArgs args(L);
    int64_t id = 0;
    if (!args.Exactly(1) || !args.Int64(id)) return 0;
    if (IRtsMap* map = NavigationMap()) map->DelObject(static_cast<uint64_t>(id));
    return 0;
}

// AISeekToPoint(id, x, y, z, speed): walks the unit there; its moves and its stop come back
// through the world's navigation callback.
static int AISeekToPoint(lua_State* L)
{
    ScriptArgs args(L);
    int64_t id = 0;
    float x = 0, y = 0, z = 0, speed = 0;
    if (!args.Exactly(5) || !args.Int64(id) || !args.Float(x) || !args.Float(y) || !args.Float(z) ||
        !args.Float(speed))
        return 0;
    if (IRtsMap* map = NavigationMap()) map->SeekToPoint(static_cast<uint64_t>(id), x, y, z, speed, 0);
    return 0;
}

// GetHeroCurPath() → the hero's path as {x, y, z} arrays; nothing fills it, so it is empty.
static int GetHeroCurPath(lua_State* L)
{
    ScriptResults out(L);
    out.Array(g_vecPathBuffer, [](lua_State* state, const zeph::Vector3& point) {
        const float coordinates[] = {point.x, point.y, point.z};
        PushScriptArray(state, coordinates, [](lua_State* s, float value) { luaex_pushnumber(s, value); });
    });
    return out.Count();
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(StartAIGame),
    SCRIPT_ENTRY(StopAIGame),
    SCRIPT_ENTRY(AIAddRtsObj),
    SCRIPT_ENTRY(AIDelRtsObj),
    SCRIPT_ENTRY(AISeekToPoint),
    SCRIPT_ENTRY(GetHeroCurPath),
};

}  // namespace

ScriptFuncTable ScriptFuncAIEntries() { return kEntries; }
