// The requests of battle records, tasks and rankings, and the war-record reads that keep each
// role's records to that role.
#include "lobby/LobbyState.h"

int CLobbyState::QueryBattleProfile(uint32_t roleId)
{
    // Asks for any role id given; the role is not compared with the local one.
    return UserRequest([&](qlob::CZorvUser& u) { return u.QueryBattleProfile(roleId); });
}

int CLobbyState::QueryZorvHistory(uint32_t a)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.QueryZorvHistory(a); });
}

int CLobbyState::FrequecyHero(uint32_t a, uint32_t b)
{
    // The name is spelled as in the library's own method, so both sides have to keep the same
    // spelling.
    return UserRequest([&](qlob::CZorvUser& u) { return u.FrequecyHero(a, b); });
}

int CLobbyState::QueryZorvScore(uint32_t a)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.QueryZorvScore(a); });
}

int CLobbyState::QueryRoleTask() { return UserRequest([](qlob::CZorvUser& u) { return u.QueryRoleTask(); }); }
int CLobbyState::AcceptTask(uint32_t a) { return UserRequest([&](qlob::CZorvUser& u) { return u.AcceptTask(a); }); }
int CLobbyState::CommitTask(uint32_t a) { return UserRequest([&](qlob::CZorvUser& u) { return u.CommitTask(a); }); }

int CLobbyState::QueryLadderTops(uint32_t a)
{
    // The four ranking requests differ only in the library method called. Each ranking also has
    // its own kept list and getter, so one ranking's entries are not mixed with another's.
    return UserRequest([&](qlob::CZorvUser& u) { return u.QueryLadderTops(a); });
}

int CLobbyState::QueryMVPTops(uint32_t a)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.QueryMVPTops(a); });
}

int CLobbyState::QueryWinTops(uint32_t a)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.QueryWinTops(a); });
}

int CLobbyState::QueryTotalGamesTops(uint32_t a)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.QueryTotalGamesTops(a); });
}

int CLobbyState::RiseRank() { return UserRequest([](qlob::CZorvUser& u) { return u.RiseRank(); }); }

// The result points into m_warRecords. It is valid only until that list is next replaced, appended
// to or cleared, so do not keep it across PumpResults.
const qlob::SWarRecord* CLobbyState::GetPlayerWarRecord(uint32_t roleId, int32_t gameMode) const
{
    // Iterating by reference matters: the address of a loop copy would dangle. For another role
    // the list is empty and the loop falls through to null.
    for (const qlob::SWarRecord& record : GetPlayerAllModeWarRecord(roleId))
        if (record.gameMode == gameMode) return &record;
    return nullptr;
}

const std::vector<qlob::SWarRecord>& CLobbyState::GetPlayerAllModeWarRecord(uint32_t roleId) const
{
    // The records belong to the role of the last answer; another role has none kept here.
    static const std::vector<qlob::SWarRecord> kNone;
    // Both branches are const vectors, so a reference is returned without a copy; kNone is static
    // so that it outlives the call. With records kept for role 7, asking for 8 yields kNone.
    return roleId == m_uWarRecordRoleId ? m_warRecords.Items() : kNone;
}
