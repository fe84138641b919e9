/*
 * Ends a projectile's flight: the node's "target" value gives a unit id, the player manager finds
 * the unit, and a damage effect chosen by its camp is attached before the projectile leaves the
 * scene root.
 */
#include "units/MoveMotionCB.h"

#include "units/EffectConfig.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "units/UnitInfoKeys.h"
#include "zeph_effect.h"
#include "zeph_scene.h"

namespace {
CMoveMotionCB g_MoveMotionCB;
constexpr float kEffectScale = 100.0f;
constexpr int kBlueCamp = 1;
}  // namespace

CMoveMotionCB* GetMoveMotionCB() { return &g_MoveMotionCB; }

void CMoveMotionCB::OnMoveMotionEnd(zeph::CNode* node)
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    zeph::CNode* root = scene ? scene->GetRootNode() : nullptr;
    if (!root || !node) return;
    // The node is held while it leaves the scene below.
    const ref_ptr<zeph::CNode> projectile = node;
    const zeph::Any* target = node->GetUserData("target");
    const bool hasTarget = target && (target->isInt64() || target->isInt());
    const ref_ptr<CPlayer> unit = hasTarget ? CPlayerMgr::GetInstance()->GetPlayerById(target->getUInt64()) : nullptr;
    if (unit) {
        const char* name = unit->GetInfoInt(kCampKey) == kBlueCamp ? "Common_blueDamage_AD" : "Common_redDamage_AD";
        if (ref_ptr<zeph::CEffect> effect = CreateEffectByName(name)) {
            // A model without this socket gets the effect at the unit itself.
            zeph::CNode* anchor = unit->getSocketNode("v_hit");
            (anchor ? anchor : unit.get())->AddChild(effect.get());
            effect->SetScale(effect->GetScale() * kEffectScale);
        }
    }
    // Reached also when the target is gone or no effect was created, so the projectile does not
    // stay behind.
    root->RemoveChild(node);
}
