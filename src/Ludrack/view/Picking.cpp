/*
 * Finds the unit and the ground position under a screen point, and drops world points onto the
 * ground. A pick casts one ray for the ground, then separately tests the scene's units in screen
 * space: each anchor is projected, its hit box is compared with the point, and the matches are
 * sorted into heroes and others. The nearest hero wins, then the nearest other unit, then a
 * fallback that ignores the camp filter. Both public functions share CastRay, which treats a lost
 * physics operator like a miss.
 */
#include "Ludrack/view/Picking.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/view/ViewWindow.h"
#include "units/UnitInfoKeys.h"
#include "physics/PhysOper.h"
#include "units/LocalHero.h"
#include "units/Player.h"
#include "zeph.h"

namespace {

constexpr float kRayLength = 100000.0f;
// The start is an offset above the terrain height, while the end is an absolute z.
constexpr float kSnapRayStart = 100.0f;
constexpr float kSnapRayEnd = -100000.0f;

bool Finite(const zeph::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The module's physics operator, null when it is gone.
zeph::CPhysOper* PhysOper() { return GetPhysOperGlobal().get(); }

// The hit is written only on success, so a caller's value survives a miss.
bool CastRay(const zeph::Vector3& from, const zeph::Vector3& to, uint32_t mask, zeph::Vector3& hit)
{
    zeph::CPhysOper* oper = PhysOper();
    if (!oper) return false;
    zeph::PhysNodeHit result;
    if (!oper->RaycastClosest(&from, &to, &result, mask)) return false;
    hit = zeph::Vector3(result.m_vPoint[0], result.m_vPoint[1], result.m_vPoint[2]);
    return true;
}

struct Candidate {
    CPlayer* unit;
    float sx, sy;
};

// The unit nearest to (x, y) by its projected anchor; the first of equals stays.
const Candidate& Nearest(const std::vector<Candidate>& list, int x, int y)
{
    // The list must not be empty, since index 0 is returned even when nothing beats the starting
    // distance.
    size_t best = 0;
    float bestDistance = 1000000.0f;
    for (size_t i = 0; i < list.size(); ++i) {
        const float dx = list[i].sx - static_cast<float>(x);
        const float dy = list[i].sy - static_cast<float>(y);
        const float distance = std::sqrt(dx * dx + dy * dy);
        // Strictly less keeps the first of equals. For the point (100, 100), an anchor at (103,
        // 104) has distance 5.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return list[best];
}

bool PassesCampFilter(int filter, int camp, int localCamp)
{
    switch (filter) {
    case kPickAnyCamp: return true;
    case kPickOwnCamp: return camp == localCamp;
    case kPickOtherCamps: return camp != localCamp;
    // An unknown filter lets no unit pass, which leaves the pick to its fallback.
    default: return false;
    }
}

}  // namespace

bool PickUnderScreenPoint(int x, int y, uint64_t& unitId, zeph::Vector3& groundPoint, int groundOnly, int campFilter)
{
    const zeph::CCamera* camera = zeph::GetCamera(0);
    if (!camera) return false;
    // The viewport takes fractions: x = 400 in a width of 800 gives 0.5.
    const zeph::Ray ray = camera->MakeRayFromViewport(static_cast<float>(x) / static_cast<float>(camera->GetWidth()),
                                                      static_cast<float>(y) / static_cast<float>(camera->GetHeight()));
    // Tested before unitId is cleared, so this failure leaves both outputs as they were.
    if (!Finite(ray.origin) || !Finite(ray.direction)) return false;

    unitId = 0;
    // Normalising makes kRayLength a true distance whatever the length of the direction.
    const zeph::Vector3 end = ray.origin + ray.direction.normalisedCopy() * kRayLength;
    const uint32_t mask = groundOnly == 1 ? zeph::kRaycastTerrain : zeph::kRaycastTerrainAndObjects;
    zeph::Vector3 hit;
    if (CastRay(ray.origin, end, mask, hit)) {
        groundPoint = hit;
    } else if (const zeph::CTerrain* terrain = GetCurrentTerrain()) {
        if (terrain->Probe(ray, kRayLength, hit)) groundPoint = hit;
    }

    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    // From here a failure leaves unitId at 0, though the ground point may already be set.
    if (!scene) return false;
    const zeph::CNodeVisitor* visitor = scene->GetNodeVisitor();
    const ref_ptr<CPlayer> hero = GetHeroPlayer();
    // Without a local hero, camp 0 stands in for the local camp.
    const int localCamp = hero ? hero->GetInfoInt(kCampKey) : 0;
    const float width = static_cast<float>(g_nClientWidth);
    const float height = static_cast<float>(g_nClientHeight);
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);

    uint64_t fallback = 0;
    bool anyPassed = false;
    std::vector<Candidate> heroes, others;
    for (int i = 0; i < visitor->GetSkinAmount(); ++i) {
        zeph::CSkin* skin = visitor->GetSkinByIndex(i);
        // The class type check is what makes the cast below valid.
        if (!skin || skin->GetClassType() != CPlayer::kClassType) continue;
        CPlayer* unit = static_cast<CPlayer*>(skin);
        const String socket = unit->GetHitBoxSocket();
        const zeph::CNode* anchor = socket.IsEmpty() ? nullptr : unit->getSocketNode(socket);
        // A unit without a socket name, or without that node, is measured from its own position.
        if (!anchor) anchor = unit;
        const zeph::Vector3 screen = camera->WorldToScreen(anchor->GetWorldPos());
        // A point at or behind the camera has no place on the screen.
        if (!(screen.z > 0.0f)) continue;
        // Anchors beyond the left or top edge are moved onto it. With screen.x = -20 and a right
        // extent of 30, the box reaches to 30, not 10.
        const float sx = std::max(0.0f, screen.x);
        const float sy = std::max(0.0f, screen.y);
        const UnitHitBox box = GetUnitHitBox(unit);
        // Edges count as inside and are cut to the window: sx = 200 with left 20 and right 30
        // covers 180 to 230.
        const bool inside = std::max(0.0f, sx - box.m_fLeft) <= px && px <= std::min(width, sx + box.m_fRight) &&
                            std::max(0.0f, sy - box.m_fUp) <= py && py <= std::min(height, sy + box.m_fDown);
        if (!inside) continue;

        const bool isHero = unit->GetInfoInt(kKindKey) == kHeroKind;
        // Taken before the camp filter. The first unit found is kept until a hero replaces it, and
        // a later hero replaces an earlier one.
        if (isHero || fallback == 0) fallback = unit->GetID();
        if (!PassesCampFilter(campFilter, unit->GetInfoInt(kCampKey), localCamp)) continue;
        anyPassed = true;
        unitId = unit->GetID();
        (isHero ? heroes : others).push_back({unit, sx, sy});
    }
    if (!anyPassed) unitId = fallback;
    // A hero wins even when another unit's anchor is closer; distance decides only within one
    // group.
    if (!heroes.empty()) {
        unitId = Nearest(heroes, x, y).unit->GetID();
    } else if (!others.empty()) {
        unitId = Nearest(others, x, y).unit->GetID();
    }
    return unitId != 0;
}

bool SnapPointToGround(zeph::Vector3& point, bool requireVisible)
{
    const zeph::CHeightMap* map = GetCurrentHeightMap();
    if (!map) return true;
    const float height = map->GetHeight(point.x, point.y);
    // Written before the checks below, so the point keeps the terrain height even when the result
    // is false.
    point.z = height;
    if (requireVisible) {
        const zeph::CCamera* camera = zeph::GetCamera(0);
        if (!camera || !camera->GetFrustum().isVisible(point)) return false;
    }
    zeph::Vector3 hit;
    // At a terrain height of 12 the ray runs from z = 112 down to -100000.
    if (!CastRay(zeph::Vector3(point.x, point.y, height + kSnapRayStart), zeph::Vector3(point.x, point.y, kSnapRayEnd),
                 zeph::kRaycastTerrain, hit))
        return false;
    point = hit;
    // A hit above the terrain height is kept; one below it is raised.
    if (point.z < height) point.z = height;
    return true;
}

UnitHitBox GetUnitHitBox(const CPlayer* unit)
{
    UnitHitBox box;
    if (!unit) return box;
    // The unit stores its extents in the order left, up, right, down.
    box.m_fLeft = unit->m_fHitBox[0];
    box.m_fUp = unit->m_fHitBox[1];
    box.m_fRight = unit->m_fHitBox[2];
    box.m_fDown = unit->m_fHitBox[3];
    return box;
}
