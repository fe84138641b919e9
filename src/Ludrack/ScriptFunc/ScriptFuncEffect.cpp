// Script globals of the skill effects and hit processes: catch links and hooks, beam chains,
// zoom effects, ground sweeps, projectiles, rush hits, continuous and plain table effects. They
// convert and check their arguments; the world object and the effect managers do the work.
#include <cmath>
#include <cstdint>
#include <string>

#include "Ludrack/skills/ContinueEffectMgr.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "Ludrack/skills/WorldEffects.h"
#include "fog/EffectCB.h"
#include "script/ScriptBinding.h"
#include "units/ConnectEffectMgr.h"
#include "units/EffectConfig.h"
#include "units/PlayerMgr.h"
#include "units/RushHitMgr.h"
#include "zeph_scene.h"

namespace {

// A catch link is named to the scripts by a number kept on its node, never by its address: the
// number cannot point at freed memory, and a link that left the scene root is simply not found.
constexpr char kCatchHandle[] = "catchHandle";

zeph::CNode* SceneRoot() { return zeph::GetSceneManager(0)->GetRootNode(); }

uint32_t NextCatchHandle()
{
    static uint32_t last = 0;
    if (++last == 0) ++last;  // 0 stays the answer for "no link"
    return last;
}

zeph::CNode* FindCatchLink(uint32_t handle)
{
    zeph::CNode* root = SceneRoot();
    for (int i = 0; i < root->GetChildCount(); ++i) {
        zeph::CNode* child = root->GetChild(i);
        const zeph::Any* value = child ? child->GetUserData(kCatchHandle) : nullptr;
        if (value && value->isInt() && static_cast<uint32_t>(value->getInt()) == handle) return child;
    }
    return nullptr;
}

bool UnitExists(uint64_t id) { return CPlayerMgr::GetInstance()->GetPlayerById(id).get() != nullptr; }

// CatchEffect(name, segments, x1, y1, z1, x2, y2, z2) → the link's handle, or 0 for an unknown
// name. The link starts 100 above the second point and is stretched and turned toward the first.
static int CatchEffect(lua_State* L)
{
    ScriptArgs args(L);
    std::string name;
    int32_t segments = 0;
    float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    if (!args.Exactly(8) || !args.String(name) || !args.Int32(segments) || !args.Float(x1) || !args.Float(y1) ||
        !args.Float(z1) || !args.Float(x2) || !args.Float(y2) || !args.Float(z2)) {
        return 0;
    }
    const float dz = (z1 + 100.0f) - (z2 + 100.0f);
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float stretch = segments == 0 ? 1.0f : length / static_cast<float>(segments);
    const float ground = std::sqrt(dx * dx + dy * dy);
    const float pitch = dz != 0.0f ? std::atan(dz / ground) : 0.0f;
    const float heading = CalcPlaneAngle(x2, y2, x1, y1) + 3.14159f;

    ScriptResults out(L);
    ref_ptr<zeph::CEffect> effect = CreateEffectByName(name.c_str());
    if (!effect) {
        out.Number(0);
        return out.Count();
    }
    const uint32_t handle = NextCatchHandle();
    effect->SetUserData(kCatchHandle, zeph::Any(static_cast<int>(handle)));
    SceneRoot()->AddChild(effect.get());
    effect->SetPos(x2, y2, z2 + 100.0f);
    effect->SetRotate(6.283185f - pitch, 0.0f, 6.283185f - heading);
    effect->SetScale(1.0f, stretch, 1.0f);
    out.UInt32(handle);
    return out.Count();
}

// DeleteCatchEffect(link): the handle CatchEffect gave, or an effect or node value; the link
// leaves the scene root. A stale handle does nothing.
static int DeleteCatchEffect(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(1)) return 0;
    zeph::CNode* node = nullptr;
    if (args.IsNumber(1)) {
        node = FindCatchLink(ScriptToUInt32(args.ReadNumber(1)));
    } else if (!args.Node(node)) {
        return 0;
    }
    if (node && node->GetParent() == SceneRoot()) SceneRoot()->RemoveChild(node);
    return 0;
}

// CatchEffectTest(name, ignored, tx, ty, tz, x2, y2, z2, unitId, speedOut, length, speedBack)
// → 1 when a hook started, -1 when it could not; nothing without the unit.
static int CatchEffectTest(lua_State* L)
{
    ScriptArgs args(L);
    CatchEffectRequest request;
    std::string name;
    double ignored = 0.0;
    zeph::Vector3& target = request.m_vTarget;
    zeph::Vector3& second = request.m_vSecond;
    if (!args.Exactly(12) || !args.String(name) || !args.Number(ignored) || !args.Float(target.x) ||
        !args.Float(target.y) || !args.Float(target.z) || !args.Float(second.x) || !args.Float(second.y) ||
        !args.Float(second.z) || !args.UnitId(request.m_nUnitId) || !args.Float(request.m_fSpeedOut) ||
        !args.Float(request.m_fLength) || !args.Float(request.m_fSpeedBack)) {
        return 0;
    }
    if (!UnitExists(request.m_nUnitId)) return 0;
    request.m_strName = name.c_str();
    ScriptResults out(L);
    out.Integer(CGameObj::Instance()->StartCatchEffect(request));
    return out.Count();
}

// CatchEffectStop(unitId, keep, otherId).
static int CatchEffectStop(lua_State* L)
{
    ScriptArgs args(L);
    uint64_t unitId = 0;
    uint64_t otherId = 0;
    int32_t keep = 0;
    if (!args.Exactly(3) || !args.UnitId(unitId) || !args.Int32(keep) || !args.UnitId(otherId)) return 0;
    CGameObj::Instance()->StopCatchEffect(unitId, keep, otherId);
    return 0;
}

// CatchEffectSetGoBack(unitId): every hook of the unit starts retracting.
static int CatchEffectSetGoBack(lua_State* L)
{
    ScriptArgs args(L);
    uint64_t unitId = 0;
    if (!args.Exactly(1) || !args.UnitId(unitId)) return 0;
    CGameObj::Instance()->SetCatchEffectGoBack(unitId);
    return 0;
}

// DeadlyConnectEffect(name, length, ids, count): the chain keyed by the first id is rebuilt from
// the table's first count entries and drawn. A non-number entry ends the call there, with the
// chain rebuilt so far and not drawn.
static int DeadlyConnectEffect(lua_State* L)
{
    ScriptArgs args(L);
    std::string name;
    int32_t length = 0;
    if (!args.Exactly(4) || !args.String(name) || !args.Int32(length)) return 0;
    uint64_t key = 0;
    if (args.IsNumber(4) && luaex_type(L, 3) == LUA_TTABLE) {
        const int64_t count = ScriptToInt64(args.ReadNumber(4));
        const int64_t wanted = count < 0 ? 0 : (count > INT32_MAX ? INT32_MAX : count);
        int64_t read = 0;
        CConnectEffectMgr* chains = CConnectEffectMgr::GetInstance();
        ForEachScriptUnitId(L, 3, count, [&](uint64_t id) {
            if (read++ == 0) {
                key = id;
                chains->Remove(key);
            }
            chains->AddUnit(key, id);
        });
        if (read < wanted) return 0;
    }
    CConnectEffectMgr::GetInstance()->Draw(key, name.c_str(), length);
    return 0;
}

// AddZTXCSill01EffectZoom(name, x1, y1, z1, x2, y2, z2): a zoom effect stretched between the
// points. Returns nothing: the caller gets no stray value of its own stack back.
static int AddZTXCSill01EffectZoom(lua_State* L)
{
    ScriptArgs args(L);
    std::string name;
    float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    if (!args.Exactly(7) || !args.String(name) || !args.Float(x1) || !args.Float(y1) || !args.Float(z1) ||
        !args.Float(x2) || !args.Float(y2) || !args.Float(z2)) {
        return 0;
    }
    CGameObj::Instance()->AddZoomEffect(name.c_str(), x1, y1, z1, x2, y2, z2);
    return 0;
}

// DelMoveNode(unitId): the unit's move target is forgotten.
static int DelMoveNode(lua_State* L)
{
    ScriptArgs args(L);
    uint64_t unitId = 0;
    if (!args.Exactly(1) || !args.UnitId(unitId)) return 0;
    CGameObj::Instance()->DelMoveTarget(unitId);
    return 0;
}

// RushHittedSkillSetValue(unitId, range, campFilter, hitLimit, fifth, sixth): the values go to
// the rush record in this order; a zero range only removes the unit's record.
static int RushHittedSkillSetValue(lua_State* L)
{
    ScriptArgs args(L);
    uint32_t unitId = 0;
    int32_t values[5] = {};
    if (!args.Exactly(6) || !args.UInt32(unitId)) return 0;
    for (int32_t& value : values) {
        if (!args.Int32(value)) return 0;
    }
    CRushHitMgr::GetInstance()->Register(unitId, values[0], values[1], values[2], values[3], values[4]);
    return 0;
}

// EffectHittedSetValue(name, step, ex, ey, ez, x2, y2, z2, unitId, speed, length, tag, once,
// campFilter, margin) → the sweep's index, or -1; nothing without the unit.
static int EffectHittedSetValue(lua_State* L)
{
    ScriptArgs args(L);
    EffectHitRequest request;
    std::string name;
    double once = 0.0;
    double margin = 0.0;
    zeph::Vector3& end = request.m_vEnd;
    zeph::Vector3& second = request.m_vSecond;
    if (!args.Exactly(15) || !args.String(name) || !args.Float(request.m_fStep) || !args.Float(end.x) ||
        !args.Float(end.y) || !args.Float(end.z) || !args.Float(second.x) || !args.Float(second.y) ||
        !args.Float(second.z) || !args.UnitId(request.m_nUnitId) || !args.Float(request.m_fSpeed) ||
        !args.Float(request.m_fLength) || !args.Int32(request.m_nTag) || !args.Number(once) ||
        !args.Int32(request.m_nCampFilter) || !args.Number(margin)) {
        return 0;
    }
    if (!UnitExists(request.m_nUnitId)) return 0;
    request.m_strName = name.c_str();
    request.m_bVision = ScriptToInt64(once) == 1;
    request.m_fMargin = static_cast<float>(ScriptToInt32(margin));
    ScriptResults out(L);
    out.Integer(CGameObj::Instance()->EffectHittedSetValue(request));
    return out.Count();
}

// BulletEffectHittedSetValue(unitId, effect, int3, int4, halfSize, real6, int7, int8): a hit
// process bound to the effect node; the id keeps its sign.
static int BulletEffectHittedSetValue(lua_State* L)
{
    ScriptArgs args(L);
    uint64_t unitId = 0;
    zeph::CNode* effect = nullptr;
    int32_t int3 = 0, int4 = 0, int7 = 0, int8 = 0;
    float halfSize = 0.0f, real6 = 0.0f;
    if (!args.Exactly(8) || !args.SignedUnitId(unitId) || !args.Node(effect) || !args.Int32(int3) ||
        !args.Int32(int4) || !args.Float(halfSize) || !args.Float(real6) || !args.Int32(int7) || !args.Int32(int8)) {
        return 0;
    }
    if (!UnitExists(unitId)) return 0;
    CGameObj::Instance()->AddBulletHit(unitId, effect, int3, int4, halfSize, real6, int7, int8);
    return 0;
}

// CreateEffect2(name [, camp]) → a "CEffect" not yet in the scene, drawn fog-aware; nothing for
// an empty or unknown name.
static int CreateEffect2(lua_State* L)
{
    ScriptArgs args(L);
    const std::string name = args.ReadString(1);
    if (name.empty()) return 0;
    ref_ptr<zeph::CEffect> effect = CreateEffectByName(name.c_str());
    if (!effect) return 0;
    if (args.Count() > 1) effect->SetUserData("camp", zeph::Any(static_cast<int>(ScriptToInt32(args.ReadNumber(2)))));
    effect->SetCallBack(GetEffectCB());
    ScriptResults out(L);
    out.Object(effect.get(), "CEffect");
    return out.Count();
}

// A nil argument reads as its default; anything else must be a number.
bool FloatOr(ScriptArgs& args, float def, float& out)
{
    if (luaex_type(args.State(), args.Next()) == LUA_TNIL) {
        out = def;
        args.MoveTo(args.Next() + 1);
        return true;
    }
    return args.Float(out);
}

// SetEffectScaleY(node, dx, dy, dz, length): the node stretched along y to the vector's length
// over length; length 0 takes the node's own height along y, and a node without one is left
// alone (it would scale by infinity).
static int SetEffectScaleY(lua_State* L)
{
    ScriptArgs args(L);
    zeph::CNode* node = nullptr;
    float dx = 1.0f, dy = 1.0f, dz = 1.0f, length = 0.0f;
    if (!args.Exactly(5) || !args.Node(node) || !FloatOr(args, 1.0f, dx) || !FloatOr(args, 1.0f, dy) ||
        !FloatOr(args, 1.0f, dz) || !FloatOr(args, 0.0f, length)) {
        return 0;
    }
    if (length == 0.0f) {
        const zeph::AxisAlignedBox& box = node->GetBoundingBox();
        if (!box.isFinite()) return 0;
        length = box.getMaximum().y - box.getMinimum().y;
        if (!(length > 0.0f)) return 0;
    }
    node->SetScale(1.0f, std::sqrt(dx * dx + dy * dy + dz * dz) / length, 1.0f);
    return 0;
}

// PunctureEffectHittedSetValue(ownerId, tag1, tag2, name, radius, speed, x, y, z): the owner's
// piercing projectile from (x, y, z); the id keeps its sign.
static int PunctureEffectHittedSetValue(lua_State* L)
{
    ScriptArgs args(L);
    uint64_t ownerId = 0;
    int32_t tag1 = 0, tag2 = 0;
    std::string name;
    float radius = 0.0f, speed = 0.0f;
    zeph::Vector3 start;
    if (!args.Exactly(9) || !args.SignedUnitId(ownerId) || !args.Int32(tag1) || !args.Int32(tag2) ||
        !args.String(name) || !args.Float(radius) || !args.Float(speed) || !args.Float(start.x) ||
        !args.Float(start.y) || !args.Float(start.z)) {
        return 0;
    }
    CGameObj::Instance()->AddPunctureHit(ownerId, tag1, tag2, String(name.c_str()), radius, speed, start);
    return 0;
}

// DelBulletEffect(unitId): the unit's projectile hit processes stop.
static int DelBulletEffect(lua_State* L)
{
    ScriptArgs args(L);
    uint64_t unitId = 0;
    if (!args.Exactly(1) || !args.UnitId(unitId)) return 0;
    CGameObj::Instance()->DelBulletEffect(unitId);
    return 0;
}

// PunctureEffectHittedRemove(unitId): the unit's piercing projectile is dropped.
static int PunctureEffectHittedRemove(lua_State* L)
{
    ScriptArgs args(L);
    uint64_t unitId = 0;
    if (!args.Exactly(1) || !args.UnitId(unitId)) return 0;
    CGameObj::Instance()->RemovePunctureHit(unitId);
    return 0;
}

// AddContinueEffect(unitId, kind, count, interval, start): no count check. The id keeps its
// sign; count keeps the low 32 bits of its 64-bit truncation and goes third, as the manager's
// interval.
static int AddContinueEffect(lua_State* L)
{
    ScriptArgs args(L);
    uint64_t unitId = 0;
    int32_t kind = 0, interval = 0;
    int64_t count = 0;
    bool start = false;
    if (!args.SignedUnitId(unitId) || !args.Int32(kind) || !args.Int64(count) || !args.Int32(interval) ||
        !args.Flag(start)) {
        return 0;
    }
    GetContinueEffectMgr()->AddEffect(unitId, kind, static_cast<int32_t>(static_cast<uint32_t>(count)), interval,
                                      start);
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(CatchEffect),
    SCRIPT_ENTRY(CatchEffectSetGoBack),
    SCRIPT_ENTRY(DeleteCatchEffect),
    SCRIPT_ENTRY(CatchEffectTest),
    SCRIPT_ENTRY(CatchEffectStop),
    SCRIPT_ENTRY(DeadlyConnectEffect),
    SCRIPT_ENTRY(AddZTXCSill01EffectZoom),
    SCRIPT_ENTRY(DelMoveNode),
    SCRIPT_ENTRY(RushHittedSkillSetValue),
    SCRIPT_ENTRY(EffectHittedSetValue),
    SCRIPT_ENTRY(BulletEffectHittedSetValue),
    SCRIPT_ENTRY(CreateEffect2),
    SCRIPT_ENTRY(SetEffectScaleY),
    SCRIPT_ENTRY(PunctureEffectHittedSetValue),
    SCRIPT_ENTRY(DelBulletEffect),
    SCRIPT_ENTRY(PunctureEffectHittedRemove),
    SCRIPT_ENTRY(AddContinueEffect),
};

}  // namespace

ScriptFuncTable ScriptFuncEffectEntries() { return kEntries; }
