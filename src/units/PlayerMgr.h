#pragma once
// The unit registry: every unit of the battle by its 64-bit id, attached under the scene root,
// found by id or by a ground point, re-keyed and deleted; and, while a match loads, the model
// resources still loading with the unit each was made for. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "types/Referenced.h"
#include "units/Player.h"
#include "zeph.h"

// Orders counted references by the object they point at.
struct RefPtrLess {
    template <class T>
    bool operator()(const ref_ptr<T>& a, const ref_ptr<T>& b) const
    {
        return std::less<T*>()(a.get(), b.get());
    }
};

class CPlayerMgr {
public:
    using PlayerMap = std::map<uint64_t, ref_ptr<CPlayer>>;
    using ResHoldMap = std::map<ref_ptr<zeph::FileRes>, ref_ptr<CPlayer>, RefPtrLess>;

    // The registry the module's code uses, created on first use.
    static CPlayerMgr* GetInstance();
    // Shutdown: deletes the shared registry (after DelAllPlayers).
    static void DestroyInstance();

    CPlayerMgr() = default;
    CPlayerMgr(const CPlayerMgr&) = delete;
    CPlayerMgr& operator=(const CPlayerMgr&) = delete;
    // Drops both tables; nothing is detached from the scene.
    virtual ~CPlayerMgr() = default;

    // Null when the id is absent; never adds an entry.
    virtual ref_ptr<CPlayer> GetPlayerById(uint64_t id) const;
    // A null unit is ignored; otherwise stored under the id (a different unit there is released)
    // and attached under the scene root. The unit's own id is not changed.
    virtual void AddPlayer(uint64_t id, CPlayer* player);
    // From the engine's role configuration; null (nothing stored) when it is not listed.
    virtual ref_ptr<CPlayer> CreatePlayer(uint64_t id, int roleConfigId);
    // From the role-configuration table; null when the config id is not listed.
    virtual ref_ptr<CPlayer> CreatePlayerByConfig(uint64_t id, int configId);
    virtual void DelPlayer(uint64_t id);
    virtual int GetPlayerAmount() const { return static_cast<int>(m_mapPlayer.size()); }
    virtual void DelAllPlayers();
    // The id of the first unit in id order that is shown, alive and covers (x, y); 0 when none.
    virtual uint64_t GetPlayerAtWorldPoint(float x, float y, float z) const;
    // Kept for its slot; the scripts' fan query is their own.
    virtual void GetPlayersInFan(float, float, float, float, float, int) {}

    void ChangePlayerID(uint64_t oldId, uint64_t newId);
    void LogIfIdExists(uint64_t id) const;
    void CopyPlayerMap(PlayerMap& out) const { out = m_mapPlayer; }
    // A copy of the table in id order, shared by every reader until the table changes: the
    // per-frame hit tests walk it without copying the table each time. It holds its units, so
    // a walker keeps them alive whatever a script does to the table meanwhile.
    using PlayerList = std::vector<std::pair<uint64_t, ref_ptr<CPlayer>>>;
    std::shared_ptr<const PlayerList> SharePlayerList() const;

    void AddResHold(zeph::FileRes* resource, CPlayer* player);
    void GetResHoldMap(ResHoldMap& out) const { out = m_mapResHold; }
    void ReleaseResHold(zeph::FileRes* resource);
    void ClearResHold() { m_mapResHold.clear(); }

private:
    PlayerMap m_mapPlayer;
    // The same units by id for the look-ups every unit's frame makes; the ordered table keeps
    // the references and the id order the walks need.
    std::unordered_map<uint64_t, CPlayer*> m_indexById;
    ResHoldMap m_mapResHold;
    // The shared copy; dropped by every change of the table and made again on demand.
    mutable std::shared_ptr<const PlayerList> m_pSharedList;
};

// A new unit from the engine's role configuration's main component data; null when either is
// missing.
ref_ptr<CPlayer> CreatePlayerFromRoleConfig(int roleConfigId);
