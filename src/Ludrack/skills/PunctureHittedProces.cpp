/*
 * Lays a trail of effects behind a moving unit at a fixed step and tells scripts which units the
 * hit box on the newest trail point touches. Init has to succeed before Update runs, because the
 * step starts at 0 and Update divides by it. Update turns the distance from the last trail point
 * into steps, LayEffect puts an effect and the box at a step's point, and HitTest tests the box
 * where it stands. m_vLastPoint carries the trail across frames, so a distance too short for a
 * step adds up until it is enough.
 */
#include "Ludrack/skills/PunctureHittedProces.h"

#include <cmath>

#include "Ludrack/view/DebugLines.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/Picking.h"
#include "core/Log.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "fog/EffectCB.h"
#include "units/EffectConfig.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "units/UnitHitTest.h"
#include "units/UnitInfoKeys.h"
#include "zeph_scene.h"

namespace {

constexpr int kPiercingOwnerKey = 2202;
constexpr int kPunctureBoxKey = 99;

zeph::CNode* SceneRoot()
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    return scene ? scene->GetRootNode() : nullptr;
}

}  // namespace

CPunctureHittedProces::~CPunctureHittedProces()
{
    // The hit node carries nothing visible; it leaves the scene with the process.
    if (m_pHitNode && m_pHitNode->GetParent()) m_pHitNode->GetParent()->RemoveChild(m_pHitNode.get());
}

bool CPunctureHittedProces::Init(uint64_t ownerId, int tag1, int tag2, const String& effectName, float step,
                                 float boxHalfWidth, const zeph::Vector3& start)
{
    // The negated comparison refuses NaN as well, and isfinite stops infinity.
    if (!(step > 0.0f) || !std::isfinite(step)) {
        LogPrintf(LOG_SCRIPT, LOG_ERR, "PunctureEffectHittedSetValue: step %f refused, it must be above 0", step);
        return false;
    }
    // For a second Init on the same object: the old box leaves the scene, and the next LayEffect
    // builds one with the new half width.
    if (m_pHitNode && m_pHitNode->GetParent()) m_pHitNode->GetParent()->RemoveChild(m_pHitNode.get());
    m_pHitNode = nullptr;
    m_nOwnerId = ownerId;
    m_nTag1 = tag1;
    m_nTag2 = tag2;
    m_strEffectName = effectName;
    m_fStep = step;
    m_fHalfStep = step * 0.5f;
    m_fBoxHalfWidth = boxHalfWidth;
    m_vStart = start;
    m_vLastPoint = start;
    m_vLastEffectPos = start;
    m_nLaid = 0;
    m_nCamp = 2;
    if (ref_ptr<CPlayer> owner = CPlayerMgr::GetInstance()->GetPlayerById(ownerId)) {
        owner->SetInfo(kPiercingOwnerKey, 1);
        m_nCamp = owner->GetInfoInt(kCampKey);
    }
    return true;
}

bool CPunctureHittedProces::Update(float x, float y, float z)
{
    if (!m_bActive) return false;
    const zeph::Vector3 target(x, y, z);
    // Taking over the target's height first makes d a distance on the ground plane, so a slope
    // adds no steps.
    m_vLastPoint.z = z;
    const float d = m_vLastPoint.distance(target);
    // With step 2, a distance of 5 gives 2.5 and so 3 steps, while a distance of 2 gives 1 and
    // lays nothing here.
    const double steps = std::ceil(static_cast<double>(d) / m_fStep);
    if (steps > 1.0) {
        // Compared as a double, since casting a count beyond an int's range is undefined. With 200
        // steps due, 64 are laid and the next frame goes on from the 64th.
        const int n = steps > kMaxStepsPerFrame ? kMaxStepsPerFrame : static_cast<int>(steps);
        zeph::Vector3 p = m_vLastPoint;
        for (int i = 0; i < n; ++i) {
            zeph::Vector3 u = target - p;
            if (u.length() > 1e-8f) u.normalise();
            p = p + u * m_fStep;
            SnapPointToGround(p, false);
            LayEffect(p);
            // The frame's last step is tested below, with or without further steps.
            if (i + 1 < n) HitTest();
        }
        m_nLaid = 1;
        m_vLastPoint = p;
    } else if (d >= m_fHalfStep && m_nLaid == 0) {
        // The first effect of a run comes early, after half a step: with step 2 it is laid at
        // distance 1. Later ones need more than a full step, as m_nLaid stays 1 until the next
        // Init.
        zeph::Vector3 u = target - m_vLastPoint;
        u.normalise();
        const zeph::Vector3 p = m_vLastPoint + u * m_fHalfStep;
        LayEffect(p);
        m_nLaid = 1;
        m_vLastPoint = p;
    }
    // Tested even in a frame that laid nothing, since other units can walk into a resting box.
    if (m_pHitNode) HitTest();
    if (m_pHitNode && CGameObj::Instance()->m_nDrawHitBox == 1) {
        const zeph::AxisAlignedBox box = m_pHitNode->GetWorldBoundingBox();
        zeph::CNode* root = SceneRoot();
        if (root && box.isFinite()) {
            if (ref_ptr<zeph::CLine> line = BuildBoxLine(box.getMinimum(), box.getMaximum(), kPunctureBoxKey)) {
                root->AddChild(line.get());
            }
        }
    }
    return false;
}

void CPunctureHittedProces::LayEffect(const zeph::Vector3& at)
{
    if (!m_bActive) return;
    zeph::CNode* root = SceneRoot();
    // Without an effect of that name the box below is still made and moved, so hits do not depend
    // on the visible trail.
    if (ref_ptr<zeph::CEffect> effect = CreateEffectByName(m_strEffectName.c_str())) {
        effect->SetUserData("camp", zeph::Any(m_nCamp));
        effect->SetCallBack(GetEffectCB());
        m_vLastEffectPos = at;
        if (root) root->AddChild(effect.get());
        effect->SetPos(at);
    }
    if (!m_pHitNode) {
        m_pHitNode = zeph::CreateNode();
        const float w = m_fBoxHalfWidth;
        m_pHitNode->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-w, -w, 0), zeph::Vector3(w, w, 15)));
        if (root) root->AddChild(m_pHitNode.get());
    }
    m_pHitNode->SetPos(at);
}

void CPunctureHittedProces::HitTest()
{
    ref_ptr<CPlayer> hero = LocalHeroOwning(m_nOwnerId);
    if (!hero || !m_pHitNode) return;
    const int localCamp = hero->GetInfoInt(kCampKey);
    SystemEventMgr* channel = SystemEventMgr::Instance();
    for (const uint64_t id : CollectUnitsHit(m_nOwnerId, m_nCampFilter, localCamp, m_pHitNode->GetWorldBoundingBox())) {
        // Ids are cut to their low 32 bits: 0x100000005 reaches the script as 5.
        channel->PushArgInt(static_cast<int>(static_cast<uint32_t>(m_nOwnerId)));
        channel->PushArgInt(static_cast<int>(static_cast<uint32_t>(id)));
        channel->PushArgInt(m_nTag1);
        channel->PushArgInt(m_nTag2);
        channel->FireEvent(kScriptCategory, kPunctureHitEvent, kEverySubId);
    }
}
