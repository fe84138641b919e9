/*
 * Runs a wave of effects along a straight line and tells scripts which units its box touches.
 * Start stores the run and puts a node with the hit box in the scene. Update works out from the
 * elapsed time how many segments are due, and LaySegment places the missing ones, each from the
 * one before, moving the box along. m_vSegments is thus both the count laid so far and the path.
 * When Update returns true the run has stopped and no segments are left.
 */
#include "Ludrack/skills/SkillEffectHit.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/view/DebugLines.h"
#include "Ludrack/world/GameObj.h"
#include "core/Log.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "fog/EffectCB.h"
#include "fog/WarfogMgr.h"
#include "units/EffectConfig.h"
#include "units/PlayerMgr.h"
#include "units/UnitHitTest.h"
#include "units/UnitInfoKeys.h"
#include "zeph_effect.h"
#include "zeph_scene.h"

namespace {

constexpr float kBoxHeight = 100.0f;
constexpr float kReachMargin = 1.0f;
constexpr float kClimbShare = 0.33333334f;
constexpr int kVisionMs = 3000;
constexpr float kVisionRadius = 10.0f;

zeph::CNode* SceneRoot()
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    return scene ? scene->GetRootNode() : nullptr;
}

void Detach(zeph::CNode* node)
{
    // A null node or one without a parent is passed over, so Clear can run before any Start and
    // twice in a row.
    if (node && node->GetParent()) node->GetParent()->RemoveChild(node);
}

float GroundHeight(float x, float y)
{
    // Preset to 0, which is the height returned if the lookup writes none.
    float h = 0.0f;
    GetCurrentGroundHeight(x, y, h);
    return h;
}

// ceil of a count that may exceed an int: saturated, so a huge distance cannot overflow.
int CeilCount(double value)
{
    const double c = std::ceil(value);
    // The negated test sends NaN to 0 along with zero and negative values; 2.1 becomes 3.
    if (!(c > 0.0)) return 0;
    return c >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(c);
}

}  // namespace

CSkillEffectHit::~CSkillEffectHit() { Clear(); }

void CSkillEffectHit::Clear()
{
    Detach(m_pSweepNode.get());
    m_pSweepNode = nullptr;
    DropSegments();
    m_cappedUpdates.EndBurst();
}

void CSkillEffectHit::DropSegments()
{
    // The wave stays on screen after the run: each segment's effect ends by itself.
    m_vSegments.clear();
}

bool CSkillEffectHit::Start(const zeph::Vector3& start, const zeph::Vector3& end, float speed, float totalDistance,
                            uint64_t ownerId, const char* effectName, float segmentLength, int tag, uint8_t visionFlag,
                            int campFilter, float extraRadius)
{
    Clear();
    // Negated comparisons refuse NaN as well. The segment length is a divisor below and in Update.
    if (!(segmentLength > 0.0f) || !(speed > 0.0f)) {
        LogPrintf(LOG_MAIN, LOG_ERR, "hit sweep refused: segment length %f, speed %f", segmentLength, speed);
        return false;
    }
    m_vStart = start;
    m_vEnd = end;
    // The start's clearance is kept for the later segments: a start at 12 over ground at 10 keeps
    // the wave 2 above the terrain.
    m_fHeightAboveGround = start.z - GroundHeight(start.x, start.y);

    m_pSweepNode = zeph::CreateNode();
    m_pSweepNode->SetPos(start);
    // Half a segment rounded up, plus the extra radius: length 5 and radius 1 give 3 + 1 = 4, a
    // box 8 wide around the segment's centre.
    const float g = std::ceil(segmentLength * 0.5f) + extraRadius;
    m_pSweepNode->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-g, -g, 0), zeph::Vector3(g, g, kBoxHeight)));
    if (zeph::CNode* root = SceneRoot()) root->AddChild(m_pSweepNode.get());

    m_vCurPos = start;
    // The end point gives the direction alone, flattened to the ground plane; how far the wave
    // runs comes from totalDistance.
    m_vDirection = zeph::Vector3(end.x - start.x, end.y - start.y, 0.0f);
    m_vDirection.normalise();

    m_fSpeed = speed;
    m_fTotalDistance = totalDistance;
    m_nOwnerId = ownerId;
    m_strEffectName = effectName ? effectName : "";
    m_fSegmentLength = segmentLength;
    m_nTag = tag;
    m_bVision = visionFlag;
    m_nCampFilter = campFilter;
    m_fExtraRadius = extraRadius;
    m_bRunning = 1;
    m_dElapsed = 0.0;
    // A distance of 10 in segments of 4 gives 2.5, so 3 segments, the last one reaching past the
    // distance.
    m_nSegmentCount = CeilCount(static_cast<double>(totalDistance) / segmentLength);
    const ref_ptr<CPlayer> owner = CPlayerMgr::GetInstance()->GetPlayerById(ownerId);
    m_nOwnerCamp = owner ? owner->GetInfoInt(kCampKey) : 0;
    return true;
}

bool CSkillEffectHit::Update(double elapsedMs)
{
    m_dElapsed += elapsedMs;
    if (m_bRunning) {
        // Speed 10 and length 4 give 2.5 after 1000 ms, so 3 segments are due. Rounding up makes
        // the first one due as soon as any time has passed.
        const int n = CeilCount(m_dElapsed * (m_fSpeed / m_fSegmentLength) * 0.001);
        // Widened to 64 bits because the count may be INT_MAX, where adding 1 would overflow. With
        // 3 segments the run stops at n = 4, when the third has had its full time.
        if (static_cast<int64_t>(n) >= static_cast<int64_t>(m_nSegmentCount) + 1) {
            m_bRunning = 0;
            m_dElapsed = 0.0;
            m_cappedUpdates.EndBurst();
        } else {
            // Counted against the segments really laid: one whose effect could not be made is not
            // in the list and is tried again at the next update.
            int k = n - static_cast<int>(m_vSegments.size());
            if (k > kMaxSegmentsPerUpdate) {
                m_cappedUpdates.Drop(kMaxSegmentsPerUpdate);
                k = kMaxSegmentsPerUpdate;
            } else {
                m_cappedUpdates.EndBurst();
            }
            for (int i = 0; i < k; ++i) {
                // The box has a single position, so it is tested before the next segment moves it;
                // otherwise a slow frame would jump over the units in between. The last position
                // is tested further down.
                if (i > 0) HitTest();
                LaySegment();
            }
        }
    }
    if (!m_bRunning) {
        // The call that stops a run with segments drops them, tests once more and returns false;
        // the next call finds the list empty and returns true.
        if (m_vSegments.empty()) return true;
        DropSegments();
    }
    HitTest();
    if (CGameObj::Instance()->m_nDrawHitBox == 1 && m_pSweepNode) {
        AddWorldBoxLine(m_pSweepNode->GetWorldBoundingBox(), static_cast<uint64_t>(static_cast<int64_t>(m_nTag)));
    }
    return false;
}

void CSkillEffectHit::LaySegment()
{
    if (!m_bRunning) return;
    ref_ptr<zeph::CEffect> effect = CreateEffectByName(m_strEffectName.c_str());
    if (!effect) return;
    effect->SetUserData("camp", zeph::Any(m_nOwnerCamp));
    effect->SetCallBack(GetEffectCB());
    if (zeph::CNode* root = SceneRoot()) root->AddChild(effect.get());

    zeph::Vector3 at;
    if (m_vSegments.empty()) {
        // The first centre lies half a length from the start and at its height: with length 4 the
        // centres are at 2, 6, 10.
        at = m_vStart + m_vDirection * (m_fSegmentLength * 0.5f);
    } else {
        const zeph::Vector3 p = m_vSegments.back()->GetPos();
        at = p + m_vDirection * m_fSegmentLength;
        // Limits the height change between neighbours to a third of the length: with length 6 and
        // the previous segment at 10, the new one stays between 8 and 12 even at a cliff.
        const float climb = m_fSegmentLength * kClimbShare;
        at.z = std::clamp(GroundHeight(at.x, at.y) + m_fHeightAboveGround, p.z - climb, p.z + climb);
    }
    effect->SetPos(at);
    if (m_pSweepNode) m_pSweepNode->SetPos(at);
    m_vSegments.push_back(effect);
    if (m_bVision) CWarfogMgr::GetInstance()->SetEffectVisionSource(effect.get(), m_nOwnerCamp, kVisionMs, kVisionRadius);
}

bool CSkillEffectHit::IsHit(const CPlayer& unit, int localCamp, const zeph::AxisAlignedBox& sweepBox) const
{
    // The cheap distance test first: most units of a battle are far from any one sweep.
    const float reach = m_fTotalDistance + kReachMargin;
    // Measured from the start of the run, not from the box. The sign is tested first, since
    // squaring would make a negative reach pass as a positive one.
    if (!(reach > 0.0f) || !(m_vStart.squaredDistance(unit.GetWorldPos()) < reach * reach)) return false;
    if (!IsHittableUnit(unit, m_nCampFilter, localCamp)) return false;
    return unit.GetWorldBoundingBox().intersects(sweepBox);
}

void CSkillEffectHit::HitTest()
{
    const ref_ptr<CPlayer> hero = LocalHeroOwning(m_nOwnerId);
    if (!hero || !m_pSweepNode) return;
    const int localCamp = hero->GetInfoInt(kCampKey);
    // A copy: a script handler of a hit may add or remove units while the sweep reports.
    const std::shared_ptr<const CPlayerMgr::PlayerList> units = CPlayerMgr::GetInstance()->SharePlayerList();
    SystemEventMgr* events = SystemEventMgr::Instance();
    // The box once per test: the node moves only when a segment is laid, never while hits are
    // told (a handler can start new sweeps, not restart this one).
    const zeph::AxisAlignedBox sweepBox = m_pSweepNode->GetWorldBoundingBox();
    for (const auto& [id, unit] : *units) {
        // No list of units already told is kept, so a unit still in the box at the next test is
        // reported again.
        if (id == m_nOwnerId || !unit || !IsHit(*unit, localCamp, sweepBox)) continue;
        events->PushArgInt(static_cast<int>(static_cast<uint32_t>(m_nOwnerId)));
        events->PushArgInt(static_cast<int>(static_cast<uint32_t>(id)));
        events->PushArgInt(m_nTag);
        events->FireEvent(kScriptCategory, kSweepHitEvent, kEverySubId);
    }
}
