// The world's projectile holders: the hit boxes that ride on projectile effects and the
// piercing projectiles, started for the scripts and stepped once per frame.
#include "Ludrack/skills/BulletHitProcess.h"
#include "Ludrack/world/GameObj.h"
#include "core/FrameTime.h"
#include "Ludrack/view/Picking.h"
#include "units/PlayerMgr.h"
#include "Ludrack/skills/PunctureHittedProces.h"

int CGameObj::AddBulletHit(uint64_t unitId, zeph::CNode* effect, int boxKey, int kept1, float boxHalfWidth,
                           float keptFloat, int kept2, int kept3)
{
    if (!CPlayerMgr::GetInstance()->GetPlayerById(unitId)) return -1;
    ref_ptr<CBulletHitProcess> process(new CBulletHitProcess());
    // The process joins the list only after it has started; a refused one is freed when the local
    // reference goes.
    if (!process->Start(unitId, boxKey, boxHalfWidth, kept1, keptFloat, kept2, kept3, effect)) return -1;
    m_mapBulletHits[unitId].push_back(process);
    return 1;
}

void CGameObj::DelBulletEffect(uint64_t unitId)
{
    const auto it = m_mapBulletHits.find(unitId);
    if (it == m_mapBulletHits.end()) return;
    // The processes are only marked, not erased, so this leaves the lists intact even when it is
    // called while UpdateBulletHits() walks them.
    for (const ref_ptr<CBulletHitProcess>& process : it->second) process->m_bRunning = 0;
}

void CGameObj::UpdateBulletHits()
{
    const float frameMs = static_cast<float>(g_uFrameTime);
    for (auto unit = m_mapBulletHits.begin(); unit != m_mapBulletHits.end();) {
        auto& list = unit->second;
        for (auto it = list.begin(); it != list.end();) {
            CBulletHitProcess& process = **it;
            // The elapsed time is advanced before the step, so Update() already sees this frame
            // included.
            process.m_fElapsed += frameMs;
            // A stopped process is dropped without another step, since the flag is tested first. A
            // true result from Update() means the process has finished.
            if (!process.m_bRunning || process.Update()) {
                it = list.erase(it);
            } else {
                ++it;
            }
        }
        // A unit whose last process has gone loses its entry too. erase returns the next unit, so
        // the walk goes on without touching the removed one.
        unit = list.empty() ? m_mapBulletHits.erase(unit) : std::next(unit);
    }
}

int CGameObj::AddPunctureHit(uint64_t ownerId, int tag1, int tag2, const String& effectName, float step,
                             float boxHalfWidth, const zeph::Vector3& start)
{
    if (!CPlayerMgr::GetInstance()->GetPlayerById(ownerId)) return -1;
    ref_ptr<CPunctureHittedProces> process(new CPunctureHittedProces());
    if (!process->Init(ownerId, tag1, tag2, effectName, step, boxHalfWidth, start)) return -1;
    // An owner has one puncture at a time: a second start replaces the first.
    m_mapPunctures[ownerId] = process;
    // The result comes from the number of owners, not from a position: with two other owners
    // present it is 2, and replacing a puncture returns the same number as before.
    return static_cast<int>(m_mapPunctures.size()) - 1;
}

void CGameObj::RemovePunctureHit(uint64_t unitId) { m_mapPunctures.erase(unitId); }

void CGameObj::UpdatePunctureOwner(uint64_t unitId, float x, float y, float z)
{
    const auto it = m_mapPunctures.find(unitId);
    if (it == m_mapPunctures.end()) return;
    // Held for the call: a script handler of a hit may remove the puncture.
    ref_ptr<CPunctureHittedProces> process = it->second;
    process->Update(x, y, z);
}

void CGameObj::UpdatePunctures()
{
    // A copy of the ids: the hits' script handlers may add or remove punctures.
    std::vector<uint64_t> owners;
    owners.reserve(m_mapPunctures.size());
    for (const auto& entry : m_mapPunctures) owners.push_back(entry.first);
    CPlayerMgr* units = CPlayerMgr::GetInstance();
    for (const uint64_t id : owners) {
        ref_ptr<CPlayer> owner = units->GetPlayerById(id);
        // A puncture whose owner is not found is not stepped this frame, but it stays in the map
        // until it is removed or replaced.
        if (!owner) continue;
        zeph::Vector3 at = owner->GetPos();
        // Only the local copy is moved to the ground; the owner itself stays where it is.
        SnapPointToGround(at, false);
        // The puncture is looked up again by id, so one removed by an earlier hit in this loop is
        // simply not found.
        UpdatePunctureOwner(id, at.x, at.y, at.z);
    }
}
