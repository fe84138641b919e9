// The world's skill effect holders: hooks per owner and the hit sweeps, started for the scripts
// and stepped once per frame.
#include "Ludrack/world/GameObj.h"
#include "units/PlayerMgr.h"
#include "Ludrack/skills/SkillEffectHit.h"
#include "Ludrack/skills/SkillHook.h"

namespace {

constexpr int kNoEffect = -1;

// The world position of the unit's first socket of the two, or false when it has neither.
bool FirstSocketPos(const CPlayer& unit, const char* first, const char* second, zeph::Vector3& out)
{
    const zeph::CNode* socket = unit.getSocketNode(first);
    if (!socket) socket = unit.getSocketNode(second);
    if (!socket) return false;
    out = socket->GetWorldPos();
    return true;
}

}  // namespace

int CGameObj::StartCatchEffect(const CatchEffectRequest& request)
{
    const ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(request.m_nUnitId);
    if (!unit) return kNoEffect;
    SetCatchEffectGoBack(request.m_nUnitId);
    zeph::Vector3 start = unit->GetWorldPos();
    if (const zeph::CNode* weapon = unit->getSocketNode("v_l_weapon")) start.z = weapon->GetWorldPos().z;
    zeph::Vector3 target = request.m_vTarget;
    target.z = start.z;
    ref_ptr<CSkillHook> hook(new CSkillHook());
    if (!hook->Start(target, start, request.m_fSpeedOut, request.m_fLength, request.m_nUnitId, request.m_fSpeedBack)) {
        return kNoEffect;
    }
    m_mapHooks[request.m_nUnitId].push_back(hook);
    return 1;
}

void CGameObj::SetCatchEffectGoBack(uint64_t unitId)
{
    auto it = m_mapHooks.find(unitId);
    if (it == m_mapHooks.end()) return;
    for (ref_ptr<CSkillHook>& hook : it->second) hook->GoBack();
}

void CGameObj::StopCatchEffect(uint64_t /*unitId*/, int /*keep*/, uint64_t /*otherId*/) {}

int CGameObj::EffectHittedSetValue(const EffectHitRequest& request)
{
    const ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(request.m_nUnitId);
    zeph::Vector3 start;
    if (!unit || !FirstSocketPos(*unit, "v_tail", "v_pelvis", start)) return kNoEffect;
    ref_ptr<CSkillEffectHit> sweep(new CSkillEffectHit());
    if (!sweep->Start(start, request.m_vEnd, request.m_fSpeed, request.m_fLength, request.m_nUnitId,
                      request.m_strName.c_str(), request.m_fStep, request.m_nTag, request.m_bVision ? 1 : 0,
                      request.m_nCampFilter, request.m_fMargin)) {
        return kNoEffect;
    }
    m_listSweeps.push_back(sweep);
    return static_cast<int>(m_listSweeps.size()) - 1;
}

void CGameObj::UpdateHooks(double elapsedMs)
{
    // Lists and list entries stay valid while a script handler of a hook starts another one.
    for (auto owner = m_mapHooks.begin(); owner != m_mapHooks.end();) {
        std::list<ref_ptr<CSkillHook>>& hooks = owner->second;
        for (auto it = hooks.begin(); it != hooks.end();) {
            const ref_ptr<CSkillHook> hook = *it;
            it = hook->Update(elapsedMs) ? hooks.erase(it) : std::next(it);
        }
        owner = hooks.empty() ? m_mapHooks.erase(owner) : std::next(owner);
    }
}

void CGameObj::UpdateSweeps(double elapsedMs)
{
    for (auto it = m_listSweeps.begin(); it != m_listSweeps.end();) {
        const ref_ptr<CSkillEffectHit> sweep = *it;
        it = sweep->Update(elapsedMs) ? m_listSweeps.erase(it) : std::next(it);
    }
}
