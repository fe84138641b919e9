/*
 * Connects the battle link to one world object through an IBattleSink that is registered globally.
 * Navigation frames go straight to the world's map, while lock-step frames are queued on the world
 * until the navigation callback announces their frame. Damage and action messages are offered to
 * the simple-skill manager if their unit qualifies. The boolean results tell the caller whether
 * the world took the message. Install and remove own the sink object; the world itself is only
 * borrowed and must outlive it.
 */
#include "Ludrack/world/WorldBattleSink.h"

#include "Ludrack/world/GameObj.h"
#include "units/UnitRelations.h"
#include "MsgGeneration.pb.h"
#include "kqv.h"
#include "network/BattleSink.h"
#include "network/FrameIds.h"
#include "network/RawFrameRecord.h"
#include "units/PlayerMgr.h"
#include "Ludrack/skills/SimpleSkillMgr.h"
#include "units/UnitInfoKeys.h"

namespace {

constexpr int kSimpleUnitKind = 2;
constexpr int kFirstNativeLook = 110;
constexpr int kLastNativeLook = 120;

// A registered simple unit of look 110 to 120 that does not copy its owner's look has its
// skills presented natively; every other unit's skills are the scripts'.
bool PresentsSkillsNatively(uint64_t unitId)
{
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(unitId);
    // The null test comes first: an unregistered unit has no attributes to read and counts as not
    // native.
    if (!unit || unit->GetInfoInt(kKindKey) != kSimpleUnitKind) return false;
    const int look = unit->GetLook();
    return look >= kFirstNativeLook && look <= kLastNativeLook && !IsSameGroupAsLinked(unitId);
}

class WorldBattleSink final : public IBattleSink {
public:
    explicit WorldBattleSink(CGameObj* world) : m_pWorld(world) {}

    void PushNavigationFrame(const uint8_t* frame, int length) override
    {
        // Without a navigation map the frame is dropped.
        if (m_pWorld->m_pRtsMap) m_pWorld->m_pRtsMap->PushFrame(frame, length);
    }
    bool ParkLockStepFrame(const RawFrameRecord& record) override
    {
        // Without a navigation map no frame will be announced: parked frames would wait for a
        // later battle's map.
        if (!m_pWorld->m_pRtsMap) return false;
        m_pWorld->QueueFrameMessage(record);
        return true;
    }
    void SetBattleUserId(uint32_t userId) override { m_pWorld->m_uControlledUnitId = userId; }
    bool PresentNatively(uint16_t id, const google::protobuf::Message& message) override
    {
        if (id == kIdDamage) {
            const auto* damage = dynamic_cast<const MsgDamage*>(&message);
            // The id alone does not prove the message's type: the cast gives null on a mismatch,
            // and false then leaves the message to the caller, as for a unit that does not
            // qualify.
            if (!damage || !PresentsSkillsNatively(static_cast<uint64_t>(damage->playerid()))) return false;
            CSimpleSkillMgr::GetInstance()->PlaySimpleSkillDamage(*damage);
            return true;
        }
        if (id == kIdMasterAction) {
            const auto* action = dynamic_cast<const MsgMasterAction*>(&message);
            if (!action || !PresentsSkillsNatively(static_cast<uint64_t>(action->playerid()))) return false;
            CSimpleSkillMgr::GetInstance()->PlaySimpleSkillAction(*action);
            return true;
        }
        return false;
    }

private:
    CGameObj* m_pWorld;
};

WorldBattleSink* g_pWorldSink = nullptr;

}  // namespace

void InstallWorldBattleSink(CGameObj* world)
{
    // Installing twice replaces the sink; the earlier one is unregistered and deleted first, so it
    // does not leak.
    RemoveWorldBattleSink();
    g_pWorldSink = new WorldBattleSink(world);
    SetBattleSink(g_pWorldSink);
}

void RemoveWorldBattleSink()
{
    // Unregisters only its own sink, leaving one that someone else has set, and does so before the
    // delete so that the link never holds a pointer to a freed object.
    if (GetBattleSink() == g_pWorldSink) SetBattleSink(nullptr);
    delete g_pWorldSink;
    g_pWorldSink = nullptr;
}
