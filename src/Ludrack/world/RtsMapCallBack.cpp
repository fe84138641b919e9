/*
 * Turns the navigation library's callbacks into changes to units and the world, and into script
 * events. A move only stores a target, turns the unit and starts its run;
 * CGameObj::UpdateRoleMotion does the gliding, frame by frame. A stop clears that target and sets
 * the position directly. The unit's attributes decide how much of this happens: jumping, held or
 * no-stop units leave the handlers early. Script events take their arguments from the shared
 * channel, so the pushes must come right before FireEvent and in the order the scripts read them.
 */
#include "Ludrack/world/RtsMapCallBack.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/Picking.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "core/ScriptEventIds.h"
#include "units/UnitInfoKeys.h"
#include "core/SystemEventMgr.h"
#include "network/NetworkManager.h"
#include "units/ActionQueueItem.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"

namespace {

constexpr float kModelFacingOffset = 1.570796f;  // models face -y; the library's heading is from +x
constexpr unsigned kFrameMs = 50;

constexpr int kAttrMoveSpeed = 1046;
constexpr int kAttrMoveSpeedBonus = 1064;
constexpr int kAttrNoStop = 2088;
constexpr int kAttrHoldAction = 2137;
constexpr int kAttrAltRun = 2200;
constexpr int kAttrRestartRun = 2201;

constexpr int kRunAction = 105;
constexpr int kAltRunAction = 113;
constexpr int kStopAction = 101;

constexpr unsigned kStopTurnOnly = 19;
constexpr unsigned kStopPlaceOnly = 11;
constexpr unsigned kStopPuncture = 20;

// Ids reach the callback as 32 bits; the registry keys them with the high half 0.
ref_ptr<CPlayer> UnitOf(uint32_t id)
{
    // Id 0 is answered without a lookup; callers handle it like an unknown unit and do nothing.
    if (id == 0) return nullptr;
    return CPlayerMgr::GetInstance()->GetPlayerById(static_cast<uint64_t>(id));
}

bool IsScriptedMoveType(unsigned type)
{
    switch (type) {
    case 16: case 17: case 18: case 20: case 34: case 35: case 36: return true;
    default: return false;
    }
}

// The script event a stop of this type announces, 0 for none.
int StopEventOf(unsigned type)
{
    switch (type) {
    case 15: return kStopEvent15;
    case 16: return kStopEvent16;
    case 17: return kStopEvent17;
    case kStopPuncture: return kStopEventPuncture;
    case 34: return kStopEvent34;
    case 35: return kStopEvent35;
    case 36: return kStopEvent36;
    default: return 0;
    }
}

// Only the z angle carries the heading; the x and y angles are set back to 0 with each turn.
void Face(CPlayer& unit, float direction) { unit.SetRotate(0.0f, 0.0f, direction + kModelFacingOffset); }

// The run animation's speed: the move speed over the role's frame length, undone by the model's
// own scale and brought into world units. A role table or model that would divide by zero plays
// at normal speed instead of an endless or undefined one.
float RunSpeedOf(const CPlayer& unit)
{
    // Two script-set 32-bit attributes: their sum needs 64 bits.
    const int64_t speed = static_cast<int64_t>(unit.GetInfoInt(kAttrMoveSpeed)) + unit.GetInfoInt(kAttrMoveSpeedBonus);
    const int frameLength = GetRoleInfoMgr()->GetMoveFrameLength(unit.GetInfoInt(kRoleTypeKey));
    const float scaleZ = unit.GetScale().z;
    // Speeds of 300 + 60 over a frame length of 120 give 3, a model scale of 1.5 makes it 2, and
    // the world's unit scale multiplies that. The division is done in floating point, so a zero
    // divisor yields an infinity or NaN for the test below to catch.
    const float playback = static_cast<float>(speed) / static_cast<float>(frameLength) / scaleZ *
                           CGameObj::Instance()->m_fUnitScale;
    return std::isfinite(playback) ? playback : 1.0f;
}

}  // namespace

void CRtsMapCallBack::OnUnitMove(int id, float x, float y, float direction, unsigned moveType)
{
    // Goes through 32 unsigned bits first: -1 becomes 4294967295 with a zero high half, where
    // widening the int directly would fill the high half with ones.
    const uint32_t unitId = static_cast<uint32_t>(id);
    ref_ptr<CPlayer> unit = UnitOf(unitId);
    if (!unit) return;

    bool announced = false;
    if (IsScriptedMoveType(moveType)) {
        SystemEventMgr* channel = SystemEventMgr::Instance();
        channel->PushArgInt64(unitId);
        channel->PushArgInt(static_cast<int>(moveType));
        channel->FireEvent(kScriptCategory, kScriptEventUnitMoveType, -1);
        announced = true;
    }

    // Stored before the jumping test, because the jump pass of UpdateRoleMotion also steers toward
    // this target in mid-air.
    CGameObj::Instance()->SetMoveTarget(unitId, x, y, 0.0f);
    if (unit->GetInfoInt(kJumpingKey) == 1) return;
    Face(*unit, direction);
    if (unit->GetInfoInt(kAttrHoldAction) == 1) return;

    const int run = unit->GetInfoInt(kAttrAltRun) == 1 ? kAltRunAction : kRunAction;
    // Repeated move calls must not restart a run that is already playing; the restart attribute
    // forces it once and is cleared after the action below.
    if (unit->GetCurAction() == run && unit->GetInfoInt(kAttrRestartRun) != 1) return;
    // For the scripted move types the event has been fired and no run is started here.
    if (announced) return;

    unit->DoAction({ActionQueueItem{run, 0, -1.0f, RunSpeedOf(*unit)}});
    unit->SetInfo(kAttrRestartRun, 0);
}

void CRtsMapCallBack::OnUnitStop(unsigned id, float x, float y, float direction, unsigned stopType)
{
    ref_ptr<CPlayer> unit = UnitOf(id);
    if (!unit || unit->GetInfoInt(kAttrNoStop) != 0) return;

    SystemEventMgr* channel = SystemEventMgr::Instance();
    // A turn leaves the move target and the position as they are, so a unit that is gliding goes
    // on doing so.
    if (stopType == kStopTurnOnly) {
        Face(*unit, direction);
        channel->PushArgInt64(id);
        channel->PushArgDouble(direction);
        channel->PushArgInt(unit->GetFaceTo());
        channel->FireEvent(kScriptCategory, kScriptEventUnitTurn, -1);
        return;
    }

    // Without this the next UpdateRoleMotion would pull the unit away from its stopping place
    // again.
    CGameObj::Instance()->ClearMoveTarget(id);
    Face(*unit, direction);
    zeph::Vector3 ground(x, y, 0.0f);
    SnapPointToGround(ground, unit->GetInfoInt(kKindKey) != 1);
    // x and y are the library's own; the snapped point supplies only the height.
    unit->SetPos(x, y, ground.z);
    // This type ends after placing the unit: its action is left alone and no event is fired.
    if (stopType == kStopPlaceOnly) return;
    if (stopType == kStopPuncture) {
        zeph::Vector3 carried(x, y, 0.0f);
        SnapPointToGround(carried, false);
        CGameObj::Instance()->UpdatePunctureOwner(id, carried.x, carried.y, carried.z);
    }

    const int action = unit->GetCurAction();
    // Units with life below 1 keep their current action, so a stop does not put them back into
    // idle; those already idle or in the stop action are not restarted.
    if (unit->GetInfoInt(kLifeKey) >= 1 && action != kIdleAction && action != kStopAction) {
        if (unit->GetInfoInt(kAttrHoldAction) == 1) return;
        unit->DoAction({ActionQueueItem{kIdleAction, 0, -1.0f, 1.0f}});
    }

    const int event = StopEventOf(stopType);
    if (event == 0) return;
    // The owner's final point was handed over above, before the hit is removed here.
    if (stopType == kStopPuncture) CGameObj::Instance()->RemovePunctureHit(id);
    channel->PushArgInt64(id);
    channel->FireEvent(kScriptCategory, event, -1);
}

void CRtsMapCallBack::OnNotify(int value)
{
    SystemEventMgr* channel = SystemEventMgr::Instance();
    channel->PushArgInt(value);
    channel->FireEvent(kScriptCategory, kScriptEventNavigationNotice, -1);
}

void CRtsMapCallBack::OnFrame(int frame)
{
    CGameObj* world = CGameObj::Instance();
    // Runs before the clock is set for this frame; the battle-frame event comes last, when the
    // messages are handled and the clock is current.
    world->ProcessQueuedMessages(static_cast<unsigned>(frame));
    // Each frame stands for 50 ms of battle time: frame 1200 gives 60000, shown as 0:1:0 by the
    // clock text.
    world->m_uBattleClock = static_cast<uint32_t>(frame) * kFrameMs;
    SystemEventMgr* channel = SystemEventMgr::Instance();
    channel->PushArgInt64(world->m_uBattleClock);
    channel->FireEvent(kScriptCategory, kScriptEventBattleFrame, -1);
}

int CRtsMapCallBack::OnSend(const unsigned char* data, int length)
{
    if (!data || length <= 0) return 0;
    // The connection scrambles in place; the library's bytes stay as they were.
    std::vector<uint8_t> copy(data, data + length);
    return GetNetworkManager()->Send(copy.data(), length) ? 1 : 0;
}
