// The scripted lobby's teams and matchmaking: a team created by the player holds the player; the
// invited friend joins it; accepting the friend's invitation joins the friend's team; a match
// is joined and left at once.
#include "QlobObjects.h"

namespace qlob {
namespace {

STeamMemberInfo Member(uint32_t roleId, const char16_t* name, uint8_t ready)
{
    STeamMemberInfo member;
    member.roleId = roleId;
    member.lookface = 4001;
    member.level = 10;
    member.ready = ready;
    member.name = name;
    return member;
}

// The team's member list: the player, and the friend when `withFriend`.
void QueueMembers(const test::ScriptedLobby& lobby, uint32_t leader, int32_t value, bool withFriend)
{
    test::QueueResult([lobby, leader, value, withFriend](IZorvUserHandler& h) {
        const std::u16string self = Wide(lobby.roleName);
        const STeamMemberInfo members[] = {Member(lobby.roleId, self.c_str(), 0), Member(lobby.friendId, u"Friend", 1)};
        h.OnAcceptJoinTeamAck(0, leader, value, members, withFriend ? 2 : 1);
    });
}

}  // namespace

bool ScriptTeamsAnswer(const std::string& op, const std::vector<std::string>& args, const test::ScriptedLobby& lobby)
{
    if (op == "CreateTeam") {
        QueueMembers(lobby, lobby.roleId, static_cast<int32_t>(ArgNumber(args, 0)), false);
    } else if (op == "InviteJoinTeam") {
        QueueMembers(lobby, lobby.roleId, 0, ArgNumber(args, 0) == lobby.friendId);
    } else if (op == "AcceptJoinTeam") {
        QueueMembers(lobby, lobby.friendId, 0, true);
    } else if (op == "JoinMatch" || op == "BeginTeamMatch") {
        test::QueueResult([](IZorvUserHandler& h) { h.OnJoinMatch(0); });
    } else if (op == "LeaveMatch" || op == "CancelTeamMatch") {
        test::QueueResult([](IZorvUserHandler& h) { h.OnLeaveMatch(0); });
    } else if (op == "SetTeamReady") {
        const uint8_t ready = ArgNumber(args, 0) != 0 ? 1 : 0;
        test::QueueResult([lobby, ready](IZorvUserHandler& h) { h.OnEvent20189(lobby.roleId, ready); });
    } else if (op == "LeaveTeam") {
        test::QueueResult([](IZorvUserHandler& h) { h.OnAcceptJoinTeamAck(0, 0, 0, nullptr, 0); });
    } else {
        return false;
    }
    return true;
}

}  // namespace qlob
