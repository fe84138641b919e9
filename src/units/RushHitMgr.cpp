/*
 * Keeps rush records by unit id and, once per frame, tests the local hero's active record against
 * the shared unit list. Register stores the record with the place where the rush began; Update
 * picks the record and TestRecord fires one script event per unit hit. Script handlers run in the
 * middle of this, so the loops walk copies of the keys, the record and the units. A record that
 * reaches its limit stays in the map as inactive until Register replaces or removes it.
 */
#include "units/RushHitMgr.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/Log.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "types/MathConstants.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "units/UnitHitTest.h"
#include "units/UnitInfoKeys.h"

namespace {

constexpr float kRangeMargin = 0.1f;
constexpr float kFrontDegrees = 60.0f;
const zeph::Vector3 kFacingAxis(0, -1, 0);

std::unique_ptr<CRushHitMgr>& Slot()
{
    static std::unique_ptr<CRushHitMgr> instance;
    return instance;
}

}  // namespace

float AngleBetween(const zeph::Vector3& a, const zeph::Vector3& b)
{
    // The floor keeps a zero vector from dividing by zero: the quotient is then 0 and the angle 90
    // degrees, so a unit exactly at the hero's position fails the 60-degree test.
    const float c = a.dotProduct(b) / std::max(a.length() * b.length(), 1e-6f);
    // Rounding can push the cosine of parallel vectors just past 1, where acos would give NaN.
    if (c >= 1.0f) return 0.0f;
    if (c <= -1.0f) return PI;
    return std::acos(c);
}

CRushHitMgr* CRushHitMgr::GetInstance()
{
    if (!Slot()) Slot() = std::make_unique<CRushHitMgr>();
    return Slot().get();
}

void CRushHitMgr::DestroyInstance() { Slot().reset(); }

int CRushHitMgr::Register(uint32_t unitId, int active, int range, int hitLimit, int campFilter, int tag)
{
    const uint64_t id = unitId;
    auto entry = m_mapRecords.find(id);
    if (entry != m_mapRecords.end() && !entry->second.empty()) m_mapRecords.erase(entry);
    // This comes after the erase, so a call with active 0 serves as the removal.
    if (active == 0) return 0;
    if (hitLimit <= 0) {
        LogPrintf(LOG_MAIN, LOG_ERR, "rush record of unit %u refused: hit limit %d", unitId, hitLimit);
        return 0;
    }
    const ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(id);
    if (!unit) return 0;
    RushRecord record;
    record.m_nUnitId = id;
    record.m_nActive = active;
    record.m_nRange = range;
    record.m_nHitLimit = hitLimit;
    record.m_nCampFilter = campFilter;
    record.m_nTag = tag;
    // The range is measured from this fixed point, not from the hero as it moves.
    record.m_vOrigin = unit->GetWorldPos();
    m_mapRecords[id].push_back(record);
    return 1;
}

void CRushHitMgr::Update()
{
    const ref_ptr<CPlayer> hero = GetHeroPlayer();
    if (!hero) return;
    // The keys first: a script handler of a hit may register or remove rush records.
    std::vector<uint64_t> keys;
    keys.reserve(m_mapRecords.size());
    for (const auto& [key, records] : m_mapRecords) keys.push_back(key);
    for (uint64_t key : keys) {
        auto entry = m_mapRecords.find(key);
        if (entry == m_mapRecords.end()) continue;
        if (entry->second.empty()) break;
        const RushRecord record = entry->second.front();
        if (!record.m_nActive || record.m_nUnitId != static_cast<uint64_t>(GetLocalHeroId())) continue;
        if (!CPlayerMgr::GetInstance()->GetPlayerById(record.m_nUnitId)) continue;
        if (!TestRecord(record)) continue;
        RushRecord spent = record;
        spent.m_nActive = 0;
        // Writing the record back as inactive makes later frames skip it.
        m_mapRecords[key] = std::vector<RushRecord>{spent};
    }
}

bool CRushHitMgr::TestRecord(const RushRecord& record)
{
    // Update has just found this unit in the registry, so the pointer is not null here.
    const ref_ptr<CPlayer> hero = CPlayerMgr::GetInstance()->GetPlayerById(record.m_nUnitId);
    const zeph::Vector3 heroPos = hero->GetWorldPos();
    const int heroCamp = hero->GetInfoInt(kCampKey);
    const zeph::AxisAlignedBox heroBox = hero->GetWorldBoundingBox();
    const zeph::Vector3 facing = hero->GetWorldRotate() * kFacingAxis;
    // Range 5 gives a reach of 5.1: a unit 5.05 away passes, one at 5.1 or beyond does not.
    const float reach = static_cast<float>(record.m_nRange) + kRangeMargin;

    // A copy: a script handler of a hit may add or remove units while the walk goes on.
    const std::shared_ptr<const CPlayerMgr::PlayerList> units = CPlayerMgr::GetInstance()->SharePlayerList();
    SystemEventMgr* events = SystemEventMgr::Instance();
    int hits = 0;
    for (const auto& [id, unit] : *units) {
        if (id == record.m_nUnitId || !unit) continue;
        const zeph::Vector3 at = unit->GetWorldPos();
        if (!(record.m_vOrigin.distance(at) < reach)) continue;
        if (!IsHittableUnit(*unit, record.m_nCampFilter, heroCamp)) continue;
        if (!heroBox.intersects(unit->GetWorldBoundingBox())) continue;
        if (!(AngleBetween(at - heroPos, facing) * RAD2DEG < kFrontDegrees)) continue;
        events->PushArgInt(static_cast<int>(static_cast<uint32_t>(record.m_nUnitId)));
        events->PushArgInt(static_cast<int>(static_cast<uint32_t>(id)));
        events->PushArgInt(record.m_nTag);
        events->PushArgInt(record.m_nHitLimit);
        events->FireEvent(kScriptCategory, kRushHitEvent, kEverySubId);
        // The count starts again each frame. With a limit of 3 and two units touched, two events
        // fire, the record stays active, and the same units can be reported again next frame.
        if (++hits >= record.m_nHitLimit) return true;
    }
    return false;
}
