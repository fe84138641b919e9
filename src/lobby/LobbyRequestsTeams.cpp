// The requests of teams and matchmaking, and the entry into the room of a pursue answer.
#include "core/TextUtil.h"
#include "lobby/LobbyState.h"

// Acceptance only means the request was taken; no match state is kept by this method.
int CLobbyState::JoinMatch(uint32_t a) { return UserRequest([&](qlob::CZorvUser& u) { return u.JoinMatch(a); }); }
int CLobbyState::LeaveMatch() { return UserRequest([](qlob::CZorvUser& u) { return u.LeaveMatch(); }); }
int CLobbyState::QueryMatchRoles() { return UserRequest([](qlob::CZorvUser& u) { return u.QueryMatchRoles(); }); }

int CLobbyState::InviteJoinTeam(uint32_t roleId)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.InviteJoinTeam(roleId); });
}

// Null is refused before anything is dereferenced. The GUID is then copied, so the library gets
// the address of a local that lives through the call, not a pointer into m_teamInvitation.
int CLobbyState::AcceptJoinTeam(const qlob::SGuid* team)
{
    if (!team) return 0;
    const qlob::SGuid copy = *team;
    return UserRequest([&](qlob::CZorvUser& u) { return u.AcceptJoinTeam(&copy); });
}

// The address is taken only when an invitation is present, because dereferencing an empty optional
// is undefined. The invitation is not cleared afterwards, so a second call sends the same GUID
// again.
int CLobbyState::AcceptJoinTeam() { return AcceptJoinTeam(m_teamInvitation ? &*m_teamInvitation : nullptr); }

int CLobbyState::RefuseJoinTeam(uint32_t a)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.RefuseJoinTeam(a); });
}

int CLobbyState::LeaveTeam() { return UserRequest([](qlob::CZorvUser& u) { return u.LeaveTeam(); }); }
int CLobbyState::CreateTeam(uint32_t a) { return UserRequest([&](qlob::CZorvUser& u) { return u.CreateTeam(a); }); }

int CLobbyState::KickRoleTeam(uint32_t roleId)
{
    return UserRequest([&](qlob::CZorvUser& u) { return u.KickRoleTeam(roleId); });
}

int CLobbyState::BeginTeamMatch() { return UserRequest([](qlob::CZorvUser& u) { return u.BeginTeamMatch(); }); }
int CLobbyState::CancelTeamMatch() { return UserRequest([](qlob::CZorvUser& u) { return u.CancelTeamMatch(); }); }

int CLobbyState::TeamTalk(const std::string& text)
{
    // Converted first and held in a local, so the pointer used inside the lambda stays valid for
    // the call.
    const std::u16string wide = AnsiToWide(text);
    return UserRequest([&](qlob::CZorvUser& u) { return u.TeamTalk(wide.c_str()); });
}

int CLobbyState::LoadTeamMap(uint32_t a) { return UserRequest([&](qlob::CZorvUser& u) { return u.LoadTeamMap(a); }); }

int CLobbyState::SetTeamReady(bool ready)
{
    // Unlike SetReady, keeps no record of the requested value.
    return UserRequest([&](qlob::CZorvUser& u) { return u.SetTeamReady(ready); });
}

int CLobbyState::EnterPursuedRoom(const SecretText& password)
{
    // Before any pursue answer there is no room to enter, only the all-zero GUID.
    if (!m_pursuedRoom) return 0;
    // The address of a reference is not null, so an empty password is still sent as a text, not as
    // null. On acceptance EnterRoom also makes this the current room; m_pursuedRoom stays, which
    // allows another try.
    return EnterRoom(*m_pursuedRoom, &password);
}
