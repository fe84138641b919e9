/*
 * Keeps chains of unit ids by key and turns a chain into beam effects on request. Chains hold ids,
 * not references, so AddUnit checks that the unit exists and Draw looks it up again.
 */
#include "units/ConnectEffectMgr.h"

#include "units/EffectConfig.h"
#include "units/PlayerMgr.h"
#include "zeph_effect.h"
#include "zeph_scene.h"

namespace {

constexpr float kBeamRise = 50.0f;
const zeph::Vector3 kModelAxis(0, -1, 0);

}  // namespace

CConnectEffectMgr* CConnectEffectMgr::GetInstance()
{
    static CConnectEffectMgr instance;
    return &instance;
}

void CConnectEffectMgr::Remove(uint64_t key) { m_mapChains.erase(key); }

void CConnectEffectMgr::AddUnit(uint64_t key, uint64_t unitId)
{
    if (!CPlayerMgr::GetInstance()->GetPlayerById(unitId)) return;
    // Reached only for an existing unit, so an unknown id creates no empty chain.
    m_mapChains[key].push_back(unitId);
}

const std::vector<uint64_t>* CConnectEffectMgr::GetChain(uint64_t key) const
{
    auto it = m_mapChains.find(key);
    return it == m_mapChains.end() ? nullptr : &it->second;
}

void CConnectEffectMgr::Draw(uint64_t key, const char* effectName, int length) const
{
    const std::vector<uint64_t>* chain = GetChain(key);
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (!chain || !scene) return;
    CPlayerMgr* units = CPlayerMgr::GetInstance();
    for (size_t i = 1; i < chain->size(); ++i) {
        const ref_ptr<CPlayer> a = units->GetPlayerById((*chain)[i - 1]);
        const ref_ptr<CPlayer> b = units->GetPlayerById((*chain)[i]);
        // With B gone, a chain A, B, C draws nothing: A and C are not joined.
        if (!a || !b) continue;
        const zeph::Vector3 pa = a->GetWorldPos();
        const zeph::Vector3 pb = b->GetWorldPos();
        const zeph::Quaternion rotation = kModelAxis.getRotationTo(pb - pa);
        ref_ptr<zeph::CEffect> beam = CreateEffectByName(effectName);
        if (!beam) continue;
        scene->GetRootNode()->AddChild(beam.get());
        const zeph::Vector3 at(pa.x, pa.y, pa.z + kBeamRise);
        // Position, scale and rotation are set after creation, which has already applied the
        // configured ones.
        beam->SetPos(at);
        // Measured from the raised start: units 120 apart at equal height give 130, and a length
        // of 65 then stretches by 2.
        const float stretch = length == 0 ? 1.0f : at.distance(pb) / static_cast<float>(length);
        beam->SetScale(1.0f, stretch, 1.0f);
        beam->SetRotate(rotation);
    }
}
