#include "units/UnitHitTest.h"

#include "units/LocalHero.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "units/UnitInfoKeys.h"

namespace {

constexpr int kSimpleKind = 2;
constexpr int kNoHitKey = 2500;

}  // namespace

bool PassesCampFilter(int campFilter, int unitCamp, int localCamp)
{
    switch (campFilter) {
    case kHitAnyCamp: return true;
    case kHitOwnCamp: return unitCamp == localCamp;
    case kHitOtherCamps: return unitCamp != localCamp;
    default: return false;
    }
}

bool IsHittableUnit(const CPlayer& unit, int campFilter, int localCamp)
{
    const int kind = unit.GetInfoInt(kKindKey);
    if (kind != kHeroKind && kind != kSimpleKind) return false;
    if (unit.GetInfoInt(kLifeKey) <= 0) return false;
    if (unit.GetInfoInt(kNoHitKey) != 0) return false;
    return PassesCampFilter(campFilter, unit.GetInfoInt(kCampKey), localCamp);
}

ref_ptr<CPlayer> LocalHeroOwning(uint64_t ownerId)
{
    ref_ptr<CPlayer> hero = GetHeroPlayer();
    if (!hero || static_cast<uint64_t>(GetLocalHeroId()) != ownerId) return ref_ptr<CPlayer>();
    return hero;
}

std::vector<uint64_t> CollectUnitsHit(uint64_t ownerId, int campFilter, int localCamp, const zeph::AxisAlignedBox& hitBox)
{
    // A copy: a script handler of a hit may add or remove units while the caller reports.
    CPlayerMgr::PlayerMap units;
    CPlayerMgr::GetInstance()->CopyPlayerMap(units);
    std::vector<uint64_t> hits;
    for (const auto& [id, unit] : units) {
        if (id == ownerId || !unit) continue;
        if (!IsHittableUnit(*unit, campFilter, localCamp)) continue;
        if (unit->GetWorldBoundingBox().intersects(hitBox)) hits.push_back(id);
    }
    return hits;
}
