/*
 * Keeps the units by id in a table and a second lookup index, and moves them into and out of the
 * scene as they come and go. AddPlayer, DelPlayer, ChangePlayerID and DelAllPlayers must change
 * both maps together and drop the cached list, which SharePlayerList rebuilds on the next request.
 * New units are built from a role config's main component data.
 */
#include "units/PlayerMgr.h"

#include <cmath>

#include "core/Log.h"
#include "units/UnitInfoKeys.h"

namespace {

CPlayerMgr* g_pPlayerMgr = nullptr;


zeph::CNode* SceneRoot()
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    return scene ? scene->GetRootNode() : nullptr;
}

}  // namespace

CPlayerMgr* CPlayerMgr::GetInstance()
{
    if (!g_pPlayerMgr) g_pPlayerMgr = new CPlayerMgr();
    return g_pPlayerMgr;
}

void CPlayerMgr::DestroyInstance()
{
    delete g_pPlayerMgr;
    g_pPlayerMgr = nullptr;
}

ref_ptr<CPlayer> CPlayerMgr::GetPlayerById(uint64_t id) const
{
    auto it = m_indexById.find(id);
    return it == m_indexById.end() ? nullptr : ref_ptr<CPlayer>(it->second);
}

void CPlayerMgr::AddPlayer(uint64_t id, CPlayer* player)
{
    if (!player) return;
    m_mapPlayer[id] = player;
    m_indexById[id] = player;
    m_pSharedList.reset();
    if (zeph::CNode* root = SceneRoot()) root->AddChild(player);
}

ref_ptr<CPlayer> CPlayerMgr::CreatePlayer(uint64_t id, int roleConfigId)
{
    ref_ptr<CPlayer> player = CreatePlayerFromRoleConfig(roleConfigId);
    if (!player) return nullptr;
    AddPlayer(id, player.get());
    // The id given to AddPlayer is only the table key; the unit's own id, which GetID returns, is
    // set here.
    player->SetID(id);
    return player;
}


void CPlayerMgr::DelPlayer(uint64_t id)
{
    auto it = m_mapPlayer.find(id);
    if (it == m_mapPlayer.end()) return;
    // Keep the unit alive until it is out of the scene and out of the table.
    ref_ptr<CPlayer> player = it->second;
    if (zeph::CNode* parent = player->GetParent()) parent->RemoveChild(player.get());
    m_mapPlayer.erase(it);
    m_indexById.erase(id);
    m_pSharedList.reset();
}

void CPlayerMgr::DelAllPlayers()
{
    // Only units directly under the root are detached; one attached elsewhere stays with its
    // parent.
    if (zeph::CNode* root = SceneRoot())
        for (auto& [id, player] : m_mapPlayer)
            if (player && player->GetParent() == root) root->RemoveChild(player.get());
    m_mapPlayer.clear();
    m_indexById.clear();
    m_pSharedList.reset();
    m_mapResHold.clear();
}

uint64_t CPlayerMgr::GetPlayerAtWorldPoint(float x, float y, float /*z*/) const
{
    for (const auto& [id, player] : m_mapPlayer) {
        if (!player || !player->IsVisible() || player->GetInfoInt(kLifeKey) <= 0) continue;
        zeph::AxisAlignedBox box = player->GetWorldBoundingBox();
        if (!box.isFinite()) box = zeph::AxisAlignedBox(zeph::Vector3(-0.5f, -0.5f, -0.5f), zeph::Vector3(0.5f, 0.5f, 0.5f));
        const zeph::Vector3 centre = box.getCenter();
        const zeph::Vector3 size = box.getSize();
        // Half the box's diagonal in the x-y plane: a box 6 by 8 gives radius 5. The first visible
        // unit with life left whose circle contains the point wins, even if another is nearer.
        const float radius = 0.5f * std::sqrt(size.x * size.x + size.y * size.y);
        const float dx = x - centre.x;
        const float dy = y - centre.y;
        if (std::sqrt(dx * dx + dy * dy) <= radius) return player->GetID();
    }
    return 0;
}

void CPlayerMgr::ChangePlayerID(uint64_t oldId, uint64_t newId)
{
    auto it = m_mapPlayer.find(oldId);
    if (it == m_mapPlayer.end()) return;
    ref_ptr<CPlayer> player = std::move(it->second);
    m_mapPlayer.erase(it);
    m_indexById.erase(oldId);
    // Read before the move below empties player. Taking the reference out before the erase keeps
    // the unit alive, also when both ids are equal.
    m_indexById[newId] = player.get();
    m_mapPlayer[newId] = std::move(player);
    m_pSharedList.reset();
}

std::shared_ptr<const CPlayerMgr::PlayerList> CPlayerMgr::SharePlayerList() const
{
    // Built once and shared until a change drops it; a caller holding an older list keeps that
    // snapshot.
    if (!m_pSharedList) {
        auto list = std::make_shared<PlayerList>();
        list->reserve(m_mapPlayer.size());
        for (const auto& [id, player] : m_mapPlayer) list->emplace_back(id, player);
        m_pSharedList = std::move(list);
    }
    return m_pSharedList;
}

void CPlayerMgr::LogIfIdExists(uint64_t id) const
{
    if (m_mapPlayer.find(id) == m_mapPlayer.end()) return;
    // The id's low 32 bits are printed as signed, so 4294967295 shows as -1.
    LogPrintf(LOG_MAIN, LOG_ERR, "m_mapPlayer2中已存在id=%d, size=%u", static_cast<int>(static_cast<uint32_t>(id)),
              static_cast<unsigned int>(m_mapPlayer.size()));
}

// One unit per resource: a second call for the same resource replaces the first.
void CPlayerMgr::AddResHold(zeph::FileRes* resource, CPlayer* player) { m_mapResHold[resource] = player; }

void CPlayerMgr::ReleaseResHold(zeph::FileRes* resource) { m_mapResHold.erase(ref_ptr<zeph::FileRes>(resource)); }

ref_ptr<CPlayer> CreatePlayerFromRoleConfig(int roleConfigId)
{
    ref_ptr<zeph::CRoleConfig> config = zeph::CRoleConfig::getRoleConfig(roleConfigId);
    if (!config) return nullptr;
    ref_ptr<zeph::CRoleComponentData> data = config->getMainComponentData();
    if (!data) return nullptr;
    return ref_ptr<CPlayer>(new CPlayer(data.get()));
}

