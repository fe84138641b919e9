// Results of teams and matchmaking: the kept team invitation, the team's member list, and the
// notices that only forward their values.
#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyState.h"
#include "lobby/QlobCallBack.h"

using namespace lobbyevent;

namespace {
// A role id as a number, and then each further value as an int.
void FireRole(int eventId, uint32_t roleId, std::initializer_list<int32_t> values)
{
    // Queued before FireInts so that the role id comes first among the event's arguments; with an
    // empty list it is the only one.
    Number(roleId);
    FireInts(eventId, values);
}
}  // namespace

// Results 0 to 4 pass unchanged and everything else becomes 5, so the event carries only 0 to 5: 4
// stays 4, while 7 and -1 both give 5.
void CQlobCallBack::OnJoinMatch(int32_t result) { FireInts(kJoinMatch, {result >= 0 && result <= 4 ? result : 5}); }

void CQlobCallBack::OnLeaveMatch(int32_t result)
{
    // Same folding with a smaller range: 0 to 2 pass, any other result, negative ones included,
    // becomes 3.
    FireInts(kLeaveMatch, {result >= 0 && result <= 2 ? result : 3});
}

void CQlobCallBack::OnEvent20066() { Fire(kEvent20066); }
void CQlobCallBack::OnEvent20167(int32_t value) { FireInts(kEvent20167, {value}); }

void CQlobCallBack::OnTeamInvitation(int32_t a, const qlob::SGuid* team, int32_t b)
{
    // No team named: the invitation already kept stays the one to accept.
    if (!team) return;
    CLobbyState& state = CLobbyState::Instance();
    // Copied before the event fires, so whatever the event sets off already finds this invitation.
    // A later one that names a team replaces it.
    state.m_teamInvitation = *team;
    Int(a);
    Text(RoomKeyText(*state.m_teamInvitation));
    Int(b);
    Fire(kTeamInvitation);
}

void CQlobCallBack::OnEvent20171(uint32_t roleId) { FireRole(kEvent20171, roleId, {}); }
void CQlobCallBack::OnEvent20172(int32_t value) { FireInts(kEvent20172, {value}); }
void CQlobCallBack::OnEvent20173() { Fire(kEvent20173); }
void CQlobCallBack::OnEvent20174(uint32_t roleId) { FireRole(kEvent20174, roleId, {}); }

void CQlobCallBack::OnTeamMemberInfo(uint32_t roleId, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5,
                                     uint8_t flag, const char16_t* name)
{
    // The order of these calls is the order of the event's arguments: role id, the five values,
    // flag, name. Moving one shifts what the receiver reads at each place.
    Number(roleId);
    for (int32_t value : {v1, v2, v3, v4, v5}) Int(value);
    Int(flag);
    Text(LobbyText(name));
    Fire(kTeamMemberInfo);
}

void CQlobCallBack::OnEvent20177(uint32_t roleId) { FireRole(kEvent20177, roleId, {}); }
void CQlobCallBack::OnEvent20178(int32_t value) { FireInts(kEvent20178, {value}); }
void CQlobCallBack::OnEvent20179() { Fire(kEvent20179); }
void CQlobCallBack::OnEvent20180(int32_t value) { FireInts(kEvent20180, {value}); }
void CQlobCallBack::OnEvent20181(uint32_t roleId, int32_t value) { FireRole(kEvent20181, roleId, {value}); }

void CQlobCallBack::OnEvent20182(uint32_t roleId, const char16_t* text)
{
    // Queued by hand rather than through FireRole, which takes only ints after the role id.
    Number(roleId);
    Text(LobbyText(text));
    Fire(kEvent20182);
}

// The flag widens from uint8_t to int, so it arrives as 0 to 255 and never negative.
void CQlobCallBack::OnEvent20189(uint32_t roleId, uint8_t flag) { FireRole(kEvent20189, roleId, {flag}); }
void CQlobCallBack::OnEvent20190(uint32_t roleId, int32_t value) { FireRole(kEvent20190, roleId, {value}); }

void CQlobCallBack::OnAcceptJoinTeamAck(int32_t result, uint32_t id, int32_t value,
                                        const qlob::STeamMemberInfo* members, int32_t count)
{
    CLobbyState& state = CLobbyState::Instance();
    // The list is replaced whatever result says, and before the event fires, so a reader reacting
    // to the event sees the new members. The lambda builds the entry for index i and reads members
    // by reference, so it must not outlive this callback.
    state.m_teamMembers.Replace(DeliveredCount(members, count), state.m_nMaxListEntries, [&](size_t i) {
        const qlob::STeamMemberInfo& record = members[i];
        SLobbyTeamMember member;
        member.m_uRoleId = record.roleId;
        member.m_uLookface = record.lookface;
        member.m_nScore = record.score;
        member.m_nRank = record.rank;
        member.m_nLevel = record.level;
        member.m_nLoad = record.load;
        member.m_bReady = record.ready;
        // A null name leaves m_strName as a new member has it.
        if (record.name) member.m_strName = record.name;
        return member;
    });
    Int(result);
    Number(id);
    Int(value);
    // The count goes out as received, not passed through DeliveredCount or the list limit, so it
    // need not equal the number of entries kept.
    Int(count);
    Fire(kAcceptJoinTeamAck);
}
