// The "CPlayerMgr" script class: the unit registry for the scripts. They create, find, re-key
// and remove units through it, ask it for lists of units by kind, look, camp, visibility or
// sector, and switch the units' shadows for an effect.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "Ludrack/view/Picking.h"
#include "script/ScriptBinding.h"
#include "script/ScriptEntries.h"
#include "units/UnitInfoKeys.h"
#include "Ludrack/view/SelectEffect.h"
#include "script/ScriptClasses.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "zeph.h"

namespace {

const char kClass[] = "CPlayerMgr";
const char kUnitClass[] = "CPlayer";

constexpr int kFanRadiusKey = 1052;

// The engine's single-precision π.
const float kPi = static_cast<float>(4.0 * std::atan(1.0));
const float kTwoPi = 2.0f * kPi;

using Frame = ScriptMethodFrame;

// Registries the scripts made and have not deleted. A "CPlayerMgr" value is a plain pointer
// that any number of script values may share, so a deleted registry is told apart here and
// never reached again.
std::set<CPlayerMgr*>& MadeRegistries()
{
    static std::set<CPlayerMgr*> s_made;
    return s_made;
}

CPlayerMgr* LiveRegistry(void* object)
{
    auto* registry = static_cast<CPlayerMgr*>(object);
    if (!registry) return nullptr;
    if (registry == CPlayerMgr::GetInstance() || MadeRegistries().count(registry)) return registry;
    return nullptr;
}

// Self of a tested method, after its tests: raises the "invalid 'self'" error when none.
CPlayerMgr* TestedRegistry(Frame& frame, lua_State* L)
{
    CPlayerMgr* registry = LiveRegistry(luaex_tousertype(L, 1, nullptr));
    if (!registry) frame.RaiseInvalidSelf();
    return registry;
}

// Self of an untested method: a "CPlayerMgr" value of a live registry, else null.
CPlayerMgr* UntestedRegistry(lua_State* L) { return LiveRegistry(UntestedSelf<CPlayerMgr>(L, kClass)); }

uint64_t ArgUnitId(lua_State* L, int index) { return static_cast<uint64_t>(ScriptToInt64(luaex_tonumber(L, index, 0.0))); }

void PushUnitOrNil(lua_State* L, CPlayer* unit)
{
    if (unit)
        luaex_pushreferencesusertype(L, unit, kUnitClass);
    else
        luaex_pushnil(L);
}

bool IsOneOf(int value, std::initializer_list<int> set)
{
    for (int v : set)
        if (v == value) return true;
    return false;
}

// Walks a copy of the registry in id order, each unit held for its visit, and lists the units
// the filter passes in a new table under 1, 2, ....
template <class Filter>
int PushUnitList(lua_State* L, CPlayerMgr* registry, Filter passes)
{
    CPlayerMgr::PlayerMap units;
    registry->CopyPlayerMap(units);
    luaex_newtable(L);
    int position = 1;
    for (const auto& [id, entry] : units) {
        ref_ptr<CPlayer> unit = entry;
        if (!unit || !passes(*unit)) continue;
        luaex_pushreferencesusertype(L, unit.get(), kUnitClass);
        luaex_rawseti(L, -2, position++);
    }
    return 1;
}

// ---- Tested methods -------------------------------------------------------------------------

// A registry a script made is destroyed (its tables emptied, the units left in the scene). The
// shared registry stays, for the module keeps using it: it is emptied instead.
int Delete(lua_State* L)
{
    Frame frame(L, kClass, "delete");
    frame.Test({});
    CPlayerMgr* registry = TestedRegistry(frame, L);
    if (MadeRegistries().erase(registry)) {
        delete registry;
        return 0;
    }
    registry->DelAllPlayers();
    return 0;
}

int New(lua_State* L)
{
    Frame frame(L, kClass, "new");
    frame.Test({}, Frame::CLASS_TABLE);
    auto* registry = new CPlayerMgr();
    MadeRegistries().insert(registry);
    luaex_pushusertype(L, registry, kClass);
    return 1;
}

int GetPlayerById(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    frame.Test({kMethodNumber});
    ref_ptr<CPlayer> unit = TestedRegistry(frame, L)->GetPlayerById(ArgUnitId(L, 2));
    PushUnitOrNil(L, unit.get());
    return 1;
}

int AddPlayer(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    frame.Test({kMethodNumber, MethodUserType(kUnitClass)});
    CPlayerMgr* registry = TestedRegistry(frame, L);
    registry->AddPlayer(ArgUnitId(L, 2), static_cast<CPlayer*>(luaex_tousertype(L, 3, nullptr)));
    return 0;
}

int CreatePlayer(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    frame.Test({kMethodNumber, kMethodNumber});
    CPlayerMgr* registry = TestedRegistry(frame, L);
    ref_ptr<CPlayer> unit = registry->CreatePlayer(ArgUnitId(L, 2), frame.ArgInt(3));
    PushUnitOrNil(L, unit.get());
    return 1;
}

int CreatePlayerByConfig(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    frame.Test({kMethodNumber, kMethodNumber});
    CPlayerMgr* registry = TestedRegistry(frame, L);
    ref_ptr<CPlayer> unit = registry->CreatePlayerByConfig(ArgUnitId(L, 2), frame.ArgInt(3));
    PushUnitOrNil(L, unit.get());
    return 1;
}

int DelPlayer(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    frame.Test({kMethodNumber});
    TestedRegistry(frame, L)->DelPlayer(ArgUnitId(L, 2));
    return 0;
}

int GetPlayerAmount(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    frame.Test({});
    ScriptResults out(L);
    out.Number(TestedRegistry(frame, L)->GetPlayerAmount());
    return out.Count();
}

int DelAllPlayers(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    frame.Test({});
    TestedRegistry(frame, L)->DelAllPlayers();
    return 0;
}

// The 64-bit id comes back read as unsigned.
int GetPlayerAtWorldPoint(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    frame.Test({kMethodNumber, kMethodNumber, kMethodNumber});
    CPlayerMgr* registry = TestedRegistry(frame, L);
    const uint64_t id = registry->GetPlayerAtWorldPoint(frame.ArgFloat(2), frame.ArgFloat(3), frame.ArgFloat(4));
    ScriptResults out(L);
    out.Number(static_cast<double>(id));
    return out.Count();
}

// Logs when the id is present; the script gets no answer either way.
int IsIdExist(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    frame.Test({kMethodNumber});
    TestedRegistry(frame, L)->LogIfIdExists(ArgUnitId(L, 2));
    return 0;
}

// ---- Untested methods -----------------------------------------------------------------------

int ChangePlayerID(lua_State* L)
{
    if (CPlayerMgr* registry = UntestedRegistry(L)) registry->ChangePlayerID(ArgUnitId(L, 2), ArgUnitId(L, 3));
    return 0;
}

int GetPlayerMgrByRoleType(lua_State* L)
{
    CPlayerMgr* registry = UntestedRegistry(L);
    if (!registry) return 0;
    const int kind = MethodArgInt(L, 2);
    return PushUnitList(L, registry, [kind](const CPlayer& unit) { return unit.GetInfoInt(kKindKey) == kind; });
}

int GetPlayerMgrByLook(lua_State* L)
{
    CPlayerMgr* registry = UntestedRegistry(L);
    if (!registry) return 0;
    const int look = MethodArgInt(L, 2);
    return PushUnitList(L, registry, [look](const CPlayer& unit) { return unit.GetLook() == look; });
}

int GetAllPlayerMgr(lua_State* L)
{
    CPlayerMgr* registry = UntestedRegistry(L);
    if (!registry) return 0;
    return PushUnitList(L, registry, [](const CPlayer&) { return true; });
}

// Either condition lists the unit.
int GetPlayerMgrByCampAndVisible(lua_State* L)
{
    CPlayerMgr* registry = UntestedRegistry(L);
    if (!registry) return 0;
    const int camp = MethodArgInt(L, 2);
    const bool visible = MethodArgBool(L, 3);
    return PushUnitList(L, registry, [camp, visible](const CPlayer& unit) {
        return unit.GetInfoInt(kCampKey) == camp || unit.IsVisible() == visible;
    });
}

// Living units of the camp that a teleport scroll may target: kinds 7, 8, 9 and 2010, and with
// include also 2 and 12.
int GetPlayerMgrTeleportScroll(lua_State* L)
{
    CPlayerMgr* registry = UntestedRegistry(L);
    if (!registry) return 0;
    const int camp = MethodArgInt(L, 2);
    const bool include = MethodArgBool(L, 3);
    return PushUnitList(L, registry, [camp, include](const CPlayer& unit) {
        if (unit.GetInfoInt(kLifeKey) <= 0 || unit.GetInfoInt(kCampKey) != camp) return false;
        const int kind = unit.GetInfoInt(kKindKey);
        return IsOneOf(kind, {7, 8, 9, 2010}) || (include && IsOneOf(kind, {2, 12}));
    });
}

// Brings an angle into [low, low + 2π) by whole turns. Huge values are reduced first, and a value
// that is not finite is left alone (it then passes no comparison), so the loops always end.
float WrapTurns(float angle, float low)
{
    if (!std::isfinite(angle)) return angle;
    if (std::fabs(angle) > 64.0f * kTwoPi) angle = std::fmod(angle, kTwoPi);
    while (angle >= low + kTwoPi) angle -= kTwoPi;
    while (angle < low) angle += kTwoPi;
    return angle;
}

// The units whose bearing from (x0, y0) lies within half the opening angle of the direction
// (degrees). A unit with a negative fan radius is left out; the third and sixth numbers are
// read and not used, so the sector has no range limit.
int GetPlayerListInFan(lua_State* L)
{
    CPlayerMgr* registry = UntestedRegistry(L);
    if (!registry) return 0;
    const float x0 = MethodArgFloat(L, 2);
    const float y0 = MethodArgFloat(L, 3);
    (void)MethodArgFloat(L, 4);
    const float angle = MethodArgFloat(L, 5);
    const float direction = MethodArgFloat(L, 6);
    (void)MethodArgFloat(L, 7);

    const float half = WrapTurns(angle * kPi / 180.0f, 0.0f) / 2.0f;
    const float heading = direction * kPi / 180.0f;
    return PushUnitList(L, registry, [=](const CPlayer& unit) {
        const zeph::Vector3& pos = unit.GetPos();
        const float dx = pos.x - x0;
        const float dy = pos.y - y0;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float radius = std::bit_cast<float>(unit.GetInfoInt(kFanRadiusKey));
        if (!(distance <= distance + radius)) return false;
        float bearing = std::atan2(dy, dx);
        if (bearing < 0.0f) bearing += kTwoPi;
        // w into [-π, π]: more than π goes down a turn, less than -π up a turn.
        float w = bearing - heading;
        if (!std::isfinite(w)) return false;
        if (std::fabs(w) > 64.0f * kTwoPi) w = std::fmod(w, kTwoPi);
        while (w > kPi) w -= kTwoPi;
        while (w < -kPi) w += kTwoPi;
        return -half <= w && w <= half;
    });
}

// The units drawn by the last render whose world position lies within the ground rectangle
// from the point under the screen point (c, b) to the point under (a, d), in drawing order. A
// corner over no ground keeps its NaN, so the rectangle then holds nothing.
int GetInScreenPlayerByRectMouse(lua_State* L)
{
    if (!UntestedRegistry(L)) return 0;
    const int a = MethodArgInt(L, 2);
    const int b = MethodArgInt(L, 3);
    const int c = MethodArgInt(L, 4);
    const int d = MethodArgInt(L, 5);
    const float none = std::numeric_limits<float>::quiet_NaN();
    zeph::Vector3 low(none, none, none);
    zeph::Vector3 high(none, none, none);
    uint64_t unitId = 0;
    PickUnderScreenPoint(c, b, unitId, low, 0, 0);
    PickUnderScreenPoint(a, d, unitId, high, 0, 0);

    luaex_newtable(L);
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (!scene) return 1;
    const zeph::CNodeVisitor* visitor = scene->GetNodeVisitor();
    const int count = visitor->GetSkinAmount();
    int position = 1;
    for (int i = 0; i < count; ++i) {
        zeph::CSkin* skin = visitor->GetSkinByIndex(i);
        if (!skin || skin->GetClassType() != CPlayer::kClassType) continue;
        const zeph::Vector3 at = skin->GetWorldPos();
        if (!(low.x <= at.x && at.x <= high.x && low.y <= at.y && at.y <= high.y)) continue;
        luaex_pushreferencesusertype(L, static_cast<CPlayer*>(skin), kUnitClass);
        luaex_rawseti(L, -2, position++);
    }
    return 1;
}

// Level 0 gives heroes and buildings their shadows back; any other level trades their shadows
// for the named effect. Other kinds get the effect at every level; dead units only lose it.
int ChangePlayerEffectLevel(lua_State* L)
{
    CPlayerMgr* registry = UntestedRegistry(L);
    if (!registry) return 0;
    const int level = MethodArgInt(L, 2);
    const std::string effect = luaex_type(L, 3) == LUA_TSTRING ? luaex_tostring(L, 3, "") : "";
    CPlayerMgr::PlayerMap units;
    registry->CopyPlayerMap(units);
    for (const auto& [id, entry] : units) {
        ref_ptr<CPlayer> unit = entry;
        if (!unit) continue;
        unit->DelEffect(effect.c_str());
        if (unit->GetInfoInt(kLifeKey) <= 0) continue;
        if (IsOneOf(unit->GetInfoInt(kKindKey), {1, 7, 8, 9, 12})) {
            unit->SetShadowCaster(level == 0, false);
            if (level == 0) continue;
        }
        AttachSelectEffect(unit.get(), effect.c_str());
    }
    return 0;
}

// In registration order; the three constructor names share one function.
const ScriptFuncEntry kMethods[] = {
    SCRIPT_ENTRY(Delete),
    SCRIPT_ENTRY(New),
    {"new_local", New},
    {".call", New},
    SCRIPT_ENTRY(GetPlayerById),
    SCRIPT_ENTRY(AddPlayer),
    SCRIPT_ENTRY(CreatePlayer),
    SCRIPT_ENTRY(CreatePlayerByConfig),
    SCRIPT_ENTRY(DelPlayer),
    SCRIPT_ENTRY(GetPlayerAmount),
    SCRIPT_ENTRY(DelAllPlayers),
    SCRIPT_ENTRY(GetPlayerAtWorldPoint),
    SCRIPT_ENTRY(IsIdExist),
    SCRIPT_ENTRY(ChangePlayerID),
    SCRIPT_ENTRY(GetPlayerMgrByRoleType),
    SCRIPT_ENTRY(GetPlayerMgrByLook),
    SCRIPT_ENTRY(GetAllPlayerMgr),
    SCRIPT_ENTRY(GetPlayerMgrByCampAndVisible),
    SCRIPT_ENTRY(ChangePlayerEffectLevel),
    SCRIPT_ENTRY(GetPlayerMgrTeleportScroll),
    SCRIPT_ENTRY(GetInScreenPlayerByRectMouse),
    SCRIPT_ENTRY(GetPlayerListInFan),
};

}  // namespace

void RegisterCPlayerMgrClass(lua_State* L) { RegisterScriptClass(L, kClass, "", ScriptEmptyFunction, kMethods); }

void DeleteScriptMadeRegistries()
{
    // Taken out of the set first: a unit released here must find no registry of the set.
    std::set<CPlayerMgr*> made;
    made.swap(MadeRegistries());
    for (CPlayerMgr* registry : made) delete registry;
}
