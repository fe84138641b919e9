#include "units/UnitHitTest.h"

#include <algorithm>
#include <cmath>

#include "units/LocalHero.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "units/UnitInfoKeys.h"

namespace {

constexpr int kSimpleKind = 2;
constexpr int kNoHitKey = 2500;

// False only when the unit's world box surely misses the hit box: its corners lie within the
// local box's reach from the origin times the largest world scale of the unit's position, so
// the cube of that reach bounds it whatever the rotation. Saves the full box of far units.
bool MayMeet(const CPlayer& unit, const zeph::AxisAlignedBox& hitBox)
{
    const zeph::AxisAlignedBox& local = unit.GetBoundingBox();
    if (!local.isFinite() || !hitBox.isFinite()) return true;
    const zeph::Vector3 lo = local.getMinimum();
    const zeph::Vector3 hi = local.getMaximum();
    const float fx = std::max(std::fabs(lo.x), std::fabs(hi.x));
    const float fy = std::max(std::fabs(lo.y), std::fabs(hi.y));
    const float fz = std::max(std::fabs(lo.z), std::fabs(hi.z));
    const zeph::Vector3 scale = unit.GetWorldScale();
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}) * 1.001f;
    // Squared, so that no root is taken per unit: reach = |far| * s + 1e-3.
    const float reachSquared = (fx * fx + fy * fy + fz * fz) * s * s;
    if (!std::isfinite(reachSquared)) return true;
    const zeph::Vector3 at = unit.GetWorldPos();
    const zeph::Vector3& min = hitBox.getMinimum();
    const zeph::Vector3& max = hitBox.getMaximum();
    // The largest gap along one axis between the position and the hit box.
    const float gap = std::max({min.x - at.x, at.x - max.x, min.y - at.y, at.y - max.y, min.z - at.z, at.z - max.z});
    const float beyond = gap - 1e-3f;
    return !(beyond > 0.0f) || beyond * beyond <= reachSquared;
}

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
    // The registry's shared copy: every skill effect tests each frame, and the copy holds its
    // units whatever a script does to the table meanwhile.
    const std::shared_ptr<const CPlayerMgr::PlayerList> units = CPlayerMgr::GetInstance()->SharePlayerList();
    std::vector<uint64_t> hits;
    for (const auto& [id, unit] : *units) {
        if (id == ownerId || !unit) continue;
        // Far units are the many: the cheap reach test goes first.
        if (!MayMeet(*unit, hitBox) || !IsHittableUnit(*unit, campFilter, localCamp)) continue;
        if (unit->GetWorldBoundingBox().intersects(hitBox)) hits.push_back(id);
    }
    return hits;
}
