// The request operations of teams and matchmaking: each records its arguments in order.
#include "QlobObjects.h"

namespace qlob {

// Team and match requests are passed to Record by name, with arguments in call order, and its
// result is returned. ScriptTeamsAnswer treats some names alike: JoinMatch and BeginTeamMatch
// share one answer, as do LeaveMatch and CancelTeamMatch.
bool ZorvUserImpl::JoinMatch(uint32_t a) { return Record("JoinMatch", {N(a)}); }
bool ZorvUserImpl::LeaveMatch() { return Record("LeaveMatch", {}); }
bool ZorvUserImpl::QueryMatchRoles() { return Record("QueryMatchRoles", {}); }
bool ZorvUserImpl::InviteJoinTeam(uint32_t roleId) { return Record("InviteJoinTeam", {N(roleId)}); }
// The team is recorded as text, but the scripted answer does not read it and answers with the
// friend as leader.
bool ZorvUserImpl::AcceptJoinTeam(const SGuid* team) { return Record("AcceptJoinTeam", {GuidText(team)}); }
bool ZorvUserImpl::RefuseJoinTeam(uint32_t a) { return Record("RefuseJoinTeam", {N(a)}); }
bool ZorvUserImpl::LeaveTeam() { return Record("LeaveTeam", {}); }
bool ZorvUserImpl::CreateTeam(uint32_t a) { return Record("CreateTeam", {N(a)}); }
bool ZorvUserImpl::KickRoleTeam(uint32_t roleId) { return Record("KickRoleTeam", {N(roleId)}); }
bool ZorvUserImpl::BeginTeamMatch() { return Record("BeginTeamMatch", {}); }
bool ZorvUserImpl::CancelTeamMatch() { return Record("CancelTeamMatch", {}); }
bool ZorvUserImpl::TeamTalk(const char16_t* text) { return Record("TeamTalk", {T(text)}); }
bool ZorvUserImpl::LoadTeamMap(uint32_t a) { return Record("LoadTeamMap", {N(a)}); }
// The scripted answer reads any nonzero number as ready.
bool ZorvUserImpl::SetTeamReady(bool ready) { return Record("SetTeamReady", {N(ready)}); }

}  // namespace qlob
