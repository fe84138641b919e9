// Script globals of the fog of war: the switch, the point test, vision attached to projectiles
// and effects, and the permanently open cells of the map.
#include "Ludrack/world/GameObj.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "fog/WarfogMgr.h"
#include "fog/WarfogQuery.h"
#include "fog/WarfogState.h"
#include "script/ScriptBinding.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "zeph_node.h"

namespace {

// The vision setters' first argument: a node value (see ScriptArgs::Node) that is an effect.
bool ReadEffect(ScriptArgs& args, zeph::CNode*& out)
{
    return args.Node(out) && out->GetClassType() == zeph::NODE_CLASS_EFFECT;
}

// EnableFog(on): with a map's fog, switches it and shows every unit; the next vision update hides
// again what the fog hides.
static int EnableFog(lua_State* L)
{
    ScriptArgs args(L);
    bool on = false;
    if (!args.Exactly(1) || !args.Flag(on)) return 0;
    if (!GetWarfogState()) return 0;
    EnableWarfog(on);
    CPlayerMgr::PlayerMap units;
    CPlayerMgr::GetInstance()->CopyPlayerMap(units);
    for (auto& [id, unit] : units)
        if (unit) unit->SetVisible(true, false);
    return 0;
}

// CheckPosIsInWarfog(x, y) → true when the point is visible, or when there is no map's fog.
static int CheckPosIsInWarfog(lua_State* L)
{
    ScriptArgs args(L);
    float x = 0, y = 0;
    if (!args.Exactly(2) || !args.Float(x) || !args.Float(y)) return 0;
    ScriptResults out(L);
    // The query answers "visible" (2) itself while no fog state exists.
    out.Boolean(IsPointInWarfog(x, y) == 2);
    return out.Count();
}

// BulletOpenFogSetValue(effect, camp, duration, x, y, z, extra1, extra2): the projectile effect's
// moving vision source.
static int BulletOpenFogSetValue(lua_State* L)
{
    ScriptArgs args(L);
    zeph::CNode* effect = nullptr;
    int32_t camp = 0, duration = 0;
    float x = 0, y = 0, z = 0, extra1 = 0, extra2 = 0;
    if (!args.Exactly(8) || !ReadEffect(args, effect) || !args.Int32(camp) || !args.Int32(duration) ||
        !args.Float(x) || !args.Float(y) || !args.Float(z) || !args.Float(extra1) || !args.Float(extra2))
        return 0;
    CWarfogMgr::GetInstance()->SetBulletVisionSource(camp, duration, x, y, z, extra1, extra2, effect);
    return 0;
}

// EffectOpenFogSetValue(effect, camp, durationMs, radius): a circle of vision at the effect for
// durationMs from now.
static int EffectOpenFogSetValue(lua_State* L)
{
    ScriptArgs args(L);
    zeph::CNode* effect = nullptr;
    int32_t camp = 0, duration = 0;
    float radius = 0;
    if (!args.Exactly(4) || !ReadEffect(args, effect) || !args.Int32(camp) || !args.Int32(duration) ||
        !args.Float(radius))
        return 0;
    CWarfogMgr::GetInstance()->SetEffectVisionSource(effect, camp, duration, radius);
    return 0;
}

// SetMapOpenFogPoint(x, y, mode): mode 1 opens the cell for good, mode 0 closes it again.
static int SetMapOpenFogPoint(lua_State* L)
{
    ScriptArgs args(L);
    float x = 0, y = 0;
    int32_t mode = 0;
    if (!args.Exactly(3) || !args.Float(x) || !args.Float(y) || !args.Int32(mode)) return 0;
    CGameObj::Instance()->SetMapOpenFogPoint(x, y, mode);
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(EnableFog),
    SCRIPT_ENTRY(CheckPosIsInWarfog),
    SCRIPT_ENTRY(BulletOpenFogSetValue),
    SCRIPT_ENTRY(EffectOpenFogSetValue),
    SCRIPT_ENTRY(SetMapOpenFogPoint),
};

}  // namespace

ScriptFuncTable ScriptFuncFogEntries() { return kEntries; }
