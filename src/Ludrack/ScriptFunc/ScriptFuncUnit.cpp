// Script globals of the units: the local hero, single units of the registry by id, the
// registry and the world object as script objects, and the model-loading progress.
#include <cstdint>

#include "Ludrack/view/CursorCtrl.h"
#include "core/LooseFiles.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "script/ScriptBinding.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "units/UnitInfoKeys.h"
#include "types/Colour.h"
#include "units/Player.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "zeph.h"

namespace {

constexpr uint32_t kHeroTint = 0xFF0000FF;
// Below this total weight the progress is measured against it, so a few small models never
// reach 100.
constexpr float kMinProgressWeight = 700.0f;
constexpr float kSmallProgressDivisor = 874.0f;

// How far a model resource has loaded, in percent. This engine loads a resource whole within
// its load call, so it is either done or not.
int LoadPercent(const zeph::FileRes& resource) { return resource.isReady() ? 100 : 0; }

// SetHeroIDTo(id): a non-zero id names the local hero; 0 is ignored.
static int SetHeroIDTo(lua_State* L)
{
    ScriptArgs args(L);
    uint32_t id = 0;
    if (!args.Exactly(1) || !args.UInt32(id)) return 0;
    SetLocalHeroId(id);
    return 0;
}

// SetControlPlayerIDTo(id): the cursor controller takes the id whatever it is, 0 included; a
// non-zero id also names the control unit.
static int SetControlPlayerIDTo(lua_State* L)
{
    ScriptArgs args(L);
    uint32_t id = 0;
    if (!args.Exactly(1) || !args.UInt32(id)) return 0;
    GetCursorController()->SetControlUnitId(id);
    SetControlPlayerId(id);
    return 0;
}

// SetHeroEdgeSwitch(n): the cursor controller's hero-edge switch, applied to the units.
static int SetHeroEdgeSwitch(lua_State* L)
{
    ScriptArgs args(L);
    int32_t mode = 0;
    if (!args.Exactly(1) || !args.Int32(mode)) return 0;
    GetCursorController()->SwitchHeroEdges(mode);
    return 0;
}

// AddPlayerJump(id, speed, durationMs): a jump of a unit that is not already in the air.
static int AddPlayerJump(lua_State* L)
{
    ScriptArgs args(L);
    uint64_t id = 0;
    float speed = 0;
    int32_t duration = 0;
    if (!args.Exactly(3) || !args.SignedUnitId(id) || !args.Float(speed) || !args.Int32(duration)) return 0;
    CGameObj::Instance()->AddPlayerJump(id, speed, static_cast<unsigned>(duration));
    return 0;
}

// GetPlayer(id): the unit as a counted "CPlayer" value, or nothing.
static int GetPlayer(lua_State* L)
{
    ScriptArgs args(L);
    ref_ptr<CPlayer> unit;
    if (!args.Exactly(1) || !args.ParseUnit(unit, ScriptArgs::SIGN_EXTENDED)) return 0;
    ScriptResults out(L);
    if (unit) out.Object(unit.get(), "CPlayer");
    return out.Count();
}

static int GetPlayerMgr(lua_State* L)
{
    ScriptResults out(L);
    out.Singleton(CPlayerMgr::GetInstance(), "CPlayerMgr");
    return out.Count();
}

static int GetGameObj(lua_State* L)
{
    ScriptResults out(L);
    out.Singleton(CGameObj::Instance(), "CGameObj");
    return out.Count();
}

static int GetPlayerAmount(lua_State* L)
{
    ScriptResults out(L);
    out.Number(CPlayerMgr::GetInstance()->GetPlayerAmount());
    return out.Count();
}

// GetPlayerCurCmdType(id): the unit's current action, 0 for an unknown unit.
static int GetPlayerCurCmdType(lua_State* L)
{
    ScriptArgs args(L);
    ref_ptr<CPlayer> unit;
    if (!args.Exactly(1) || !args.ParseUnit(unit, ScriptArgs::ZERO_EXTENDED)) return 0;
    ScriptResults out(L);
    out.Number(unit ? unit->GetCurAction() : 0);
    return out.Count();
}

// GetPlayerBoundBox(id): the height of the unit's world box; a box that is not finite counts as
// the default unit box.
static int GetPlayerBoundBox(lua_State* L)
{
    ScriptArgs args(L);
    ref_ptr<CPlayer> unit;
    if (!args.Exactly(1) || !args.ParseUnit(unit, ScriptArgs::SIGN_EXTENDED)) return 0;
    if (!unit) return 0;
    const zeph::AxisAlignedBox world = unit->GetWorldBoundingBox();
    const zeph::AxisAlignedBox box = world.isFinite() ? world : zeph::AxisAlignedBox();
    ScriptResults out(L);
    out.Number(box.getMaximum().z - box.getMinimum().z);
    return out.Count();
}

// SetPlayerRotateByPos(id, x, y, z): turns the unit's forward axis (0, -1, 0) toward the point.
static int SetPlayerRotateByPos(lua_State* L)
{
    ScriptArgs args(L);
    ref_ptr<CPlayer> unit;
    float x = 0, y = 0, z = 0;
    if (!args.Exactly(4) || !args.ParseUnit(unit, ScriptArgs::SIGN_EXTENDED) || !args.Float(x) || !args.Float(y) ||
        !args.Float(z))
        return 0;
    if (!unit) return 0;
    const zeph::Vector3 direction = zeph::Vector3(x, y, z) - unit->GetWorldPos();
    unit->SetRotate(zeph::Vector3(0.0f, -1.0f, 0.0f).getRotationTo(direction));
    return 0;
}

// SetChgColor(): tints the local hero opaque blue.
static int SetChgColor(lua_State*)
{
    if (ref_ptr<CPlayer> hero = GetHeroPlayer()) hero->SetColor(ColourFromARGB(kHeroTint), false);
    return 0;
}

// SetChgScale(id, time, x, y, z): the unit's timed scale change.
static int SetChgScale(lua_State* L)
{
    ScriptArgs args(L);
    ref_ptr<CPlayer> unit;
    int32_t time = 0;
    float x = 0, y = 0, z = 0;
    if (!args.Exactly(5) || !args.ParseUnit(unit, ScriptArgs::ZERO_EXTENDED) || !args.Int32(time) || !args.Float(x) || !args.Float(y) ||
        !args.Float(z))
        return 0;
    if (unit) unit->SetChgScale(static_cast<unsigned int>(time), x, y, z);
    return 0;
}

// GetInGameLoadModelProgress(): the weighted share of loaded models of the units the local
// player will see, in whole percent; -1 from loose files or without a local hero. Dead units
// and heroes of the other camp leave the resource-hold map on the way.
static int GetInGameLoadModelProgress(lua_State* L)
{
    ScriptResults out(L);
    ref_ptr<CPlayer> hero = GetHeroPlayer();
    if (g_bLooseFiles || !hero) {
        out.Integer(-1);
        return out.Count();
    }
    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    CPlayerMgr::ResHoldMap holds;
    registry->GetResHoldMap(holds);
    const int heroCamp = hero->GetInfoInt(kCampKey);
    float loaded = 0.0f;
    float total = 0.0f;
    for (const auto& [resource, unit] : holds) {
        if (!resource || !unit) continue;
        if (unit->GetInfoInt(kLifeKey) < 1) {
            registry->ReleaseResHold(resource.get());
            continue;
        }
        const int kind = unit->GetInfoInt(kKindKey);
        if (kind == kHeroKind && unit->GetInfoInt(kCampKey) != heroCamp) {
            registry->ReleaseResHold(resource.get());
            continue;
        }
        if (kind != kHeroKind && kind != 7 && kind != 8 && kind != 9) continue;
        const int64_t roleType = unit->GetInfoInt(kRoleTypeKey);
        const float weight = static_cast<float>(static_cast<int>(GetRoleInfoMgr()->GetFileSize(roleType)));
        loaded += weight * static_cast<float>(LoadPercent(*resource)) * 0.01f;
        total += weight;
    }
    const float divisor = total >= kMinProgressWeight ? total : kSmallProgressDivisor;
    out.Integer(static_cast<int32_t>(loaded / divisor * 100.0f));
    return out.Count();
}

static int ClearGameLoadModelProgress(lua_State*)
{
    CPlayerMgr::GetInstance()->ClearResHold();
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(SetHeroIDTo),
    SCRIPT_ENTRY(SetControlPlayerIDTo),
    SCRIPT_ENTRY(SetChgColor),
    SCRIPT_ENTRY(SetChgScale),
    SCRIPT_ENTRY(GetPlayerCurCmdType),
    SCRIPT_ENTRY(SetPlayerRotateByPos),
    SCRIPT_ENTRY(GetPlayerBoundBox),
    SCRIPT_ENTRY(GetPlayerAmount),
    SCRIPT_ENTRY(AddPlayerJump),
    SCRIPT_ENTRY(GetPlayer),
    SCRIPT_ENTRY(SetHeroEdgeSwitch),
    SCRIPT_ENTRY(GetPlayerMgr),
    SCRIPT_ENTRY(GetInGameLoadModelProgress),
    SCRIPT_ENTRY(ClearGameLoadModelProgress),
    SCRIPT_ENTRY(GetGameObj),
};

}  // namespace

ScriptFuncTable ScriptFuncUnitEntries() { return kEntries; }
