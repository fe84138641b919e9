/*
 * Hangs a bounding-box node under an effect and can draw that box as lines. Start drops any
 * earlier binding through Clear before taking the new effect, and the destructor runs Clear too,
 * so the effect leaves the scene together with its process.
 */
#include "Ludrack/skills/BulletHitProcess.h"

#include "Ludrack/view/DebugLines.h"
#include "Ludrack/world/GameObj.h"
#include "fog/WarfogMgr.h"
#include "units/PlayerMgr.h"
#include "zeph_scene.h"

CBulletHitProcess::~CBulletHitProcess() { Clear(); }

void CBulletHitProcess::Clear()
{
    if (m_pEffect) {
        // m_pEffect still holds a reference after the parent lets go, so the pointer stays valid
        // for the vision call; it is released last.
        if (zeph::CNode* parent = m_pEffect->GetParent()) parent->RemoveChild(m_pEffect.get());
        // Only an effect becomes a vision source: a process that never started has none.
        CWarfogMgr::GetInstance()->SetEffectVisionSource(m_pEffect.get(), 0, 0, 0.0f);
    }
    m_pEffect = nullptr;
    m_pHitNode = nullptr;
}

bool CBulletHitProcess::Start(uint64_t unitId, int boxKey, float boxHalfWidth, int kept1, float keptFloat, int kept2,
                              int kept3, zeph::CNode* effect)
{
    Clear();
    if (!effect || effect->GetClassType() != zeph::NODE_CLASS_EFFECT) return false;
    m_pEffect = effect;
    m_fElapsed = 0.0f;
    m_bRunning = 1;
    m_nUnitId = unitId;
    m_nBoxKey = boxKey;
    m_nKept1 = kept1;
    m_fKeptFloat = keptFloat;
    m_nKept2 = kept2;
    m_nKept3 = kept3;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(unitId);
    // The effect is already held here, so Clear will still detach it although Start reports
    // failure.
    if (!unit) return false;
    m_vUnitPos = unit->GetWorldPos();
    m_pHitNode = zeph::CreateNode();
    const float w = boxHalfWidth;
    m_pHitNode->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-w, -w, 0), zeph::Vector3(w, w, 15)));
    effect->AddChild(m_pHitNode.get());
    // The box reaches from 0 to 15 in its own space, so relative to the effect it spans -10 to 5
    // in z.
    m_pHitNode->SetPos(0, 0, -10);
    return true;
}

bool CBulletHitProcess::Update()
{
    if (!m_pEffect || !CPlayerMgr::GetInstance()->GetPlayerById(m_nUnitId)) return false;
    if (m_pHitNode && CGameObj::Instance()->m_nDrawHitBox == 1) {
        const zeph::AxisAlignedBox box = m_pHitNode->GetWorldBoundingBox();
        zeph::CSceneManager* scene = zeph::GetSceneManager(0);
        if (scene && box.isFinite()) {
            if (ref_ptr<zeph::CLine> line = BuildBoxLine(box.getMinimum(), box.getMaximum(), m_nBoxKey)) {
                scene->GetRootNode()->AddChild(line.get());
            }
        }
    }
    return m_pEffect->GetParent() == nullptr;
}
