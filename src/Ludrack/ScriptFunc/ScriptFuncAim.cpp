// Script globals that aim skills and switch debugging aids: the skill cursor and click effect,
// points and rotations between positions, the point-in-quadrilateral test, a bit test, the
// overhead id labels, hit-box and physics drawing, the mouse-position overlay, the profiler,
// the edit mode and the scene's XML export.
//
// SysDetailLog is bound here once the engine keeps its live-object counters.
#include <cmath>
#include <cstdint>
#include <string>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/ViewWindow.h"
#include "Ludrack/map/ReplayMgr.h"
#include "Ludrack/view/SkillCursorState.h"
#include "Ludrack/ScriptFunc/AimGeometry.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/Log.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "types/EngineString.h"
#include "script/ScriptBinding.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "units/PlayerMgr.h"
#include "Ludrack/skills/SkillRangeMgr.h"
#include "physics/PhysNode.h"
#include "units/Player.h"
#include "windows.h"
#include "zeph.h"
#include "zeph_live.h"
#include "zeph_path.h"

namespace {

// ---- Skill targeting ----------------------------------------------------------------------

// StartSkill(mode, range, a, b, campFilter): targeting starts in the mode.
static int StartSkill(lua_State* L)
{
    ScriptArgs args(L);
    int32_t mode = 0, a = 0, campFilter = 0;
    float range = 0, b = 0;
    if (!args.Exactly(5) || !args.Int32(mode) || !args.Float(range) || !args.Int32(a) || !args.Float(b) ||
        !args.Int32(campFilter))
        return 0;
    CSkillRangeMgr::GetInstance()->StartSkillRange(mode, range, a, b, campFilter);
    return 0;
}

// GetInSkillPlayer(ids, count): the listed units are tinted as affected. The old list gets its
// colours back before any test.
static int GetInSkillPlayer(lua_State* L)
{
    CSkillRangeMgr* targeting = CSkillRangeMgr::GetInstance();
    targeting->ClearTintedUnits();
    ScriptArgs args(L);
    if (!args.Exactly(2) || !args.IsNumber(2) || luaex_type(L, 1) != LUA_TTABLE) return 0;
    ForEachScriptUnitId(L, 1, ScriptToInt64(args.ReadNumber(2)), [targeting](uint64_t id) { targeting->AddTintedUnit(id); });
    return 0;
}

static int EndSkillRangeShow(lua_State*)
{
    CSkillRangeMgr::GetInstance()->EndSkillRange();
    return 0;
}

// DrawSkillRangeCircle(radius, height, unitId, campFilter): the range circle under the unit,
// in world units.
static int DrawSkillRangeCircle(lua_State* L)
{
    ScriptArgs args(L);
    float radius = 0, height = 0;
    uint64_t unitId = 0;
    int32_t campFilter = 0;
    if (!args.Float(radius) || !args.Float(height) || !args.UnitId(unitId) || !args.Int32(campFilter)) return 0;
    const float scale = CGameObj::Instance()->m_fUnitScale;
    CSkillRangeMgr::GetInstance()->SetRangeCircle(unitId, campFilter, 1, radius * scale, height * scale);
    return 0;
}

static int StopDrawSkillRangeCircle(lua_State*)
{
    CSkillRangeMgr::GetInstance()->SetRangeCircle(0, 0, 0, 0.0f, 0.0f);
    return 0;
}

// SetSkillRangeCircleParam(seven numbers): the indicator divisors, all or none.
static int SetSkillRangeCircleParam(lua_State* L)
{
    ScriptArgs args(L);
    float values[7];
    for (float& value : values)
        if (!args.Float(value)) return 0;
    CSkillRangeMgr::GetInstance()->SetDivisors(values);
    return 0;
}

// SetSkillCursorParam(n): while the switch is 0 the hover may put the normal cursor back.
static int SetSkillCursorParam(lua_State* L)
{
    ScriptArgs args(L);
    int32_t value = 0;
    if (!args.Int32(value)) return 0;
    GetSkillCursorState().m_nSkillCursor = value;
    return 0;
}

static int SetMouseClickRangeSkillEffectDisPlay(lua_State* L)
{
    ScriptArgs args(L);
    bool on = false;
    if (!args.Exactly(1) || !args.Flag(on)) return 0;
    CGameObj::Instance()->m_bClickRangeEffect = on;
    return 0;
}

// ---- Geometry -----------------------------------------------------------------------------

void PushPoint(ScriptResults& out, const zeph::Vector3& p)
{
    out.Number(p.x);
    out.Number(p.y);
    out.Number(p.z);
}

bool ReadPoint(ScriptArgs& args, zeph::Vector3& p) { return args.Float(p.x) && args.Float(p.y) && args.Float(p.z); }

// GetTargetPosByFaceToLength(length, unitId) -> the point length ahead of the unit.
static int GetTargetPosByFaceToLength(lua_State* L)
{
    ScriptArgs args(L);
    float length = 0;
    uint64_t id = 0;
    if (!args.Exactly(2) || !args.Float(length) || !args.UnitId(id)) return 0;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(id);
    if (!unit) return 0;
    ScriptResults out(L);
    PushPoint(out, PointAhead(unit->GetPos(), unit->GetRotate(), length));
    return out.Count();
}

// GetTargetPosByTwoPointAndDegreeAndLength(p1, p2, degrees, length) -> the point length from p1
// along the direction to p2 turned by degrees about the vertical.
static int GetTargetPosByTwoPointAndDegreeAndLength(lua_State* L)
{
    ScriptArgs args(L);
    zeph::Vector3 from, to;
    float degrees = 0, length = 0;
    if (!args.Exactly(8) || !ReadPoint(args, from) || !ReadPoint(args, to) || !args.Float(degrees) ||
        !args.Float(length))
        return 0;
    ScriptResults out(L);
    PushPoint(out, PointTurnedToward(from, to, degrees, length));
    return out.Count();
}

// The shortest rotation from the reference direction to the direction p1 -> p2, as w, x, y, z.
int PushRotationFrom(lua_State* L, const zeph::Vector3& reference)
{
    ScriptArgs args(L);
    zeph::Vector3 from, to;
    if (!args.Exactly(6) || !ReadPoint(args, from) || !ReadPoint(args, to)) return 0;
    const zeph::Quaternion q = reference.getRotationTo(to - from);
    ScriptResults out(L);
    out.Number(q.w);
    out.Number(q.x);
    out.Number(q.y);
    out.Number(q.z);
    return out.Count();
}

static int GetTwoPointPosRotation(lua_State* L) { return PushRotationFrom(L, zeph::Vector3(0, -1, 0)); }
static int GetTwoPointPosRotationByX(lua_State* L) { return PushRotationFrom(L, zeph::Vector3(-1, 0, 0)); }
static int GetTwoPointPosRotationByZ(lua_State* L) { return PushRotationFrom(L, zeph::Vector3(0, 0, -1)); }

// GetWorldRotateByPoint(x1, y1, x2, y2) -> the heading from the first point to the second in
// degrees. The first three values are narrowed to single precision, the fourth is not.
static int GetWorldRotateByPoint(lua_State* L)
{
    ScriptArgs args(L);
    float x1 = 0, y1 = 0, x2 = 0;
    double y2 = 0;
    if (!args.Exactly(4) || !args.Float(x1) || !args.Float(y1) || !args.Float(x2) || !args.Number(y2)) return 0;
    ScriptResults out(L);
    out.Number(std::atan2(y2 - y1, static_cast<double>(x2) - x1) * 57.295784);
    return out.Count();
}

// WorldRotate2RoleRotate(angle) and RoleRotate2WorldRotate(angle): one function.
static int WorldRotate2RoleRotate(lua_State* L)
{
    ScriptArgs args(L);
    int64_t angle = 0;
    if (!args.Exactly(1) || !args.Int64(angle)) return 0;
    ScriptResults out(L);
    out.Number(static_cast<double>(QuarterTurnDegrees(angle)));
    return out.Count();
}

// PtInPolygonARC(five vertices, point) -> 1 when the point is inside or on the path, else 0.
static int PtInPolygonARC(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(12)) return 0;
    int32_t v[12];
    for (int32_t& value : v)
        if (!args.Int32(value)) return 0;
    const IntPoint path[5] = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}, {v[8], v[9]}};
    ScriptResults out(L);
    out.Number(PointInPathByWinding(path, {v[10], v[11]}) ? 1 : 0);
    return out.Count();
}

// BitTest(value, n) -> bit n - 1 of the value's low 32 bits, for n from 1 to 32.
static int BitTest(lua_State* L)
{
    ScriptArgs args(L);
    int64_t value = 0, n = 0;
    if (!args.Exactly(2) || !args.Int64(value) || !args.Int64(n)) return 0;
    ScriptResults out(L);
    if (n < 1 || n > 32) {
        LogPrintf(0, 1, "BitTest Error: Out of range %d(32)", static_cast<int>(n));
        out.Number(0);
        return out.Count();
    }
    out.Number((static_cast<uint32_t>(value) >> (n - 1)) & 1u);
    return out.Count();
}

// ---- Debugging and editor -----------------------------------------------------------------

// SetIDShow(mode): 1 labels every unit with its id.
static int SetIDShow(lua_State* L)
{
    ScriptArgs args(L);
    int32_t mode = 0;
    if (!args.Exactly(1) || !args.Int32(mode)) return 0;
    CHeadTopMgr::GetInstance()->SetDebugLabelMode(mode);
    return 0;
}

static int outputString(lua_State* L)
{
    ScriptArgs args(L);
    std::string text;
    if (!args.Exactly(1) || !args.String(text)) return 0;
    OutputDebugStringA(text.c_str());
    return 0;
}

// DrawHittedBoxSetValue(n): the hit processes draw their boxes while the switch is 1.
static int DrawHittedBoxSetValue(lua_State* L)
{
    ScriptArgs args(L);
    int32_t value = 0;
    if (!args.Exactly(1) || !args.Int32(value)) return 0;
    CGameObj::Instance()->m_nDrawHitBox = value;
    return 0;
}

// EnablePhysRender(on): the first argument's truth, untested.
static int EnablePhysRender(lua_State* L)
{
    const bool on = ScriptArgs(L).ReadBoolean(1, false);
    if (zeph::CPhysOper* physics = CGameObj::Instance()->m_pPhysOper.get()) physics->EnableDebugRender(on);
    return 0;
}

// ShowMousePos(on): the first argument's truth, untested.
static int ShowMousePos(lua_State* L)
{
    CGameObj::Instance()->m_bShowMousePos = ScriptArgs(L).ReadBoolean(1, false);
    return 0;
}

static int Profile(lua_State*)
{
    if (zeph::CSystem* system = zeph::GetSystem()) system->SetProfileEnabled(!system->GetProfileEnabled());
    return 0;
}

constexpr UINT_PTR kEditTimerId = 100;

// The edit mode's one-second timer on the game window: fires the script event once.
void CALLBACK EditTimerProc(HWND /*hwnd*/, UINT /*message*/, UINT_PTR /*id*/, DWORD /*time*/)
{
    SystemEventMgr::Instance()->PushArgInt(1);
    SystemEventMgr::Instance()->FireEvent(kScriptCategory, kEditTimerEvent, kEverySubId);
    KillTimer(g_hGameWnd, kEditTimerId);
}

// InitialiszeModeEdit(): outside game mode 1, edit mode (3) starts and fires its script event
// after a second.
static int InitialiszeModeEdit(lua_State*)
{
    CReplayMgr* replays = GetReplayMgr();
    if (replays->m_nGameMode == 1) return 0;
    replays->m_nGameMode = 3;
    SetTimer(g_hGameWnd, kEditTimerId, 1000, EditTimerProc);
    return 0;
}

// ExportNodeXML(path): the scene as XML, to a file inside the work folder only; a path that
// leaves it is refused.
static int ExportNodeXML(lua_State* L)
{
    ScriptArgs args(L);
    std::string path;
    if (!args.Exactly(1) || !args.String(path)) return 0;
    std::string inside;
    if (!zeph::NameInsideFolder(GetWorkFolder().c_str(), path, inside)) {
        LogPrintf(0, 1, "ExportNodeXML: %s leaves the work folder", path.c_str());
        return 0;
    }
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (!scene || !scene->GetRootNode()) return 0;
    std::string file = GetWorkFolder().c_str();
    if (!file.empty() && file.back() != '/' && file.back() != '\\') file += '/';
    scene->GetRootNode()->Export((file + inside).c_str(), false);
    return 0;
}

// SysDetailLog(): the live objects per class, one log line each. The engine counts only some of
// its classes; the others read 0.
static int SysDetailLog(lua_State* /*L*/)
{
    const auto live = [](zeph::LiveClass liveClass) { return static_cast<int>(zeph::LiveObjectCount(liveClass)); };
    const struct {
        const char* format;
        int count;
    } lines[] = {
        {"Effect Amount:%d", live(zeph::LIVE_EFFECT)},
        {"Player Amount:%d", CPlayer::GetLiveCount()},
        {"Entity Amount:%d", live(zeph::LIVE_ENTITY)},
        {"Sound Amount:%d", live(zeph::LIVE_SOUND)},
        {"Node Amount:%d", live(zeph::LIVE_NODE)},
        {"Line Amount:%d", 0},
        {"RoleImage Amount:%d", live(zeph::LIVE_ROLE)},
        {"Camera Amount:%d", 0},
        {"SocketNode Amount:%d", 0},
        {"Skin Amount:%d", live(zeph::LIVE_SKIN)},
        {"SoundListener Amount:%d", zeph::GetSoundListener() ? 1 : 0},
        {"Terrain Amount:%d", live(zeph::LIVE_TERRAIN)},
        {"TerrainTrunk Amount:%d", 0},
        {"Phys Amount:%d", zeph::GetPhysNodeCount()},
    };
    LogPrintf(LOG_MAIN, LOG_ERR, "app...................................");
    for (const auto& line : lines) LogPrintf(LOG_MAIN, LOG_ERR, line.format, line.count);
    LogPrintf(LOG_MAIN, LOG_ERR, "platform...................................");
    // The engine's own report joins here once the engine offers one.
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(StartSkill),
    SCRIPT_ENTRY(EndSkillRangeShow),
    SCRIPT_ENTRY(GetInSkillPlayer),
    SCRIPT_ENTRY(DrawSkillRangeCircle),
    SCRIPT_ENTRY(StopDrawSkillRangeCircle),
    SCRIPT_ENTRY(SetSkillRangeCircleParam),
    SCRIPT_ENTRY(SetMouseClickRangeSkillEffectDisPlay),
    SCRIPT_ENTRY(SetSkillCursorParam),
    SCRIPT_ENTRY(GetTargetPosByFaceToLength),
    SCRIPT_ENTRY(GetTargetPosByTwoPointAndDegreeAndLength),
    SCRIPT_ENTRY(GetTwoPointPosRotation),
    SCRIPT_ENTRY(GetTwoPointPosRotationByX),
    SCRIPT_ENTRY(GetTwoPointPosRotationByZ),
    SCRIPT_ENTRY(GetWorldRotateByPoint),
    SCRIPT_ENTRY(WorldRotate2RoleRotate),
    ScriptFuncEntry{"RoleRotate2WorldRotate", WorldRotate2RoleRotate},
    SCRIPT_ENTRY(PtInPolygonARC),
    SCRIPT_ENTRY(BitTest),
    SCRIPT_ENTRY(SetIDShow),
    SCRIPT_ENTRY(outputString),
    SCRIPT_ENTRY(DrawHittedBoxSetValue),
    SCRIPT_ENTRY(EnablePhysRender),
    SCRIPT_ENTRY(ShowMousePos),
    SCRIPT_ENTRY(Profile),
    SCRIPT_ENTRY(InitialiszeModeEdit),
    SCRIPT_ENTRY(ExportNodeXML),
    SCRIPT_ENTRY(SysDetailLog),
};

}  // namespace

ScriptFuncTable ScriptFuncAimEntries() { return kEntries; }
