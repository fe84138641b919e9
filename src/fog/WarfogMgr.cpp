/*
 * Gathers the circles of vision for a frame, hands them to the fog worker and applies the finished
 * grid to the units. UpdateWarfogVision drives it: the collectors append to one shared request
 * list, which is copied to the worker when it is ready for requests, and a finished result is
 * taken before units are shown or hidden. The visibility pass also records revealed units, and
 * these become vision sources in later collections. Bullets and effects are registered with the
 * manager and stay there until their time runs out or Clear is called.
 */
#include "fog/WarfogMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "units/UnitInfoKeys.h"
#include "core/LinkCall.h"
#include "fog/WarfogQuery.h"
#include "fog/WarfogState.h"
#include "units/EffectConfig.h"
#include "units/LocalHero.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "windows.h"
#include "zeph_render.h"
#include "zeph_scene.h"
#include "zeph_terrain.h"

namespace {

constexpr int kFogVisible = 2;
constexpr int kWatchGameMode = 4;
constexpr uint32_t kRevealMs = 2000;
constexpr float kTrailRadius = 10.0f;
// Stands in the height tolerance slot of bullet and effect circles, where units pass their role's
// own value.
constexpr float kSeeAll = 9999.0f;
constexpr uint16_t kWaterBit = 0x80;

uint32_t ScriptDurationMs(int duration)
{
    // The sign is tested before the cast: -1 would become 4294967295 and be capped to a full hour
    // instead of 0. A duration of 5000000 becomes 3600000.
    if (duration <= 0) return 0;
    return std::min(static_cast<uint32_t>(duration), kMaxVisionDurationMs);
}

CWarfogMgr* s_pMgr = nullptr;
std::vector<WarfogRequest> s_vRequests;
// Unit id -> when it was first found revealed.
std::map<uint64_t, uint32_t> s_mapRevealed;

int ObserverFlag() { return CallLink(GetWarfogVisionLinks().observerFlag, 0); }
int GameMode() { return CallLink(GetWarfogVisionLinks().gameMode, 1); }
zeph::CTerrain* Terrain() { return CallLink(GetWarfogVisionLinks().terrain, nullptr); }
float GroundHeight(float x, float y)
{
    const zeph::CTerrain* terrain = Terrain();
    const zeph::CHeightMap* map = terrain ? terrain->GetHeightMap() : nullptr;
    return map ? map->GetHeight(x, y) : 0.0f;
}
// The height is that of the ground at x, y, so a projectile in flight is entered at the terrain
// below it, not at its own height. Without a height map it is 0.
WarfogRequest Request(int kind, float x, float y, float radius, float tolerance)
{
    return {kind, x, y, GroundHeight(x, y), radius, tolerance};
}
bool IsStructureKind(int kind) { return kind == 7 || kind == 8 || kind == 9; }

void CollectUnits(const CPlayerMgr::PlayerMap& units, int localCamp, bool observer)
{
    const WarfogVisionLinks& l = GetWarfogVisionLinks();
    const int gameMode = GameMode();
    for (const auto& [id, unit] : units) {
        if (!unit) continue;
        const int camp = unit->GetInfoInt(kCampKey);
        const int kind = unit->GetInfoInt(kKindKey);
        if (unit->GetInfoInt(kNoVisionKey) == 1) continue;
        const int64_t role = unit->GetInfoInt(kRoleTypeKey);
        const float range = CallLink(l.openRange, 0.0f, role);
        const float tolerance = CallLink(l.canSeeHeight, 0.0f, role);
        const zeph::Vector3& p = unit->GetPos();
        // Structures are settled before the sharing, watching and observer rules, so they give
        // vision to their own camp alone.
        if (IsStructureKind(kind)) {
            if (camp == localCamp) AddVisionCircle(Request(1, p.x, p.y, range, tolerance));
            continue;
        }
        // An observer gets the vision of camps 0 and 1 whatever localCamp is; a unit of camp 2
        // then still needs one of the other conditions. In game mode 4 every unit that reaches
        // this test gives vision.
        const bool gives = camp == localCamp || unit->GetInfoInt(kSharesVisionKey) == 1 ||
                           unit->GetInfoInt(kSharesVision2Key) == 1 || gameMode == kWatchGameMode ||
                           (observer && (camp == 0 || camp == 1));
        if (gives) AddVisionCircle(Request(unit->m_bOpenCircleFog ? 0 : 1, p.x, p.y, range, tolerance));
    }
}

void CollectRevealed(bool observer)
{
    const uint32_t now = timeGetTime();
    // Ids are gathered first and erased after the loop, because erasing the current entry would
    // invalidate the iterator of the range-for.
    std::vector<uint64_t> expired;
    for (const auto& [id, since] : s_mapRevealed) {
        ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(id);
        if (!unit) continue;
        const int camp = unit->GetInfoInt(kCampKey);
        if (observer && camp != 0 && camp != 1) continue;
        // The unsigned difference stays right when the millisecond clock wraps. A unit recorded at
        // 10000 still gets its circle at 12000 and expires at 12001.
        if (now - since <= kRevealMs) {
            const zeph::Vector3& p = unit->GetPos();
            AddVisionCircle(Request(1, p.x, p.y, 1.0f, 0.5f));
        } else {
            // The flag must be cleared along with the entry, or the next visibility pass would
            // record the unit again and start a new period.
            unit->SetInfo(kRevealedKey, 0);
            expired.push_back(id);
        }
    }
    for (uint64_t id : expired) s_mapRevealed.erase(id);
}

// Tells whether fog hides this unit at all. Some kinds are hidden whatever their camp, kind 1 only
// when it belongs to another camp, and kind 2000 needs fog rule 3 as well. Other kinds stay
// visible in fog, subject to stealth.
bool HiddenByFogRule(const CPlayer& unit, int localCamp)
{
    const int kind = unit.GetInfoInt(kKindKey);
    switch (kind) {
    case 2: case 3: case 12: case 1000: return true;
    case 1: return unit.GetInfoInt(kCampKey) != localCamp;
    case 2000: return unit.GetInfoInt(kFogRuleKey) == 3 && unit.GetInfoInt(kCampKey) != localCamp;
    default: return false;
    }
}

void VisibilityPass(int localCamp)
{
    CPlayerMgr::PlayerMap units;
    // The loop walks a copy, so a change to the manager's own map during the pass cannot disturb
    // the iteration.
    CPlayerMgr::GetInstance()->CopyPlayerMap(units);
    CWarfogMgr* mgr = CWarfogMgr::GetInstance();
    for (const auto& [id, unit] : units) {
        if (!unit) continue;
        const zeph::Vector3& p = unit->GetPos();
        const bool inFog = IsPointInWarfog(p.x, p.y) != kFogVisible;
        if (inFog && HiddenByFogRule(*unit, localCamp)) {
            unit->SetVisible(false, true);
        } else {
            // Stealth 1 hides a unit from other camps until it is detected; stealth 2 hides it
            // from its own camp too.
            const int stealth = unit->GetInfoInt(kStealthKey);
            if ((stealth == 1 && unit->GetInfoInt(kDetectedKey) == 0 && unit->GetInfoInt(kCampKey) != localCamp) ||
                stealth == 2) {
                unit->SetVisible(false, true);
            } else {
                unit->SetVisible(true, unit->GetInfoInt(kNoVisionKey) != 1);
                mgr->SpawnRunningWater(unit.get());
            }
        }
        // This comes last so that a reveal overrides both fog and stealth. emplace keeps an
        // existing entry, so passes during the reveal do not extend its time.
        if (unit->GetInfoInt(kRevealedKey) == 1) {
            s_mapRevealed.emplace(unit->GetID(), timeGetTime());
            unit->SetVisible(true, true);
            mgr->SpawnRunningWater(unit.get());
        }
    }
}

}  // namespace

// The reference is writable: installing a link means assigning to its member here. Being a
// function-local static, the table exists from the first call, whatever the order of static
// initialisation.
WarfogVisionLinks& GetWarfogVisionLinks()
{
    static WarfogVisionLinks links;
    return links;
}

CWarfogMgr* CWarfogMgr::GetInstance()
{
    if (!s_pMgr) s_pMgr = new CWarfogMgr;
    return s_pMgr;
}

void CWarfogMgr::DestroyInstance()
{
    if (s_pMgr) s_pMgr->Clear();
    delete s_pMgr;
    s_pMgr = nullptr;
}

// Only the manager's maps are emptied. The trail bound keeps its setting, and the revealed units
// are forgotten separately by ClearRevealedUnits.
void CWarfogMgr::Clear()
{
    m_mapBullets.clear();
    m_mapEffects.clear();
    m_mapWaterWake.clear();
}

int CWarfogMgr::SetBulletVisionSource(int camp, int duration, float x, float y, float z, float extra1, float extra2,
                                      zeph::CNode* node)
{
    BulletVisionSource source;
    source.node = node;
    source.duration = ScriptDurationMs(duration);
    source.camp = camp;
    source.targetX = x;
    source.targetY = y;
    source.targetZ = z;
    source.extra1 = extra1;
    source.extra2 = extra2;
    // The node is the key, so registering it again replaces the whole source, with its trail and
    // arrival time starting empty.
    m_mapBullets[node] = std::move(source);
    return 1;
}

int CWarfogMgr::SetEffectVisionSource(zeph::CNode* node, int camp, int duration, float radius)
{
    EffectVisionSource source;
    source.node = node;
    source.duration = ScriptDurationMs(duration);
    source.camp = camp;
    source.startTime = timeGetTime();
    source.radius = radius;
    m_mapEffects[node] = std::move(source);
    return 1;
}

void CWarfogMgr::CollectBullets(bool observer, int localCamp)
{
    const uint32_t now = timeGetTime();
    for (auto it = m_mapBullets.begin(); it != m_mapBullets.end();) {
        BulletVisionSource& s = it->second;
        if ((!observer && s.camp != localCamp) || !GetWarfogState() || !s.node) {
            ++it;
            continue;
        }
        // Each earlier position goes on giving vision for the source's duration, which leaves a
        // lit path behind the bullet. Points age one by one, by the time they were recorded.
        for (auto point = s.trail.begin(); point != s.trail.end();) {
            if (now - point->first > s.duration) {
                point = s.trail.erase(point);
                continue;
            }
            AddVisionCircle(Request(1, point->second.x, point->second.y, kTrailRadius, kSeeAll));
            ++point;
        }
        const zeph::Vector3 at = s.node->GetWorldPos();
        const WarfogRequest here = Request(1, at.x, at.y, kTrailRadius, kSeeAll);
        if (IsPointInWarfog(at.x, at.y) != kFogVisible) AddVisionCircle(here);
        // Arrival is an exact match of all three coordinates. arrivalTime is set only once, 0
        // meaning not yet arrived, so resting on the target does not postpone the removal below.
        if (at.x == s.targetX && at.y == s.targetY && at.z == s.targetZ) {
            AddVisionCircle(here);
            if (s.arrivalTime == 0) s.arrivalTime = now;
        }
        if (s.trail.count(now) == 0) {
            // The bound is at least 1, so the erase below always finds a point even when the
            // setting is 0. With a bound of 3 and points at 100, 116 and 132, a new one at 148
            // drops 100. A second call in the same millisecond overwrites its point and drops
            // nothing.
            const size_t bound = std::max<size_t>(m_nMaxTrailPoints, 1);
            if (s.trail.size() >= bound) {
                s.trail.erase(s.trail.begin());
                s.trailDrops.Drop(bound);
            } else {
                s.trailDrops.EndBurst();
            }
        }
        s.trail[now] = at;
        if (s.arrivalTime != 0 && now - s.arrivalTime > s.duration)
            it = m_mapBullets.erase(it);
        else
            ++it;
    }
}

void CWarfogMgr::CollectEffects(bool observer, int localCamp)
{
    const uint32_t now = timeGetTime();
    for (auto it = m_mapEffects.begin(); it != m_mapEffects.end();) {
        const EffectVisionSource& s = it->second;
        // Expiry is decided first but applied at the end of the step, so an expired source can
        // give its circle one last time. Sources of other camps age and are removed too.
        const bool expired = now - s.startTime > s.duration;
        if ((observer || s.camp == localCamp) && GetWarfogState() && s.node) {
            const zeph::Vector3 at = s.node->GetWorldPos();
            AddVisionCircle(Request(0, at.x, at.y, s.radius, kSeeAll));
        }
        it = expired ? m_mapEffects.erase(it) : std::next(it);
    }
}

void CWarfogMgr::SpawnRunningWater(CPlayer* unit)
{
    const zeph::CTerrain* terrain = Terrain();
    const zeph::CHeightMap* map = terrain ? terrain->GetHeightMap() : nullptr;
    if (!map || !unit || unit->GetID() == 0) return;
    zeph::Vector3 pos = unit->GetPos();
    // In fog the stored position is left alone, so the first step after leaving it is measured
    // from where the hero was last handled.
    if (IsPointInWarfog(pos.x, pos.y) != kFogVisible || unit->GetInfoInt(kKindKey) != kHeroKind) return;
    // A unit seen for the first time gets a zero position, which the test below takes as no
    // earlier position; no effect appears until a later move.
    zeph::Vector3& last = m_mapWaterWake.try_emplace(unit->GetID(), zeph::Vector3(0, 0, 0)).first->second;
    const float dx = pos.x - last.x, dy = pos.y - last.y, dz = pos.z - last.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const bool water = (map->GetData(pos.x, pos.y) & kWaterBit) != 0;
    const bool moved = pos.x != last.x || pos.y != last.y || pos.z != last.z;
    if (moved && last.x != 0.0f && last.y != 0.0f && distance > 0.01f && water) {
        CallLink(GetWarfogVisionLinks().snapToGround, false, pos);
        ref_ptr<zeph::CEffect> effect = CreateEffectByName("common_runningwater");
        if (effect) {
            zeph::GetSceneManager(0)->GetRootNode()->AddChild(effect.get());
            effect->SetPos(pos);
            effect->SetRotate(unit->GetRotate());
        }
    }
    last = pos;
}

void AddVisionCircle(const WarfogRequest& request) { s_vRequests.push_back(request); }

const std::vector<WarfogRequest>& GetFrameRequests() { return s_vRequests; }

void ClearRevealedUnits() { s_mapRevealed.clear(); }

void UpdateWarfogVision()
{
    ref_ptr<CPlayer> hero = GetHeroPlayer();
    const bool observer = ObserverFlag() != 0;
    // Returning here leaves the previous frame's requests in the list.
    if (!hero && GameMode() != kWatchGameMode && !observer) return;
    const int localCamp = hero ? hero->GetInfoInt(kCampKey) : 1;
    // Only circles added between this clear and the copy below reach the worker.
    s_vRequests.clear();

    WarfogState* state = GetWarfogState();
    if (WarfogReadyForRequests()) {
        CollectRevealed(observer);
        CPlayerMgr::PlayerMap units;
        CPlayerMgr::GetInstance()->CopyPlayerMap(units);
        CollectUnits(units, localCamp, observer);
        if (hero || observer) {
            CWarfogMgr::GetInstance()->CollectBullets(observer, localCamp);
            CWarfogMgr::GetInstance()->CollectEffects(observer, localCamp);
        }
        state->Worker()->RequestList() = s_vRequests;
        // The release store comes after the list is written, so a thread that reads this state
        // with acquire also sees the complete list.
        WarfogHandOff().store(WARFOG_POSTED, std::memory_order_release);
    }
    state = GetWarfogState();
    if (state && WarfogHandOff().load(std::memory_order_acquire) == WARFOG_RESULT_READY) {
        // The grid is taken before the state goes back to idle; the other order would give the
        // grid up while it is still being read. Units are therefore shown or hidden only in frames
        // that take a result.
        state->TakeResult(state->Worker()->OutputGrid());
        WarfogHandOff().store(WARFOG_IDLE, std::memory_order_release);
        VisibilityPass(localCamp);
    }
}
