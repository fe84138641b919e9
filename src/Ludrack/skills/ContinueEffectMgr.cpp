/*
 * Spawns marker effects at units again and again while a record for the unit and kind exists.
 * AddEffect creates and counts the records; Update drops those whose count is below 1 and spawns
 * the others when they are due. Stealth holds back only the spawn, so a hidden unit keeps its
 * records.
 */
#include "Ludrack/skills/ContinueEffectMgr.h"

#include <cstdlib>

#include "fog/EffectCB.h"
#include "units/EffectConfig.h"
#include "units/LocalHero.h"
#include "units/UnitInfoKeys.h"
#include "windows.h"
#include "zeph_scene.h"

namespace {

// Used as the local camp while there is no hero.
constexpr int kNoCamp = 2;

// Stealth 2 hides the effect from everyone, the unit's own camp included. Stealth 1 hides it from
// other camps until the unit is detected.
bool EffectMayShow(const CPlayer& unit, int localCamp)
{
    const int stealth = unit.GetInfoInt(kStealthKey);
    if (stealth == 2) return false;
    if (stealth == 1 && unit.GetInfoInt(kDetectedKey) == 0) return unit.GetInfoInt(kCampKey) == localCamp;
    return true;
}

void SpawnAt(CPlayer& unit, int kind)
{
    ref_ptr<zeph::CEffect> effect = CreateEffectByName(ContinueEffectName(kind));
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (!effect || !scene) return;
    // The effect hangs under the scene root, not the unit, so it stays where the unit stood when
    // it was spawned.
    effect->SetPos(unit.GetWorldPos());
    effect->SetUserData("camp", zeph::Any(unit.GetInfoInt(kCampKey)));
    effect->SetRotate(unit.GetRotate());
    scene->GetRootNode()->AddChild(effect.get());
    effect->SetCallBack(GetEffectCB());
}

}  // namespace

CContinueEffectMgr* GetContinueEffectMgr()
{
    static CContinueEffectMgr manager;
    return &manager;
}

const char* ContinueEffectName(int kind)
{
    static const char* const kSlowMarks[4] = {"Common_SpeedReduction_ap_1", "Common_SpeedReduction_ap_2",
                                              "Common_SpeedReduction_ap_3", "Common_SpeedReduction_ap_4"};
    switch (kind) {
    case 1: return kSlowMarks[std::rand() % 4];
    case 2: return "Common_SpeedReduction_ad";
    case 3: return "hero_20_r_skill_db";
    default: return "";
    }
}

void CContinueEffectMgr::AddEffect(uint64_t unitId, int kind, int interval, int extra, bool on)
{
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(unitId);
    if (!unit) return;
    KindMap& kinds = m_mapUnits[unit];
    auto it = kinds.find(kind);
    // The first call for a kind only creates the record and does not look at on. Later calls move
    // the count by one and keep the first interval and extra.
    if (it == kinds.end()) {
        Record record;
        record.m_nInterval = interval;
        record.m_nExtra = extra;
        kinds.emplace(kind, record);
        return;
    }
    it->second.m_nCount += on ? 1 : -1;
}

const CContinueEffectMgr::KindMap* CContinueEffectMgr::FindKinds(uint64_t unitId) const
{
    // The map is keyed by unit, so a search by id has to walk it. The result must not be kept
    // across frames, as Update may erase the entry.
    for (const auto& [unit, kinds] : m_mapUnits) {
        if (unit && unit->GetID() == unitId) return &kinds;
    }
    return nullptr;
}

void CContinueEffectMgr::Update()
{
    ref_ptr<CPlayer> hero = GetHeroPlayer();
    const int localCamp = hero ? hero->GetInfoInt(kCampKey) : kNoCamp;
    const uint32_t now = timeGetTime();
    for (auto unitIt = m_mapUnits.begin(); unitIt != m_mapUnits.end();) {
        CPlayer& unit = *unitIt->first;
        KindMap& kinds = unitIt->second;
        const bool mayShow = EffectMayShow(unit, localCamp);
        for (auto it = kinds.begin(); it != kinds.end();) {
            Record& record = it->second;
            if (record.m_nCount < 1) {
                it = kinds.erase(it);
                continue;
            }
            // An unsigned difference: the clock's wrap after 49.7 days (and its sign change
            // after 24.8) leaves the spacing intact.
            const uint32_t interval = record.m_nInterval > 0 ? static_cast<uint32_t>(record.m_nInterval) : 0u;
            // A new record is due at once. After that the spacing must be exceeded: with an
            // interval of 500 and a spawn at 1000, the next is due from 1501.
            const bool due = !record.m_bSpawned || now - record.m_uLastSpawn > interval;
            if (due && mayShow) {
                SpawnAt(unit, it->first);
                // The stamp moves only on a real spawn, so a unit hidden for longer than the
                // interval gets its effect as soon as it may show.
                record.m_uLastSpawn = now;
                record.m_bSpawned = true;
            }
            ++it;
        }
        // A no-vision value of 1 drops the unit with all its kinds, whatever their counts.
        if (kinds.empty() || unit.GetInfoInt(kNoVisionKey) == 1) {
            unitIt = m_mapUnits.erase(unitIt);
        } else {
            ++unitIt;
        }
    }
}
