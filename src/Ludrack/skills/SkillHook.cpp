/*
 * Flies a hook head out from its start, laying links behind it, then takes them back from the tip.
 * Start builds the head and its hit node; Update turns the elapsed time into a link count and
 * calls AddLink or RemoveLink until the chain matches. Both phases use m_dElapsed, so each turn
 * sets it to zero and m_nLinksAtTurn to the count the chain shrinks from. A turn comes at full
 * length, through GoBack or when a link cannot be made. With the last link the head goes too, and
 * Update returns true.
 */
#include "Ludrack/skills/SkillHook.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Ludrack/view/DebugLines.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/Picking.h"
#include "core/Log.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "fog/WarfogQuery.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "units/UnitInfoKeys.h"
#include "zeph_entity.h"
#include "zeph_scene.h"

namespace {

constexpr int kLoadPriority = 2;
constexpr float kLinksPerLength = 3.125f;
constexpr float kClimbShare = 0.33333334f;
constexpr int kSeesEveryCamp = 2;
constexpr int kFogVisible = 2;
constexpr int kGoBackExtraLinks = 3;
constexpr uint64_t kHitNodeBoxKey = 123;
constexpr uint64_t kHeadBoxKey = 124;
const zeph::Vector3 kModelAxis(0, 0, -1);

zeph::CNode* SceneRoot()
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    return scene ? scene->GetRootNode() : nullptr;
}

void Detach(zeph::CNode* node)
{
    if (node && node->GetParent()) node->GetParent()->RemoveChild(node);
}

// NaN and values not above 0 give 0, and values past the int range give INT_MAX, because a direct
// cast of those would be undefined.
int SaturatedInt(double value)
{
    if (!(value > 0.0)) return 0;
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

}  // namespace

CSkillHook::~CSkillHook() { Clear(); }

void CSkillHook::ReleaseHead()
{
    // The hit node hangs under the head: it leaves with it rather than keep a parent that is gone.
    Detach(m_pHitNode.get());
    m_pHitNode = nullptr;
    Detach(m_pHead.get());
    m_pHead = nullptr;
}

void CSkillHook::Clear()
{
    ReleaseHead();
    for (ref_ptr<zeph::CEntity>& link : m_vLinks) Detach(link.get());
    m_vLinks.clear();
    m_cappedUpdates.EndBurst();
}

bool CSkillHook::Start(const zeph::Vector3& target, const zeph::Vector3& start, float extendSpeed, float maxLength,
                       uint64_t ownerId, float retractSpeed)
{
    Clear();
    zeph::Vector3 direction(target.x - start.x, target.y - start.y, 0.0f);
    // The negated comparisons refuse NaN too. Height is not part of the direction, so a target
    // straight above the start is also refused.
    if (!(extendSpeed > 0.0f) || !(retractSpeed > 0.0f) || !(direction.length() > 1e-8f)) {
        LogPrintf(LOG_MAIN, LOG_ERR, "hook refused: speeds %f and %f, target (%f, %f) from (%f, %f)", extendSpeed,
                  retractSpeed, target.x, target.y, start.x, start.y);
        return false;
    }
    m_pHead = zeph::CreateEntity(kHookHeadModel, kLoadPriority, nullptr);
    if (!m_pHead) return false;
    if (zeph::CNode* root = SceneRoot()) root->AddChild(m_pHead.get());

    m_vStart = start;
    m_vTarget = target;
    zeph::Vector3 ground = start;
    SnapPointToGround(ground, false);
    // Kept for the whole flight: a start at z 12 over ground at 10 gives 2, which AddLink adds to
    // the ground height under later links.
    m_fHeightAboveGround = start.z - ground.z;

    m_vCurPos = start;
    direction.normalise();
    m_vDirection = direction;
    m_qStartRotate = kModelAxis.getRotationTo(direction);
    m_pHead->SetPos(start);
    m_pHead->SetRotate(m_qStartRotate);

    m_pHitNode = zeph::CreateNode();
    m_pHitNode->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-0.3f, -0.3f, -20.0f), zeph::Vector3(0.3f, 0.3f, 20.0f)));
    m_pHead->AddChild(m_pHitNode.get());
    m_pHitNode->SetRotate(m_qStartRotate);
    m_pHitNode->SetPos(0.0f, 0.0f, -0.5f);

    m_fExtendSpeed = extendSpeed;
    m_fRetractSpeed = retractSpeed;
    m_fMaxLength = maxLength;
    m_nOwnerId = ownerId;
    m_fSpacing = kHookLinkSpacing;
    m_bExtending = 1;
    m_dElapsed = 0.0;
    m_nLinksAtTurn = SaturatedInt(std::ceil(static_cast<double>(maxLength) * kLinksPerLength));
    const ref_ptr<CPlayer> owner = CPlayerMgr::GetInstance()->GetPlayerById(ownerId);
    // An unknown owner gives the all-seeing value, so viewers of an ordinary camp see the hook
    // only where the fog test passes.
    m_nCamp = owner ? owner->GetInfoInt(kCampKey) : kSeesEveryCamp;
    m_pHead->SetUserData("Camp", zeph::Any(m_nCamp));
    return true;
}

// With 10 links laid the count becomes 13, so three link-times pass with nothing removed and the
// fourth takes the tenth link. At retract speed 3.2 that wait is about 300 ms.
void CSkillHook::GoBack()
{
    m_dElapsed = 0.0;
    m_bExtending = 0;
    m_nLinksAtTurn = GetLinkCount() + kGoBackExtraLinks;
}

bool CSkillHook::Update(double elapsedMs)
{
    if (!m_pHead) return true;
    m_dElapsed += elapsedMs;
    if (m_bExtending) {
        // Counted from the whole flight time rather than this frame, so rounding does not add up
        // and capped links are caught up later. Speed 3.2 means 10 links a second: after 250 ms,
        // 2.5 rounds up to 3.
        const int due = SaturatedInt(std::ceil(m_dElapsed * (m_fExtendSpeed / m_fSpacing) * 0.001));
        int n = due - GetLinkCount();
        if (n > kMaxLinksPerUpdate) {
            m_cappedUpdates.Drop(kMaxLinksPerUpdate);
            n = kMaxLinksPerUpdate;
        } else {
            m_cappedUpdates.EndBurst();
        }
        for (int i = 0; i < n && m_bExtending; ++i) AddLink();
    }
    // Not an else: a turn made by AddLink above arrives here in the same update with no time
    // elapsed, so nothing is removed yet. If the very first link failed, the chain is empty and
    // the hook ends now.
    if (!m_bExtending) {
        m_cappedUpdates.EndBurst();
        const int m = SaturatedInt(std::floor(m_dElapsed * (m_fRetractSpeed / m_fSpacing) * 0.001));
        const int keep = std::max(0, m_nLinksAtTurn - m);
        while (GetLinkCount() > keep) RemoveLink();
        if (m_vLinks.empty()) return true;
    }
    if (CGameObj::Instance()->m_nDrawHitBox == 1 && m_pHead) {
        if (m_pHitNode) AddWorldBoxLine(m_pHitNode->GetWorldBoundingBox(), kHitNodeBoxKey);
        AddWorldBoxLine(m_pHead->GetWorldBoundingBox(), kHeadBoxKey);
    }
    return false;
}

void CSkillHook::AddLink()
{
    ref_ptr<zeph::CEntity> link = zeph::CreateEntity(kHookLinkModel, kLoadPriority, nullptr);
    if (!link) {
        // Without links the hook could never reach its length: it comes back with what it has.
        LogPrintf(LOG_MAIN, LOG_ERR, "hook link model %s cannot be made; the hook turns back", kHookLinkModel);
        m_bExtending = 0;
        m_dElapsed = 0.0;
        m_nLinksAtTurn = GetLinkCount();
        return;
    }
    if (zeph::CNode* root = SceneRoot()) root->AddChild(link.get());
    if (m_vLinks.empty()) {
        link->SetPos(m_vStart);
        link->SetRotate(m_qStartRotate);
    } else {
        const zeph::Vector3 p = m_vLinks.back()->GetPos();
        zeph::Vector3 q = p + m_vDirection * m_fSpacing;
        zeph::Vector3 ground = q;
        SnapPointToGround(ground, false);
        const float climb = m_fSpacing * kClimbShare;
        // A link rises or falls by at most a third of the spacing, about 0.107, so a ledge of 2
        // units is climbed over 19 links.
        q.z = std::clamp(ground.z + m_fHeightAboveGround, p.z - climb, p.z + climb);
        link->SetPos(q);
        link->SetRotate(kModelAxis.getRotationTo(q - p));
    }
    m_vLinks.push_back(link);
    m_pHead->SetPos(link->GetPos());
    m_pHead->SetRotate(link->GetRotate());

    // Measured straight from the start, not along the chain. On flat ground a length of 1 is
    // reached by the fifth link, at 1.28.
    if (m_pHead->GetPos().distance(m_vStart) >= m_fMaxLength) {
        m_bExtending = 0;
        m_dElapsed = 0.0;
        m_nLinksAtTurn = GetLinkCount();
        // Told after the turn, so that a handler that sends the hook back is not undone.
        SystemEventMgr* events = SystemEventMgr::Instance();
        events->PushArgInt(static_cast<int>(static_cast<uint32_t>(m_nOwnerId)));
        events->FireEvent(kScriptCategory, kHookFullLengthEvent, kEverySubId);
    }
    ApplyVisibility();
}

// Head and links share one decision, taken at the head's position after a link is laid. With
// neither a local hero nor the umpire flag, viewer stays -1 and everything is hidden.
void CSkillHook::ApplyVisibility()
{
    if (!m_pHead) return;
    int viewer = -1;
    if (const ref_ptr<CPlayer> hero = GetHeroPlayer()) {
        viewer = hero->GetInfoInt(kCampKey);
    } else if (CGameObj::Instance()->m_nUmpireFlag != 0) {
        viewer = kSeesEveryCamp;
    }
    bool visible = false;
    if (viewer != -1) {
        const zeph::Vector3& at = m_pHead->GetPos();
        visible = viewer == kSeesEveryCamp || viewer == m_nCamp || IsPointInWarfog(at.x, at.y) == kFogVisible;
    }
    m_pHead->SetVisible(visible, false);
    for (ref_ptr<zeph::CEntity>& link : m_vLinks) link->SetVisible(visible, false);
}

void CSkillHook::RemoveLink()
{
    if (m_vLinks.empty()) return;
    Detach(m_vLinks.back().get());
    m_vLinks.pop_back();
    if (!m_vLinks.empty()) {
        if (m_pHead) {
            m_pHead->SetPos(m_vLinks.back()->GetPos());
            m_pHead->SetRotate(m_vLinks.back()->GetRotate());
        }
        return;
    }
    ReleaseHead();
}
