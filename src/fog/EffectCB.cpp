/*
 * Hides a root-level effect of another camp while it is drawn in fog. One shared object carries
 * the saved visibility from the begin hook to the end hook, so a node's end must come before the
 * next node's begin. A begin that returns early saves nothing, and its end then changes nothing.
 */
#include "fog/EffectCB.h"

#include "units/UnitInfoKeys.h"
#include "fog/WarfogQuery.h"
#include "fog/WarfogState.h"
#include "units/LocalHero.h"
#include "units/Player.h"
#include "zeph_scene.h"

namespace {
constexpr int kFogVisible = 2;
constexpr int kSeesEveryCamp = 2;
CEffectCB g_EffectCB;
}  // namespace

CEffectCB* GetEffectCB() { return &g_EffectCB; }

void CEffectCB::OnNodeBeginShow(zeph::CNode* node)
{
    const ref_ptr<CPlayer> hero = GetHeroPlayer();
    // With no hero the value 2 passes the camp test below, so no effect is hidden by fog.
    const int localCamp = hero ? hero->GetInfoInt(kCampKey) : kSeesEveryCamp;
    if (!node || !GetWarfogState()) return;
    if (node->GetParent() != zeph::GetSceneManager(0)->GetRootNode()) return;
    m_bSavedVisible = node->IsVisible();
    m_bRestorePending = 1;
    const zeph::Any* camp = node->GetUserData("camp");
    bool show = true;
    if (camp && (camp->isInt() || camp->isInt64())) {
        const zeph::Vector3& p = node->GetPos();
        show = camp->getInt64() == localCamp || localCamp == kSeesEveryCamp || IsPointInWarfog(p.x, p.y) == kFogVisible;
    }
    // The camp rule may hide an effect, never show one its owner hid.
    node->SetVisible(show && m_bSavedVisible, false);
}

void CEffectCB::OnNodeEndShow(zeph::CNode* node)
{
    if (m_bRestorePending != 1 || !node) return;
    node->SetVisible(m_bSavedVisible, false);
    m_bRestorePending = 0;
}
