// The scripted lobby's friends: two friends, one of whom comes on line after the list, answers
// talk and then invites the player into a team; two friend requests wait after the list (role
// 10005, which the sample accepts, and role 10006, which it turns down); a name look-up finds
// one role.
#include "QlobObjects.h"

namespace qlob {

bool ScriptFriendsAnswer(const std::string& op, const std::vector<std::string>& args,
                         const test::ScriptedLobby& lobby)
{
    if (op == "EnumerateFriends") {
        test::QueueResult([lobby](IZorvUserHandler& h) {
            SFriendInfo friends[2];
            friends[0].roleId = lobby.friendId;
            friends[0].name = u"Friend";
            friends[0].status = 1;
            friends[1].roleId = lobby.rivalId;
            friends[1].name = u"Rival";
            h.OnEnumerateFriends(0, friends, 2);
            h.OnFriendStatus(lobby.rivalId, 1);
            h.OnFriendRequest(10005, 1, u"Admirer");
            h.OnFriendRequest(10006, 1, u"Stranger");
        });
    } else if (op == "FriendTalk") {
        const uint32_t roleId = ArgNumber(args, 0);
        test::QueueResult([lobby, roleId](IZorvUserHandler& h) {
            h.OnFriendTalk(roleId, u"hello");
            if (roleId == lobby.friendId) h.OnTeamInvitation(static_cast<int32_t>(roleId), &lobby.team, 1);
        });
    } else if (op == "MakeFriend" || op == "MakeFriendByName") {
        test::QueueResult([](IZorvUserHandler& h) { h.OnMakeFriend(0, 0); });
    } else if (op == "AcceptToMakeFriend") {
        test::QueueResult([](IZorvUserHandler& h) { h.OnAcceptToMakeFriend(0, 0, 0, 0); });
    } else if (op == "BreakFriend") {
        test::QueueResult([](IZorvUserHandler& h) { h.OnBreakFriend(0); });
    } else if (op == "LookUpUserByName") {
        test::QueueResult([](IZorvUserHandler& h) {
            SNameInfo found{u"Friend", 1};
            const SNameInfo* list[] = {&found};
            h.OnEvent20138(list, 1);
        });
    } else if (op == "ReportPlayer") {
        const uint32_t userId = ArgNumber(args, 0);
        test::QueueResult([userId](IZorvUserHandler& h) { h.OnReportPlayer(0, userId); });
    } else {
        return false;
    }
    return true;
}

}  // namespace qlob
