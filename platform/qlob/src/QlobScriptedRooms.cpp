// The scripted lobby's room: what the room's owner does in it before a start. Room talk comes
// back to the room, a robot joins (user 20001) and can be kicked out again, the judge option is
// set for the room, and a title change is taken. Between battles the player leaves and follows
// the first friend: the answer names the friend's room and brings the friend's invitation into
// it, with its password; entering it is the player's next request. Then the player invites the
// friend into a room of its own, and the friend comes in ready.
#include "QlobObjects.h"

namespace qlob {

namespace {
constexpr uint32_t kRobotId = 20001;
const SGuid kFriendRoom = {0x0000F00Du, 0x0003, 0x0004, {8, 7, 6, 5, 4, 3, 2, 1}};
}

bool ScriptRoomsAnswer(const std::string& op, const std::vector<std::string>& args, const test::ScriptedLobby& lobby)
{
    if (op == "RoomTalk") {
        const std::u16string text = Wide(args.empty() ? std::string() : args[0]);
        test::QueueResult([lobby, text](IZorvUserHandler& h) { h.OnRoomTalk(lobby.roleId, text.c_str()); });
    } else if (op == "AddRobot") {
        test::QueueResult([](IZorvUserHandler& h) {
            SUserInfo_Join robot;
            robot.userId = kRobotId;
            robot.name = u"Robot";
            const SUserJoinExtra extra{};
            h.OnRoomUserJoined(&robot, &extra);
        });
    } else if (op == "Kick") {
        const uint32_t userId = ArgNumber(args, 0);
        test::QueueResult([userId](IZorvUserHandler& h) {
            h.OnKickRoomUser(0);
            h.OnRoomUserLeft(userId);
        });
    } else if (op == "SetJudgeOption") {
        const uint32_t flag = ArgNumber(args, 0);
        test::QueueResult([flag](IZorvUserHandler& h) {
            h.OnSetJudgeOption(0);
            h.OnJudgeOptionChanged(flag);
        });
    } else if (op == "LeaveRoom") {
        test::QueueResult([](IZorvUserHandler& h) { h.OnLeaveRoom(0); });
    } else if (op == "PursueToEnter") {
        test::QueueResult([](IZorvUserHandler& h) {
            h.OnPursueToEnter(&kFriendRoom, u"Friend's room");
            h.OnInvitedToRoom(1, &kFriendRoom, u"friends-only");
        });
    } else if (op == "InviteToEnter") {
        const uint32_t userId = ArgNumber(args, 0);
        test::QueueResult([userId](IZorvUserHandler& h) {
            h.OnInviteToEnter(0);
            SUserInfo_Join guest;
            guest.userId = userId;
            guest.name = u"Friend";
            guest.flag = 1;
            const SUserJoinExtra extra{};
            h.OnRoomUserJoined(&guest, &extra);
            h.OnRoomUserReady(userId, true);
        });
    } else if (op == "ChangeTitle") {
        test::QueueResult([](IZorvUserHandler& h) { h.OnChangeTitle(0); });
    } else {
        return false;
    }
    return true;
}

}  // namespace qlob
