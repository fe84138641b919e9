// The scripted lobby's room: what the room's owner does in it before a start. Room talk comes
// back to the room, a robot joins (user 20001) and can be kicked out again, the judge option is
// set for the room, and a title change is taken.
#include "QlobObjects.h"

namespace qlob {

namespace {
constexpr uint32_t kRobotId = 20001;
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
    } else if (op == "ChangeTitle") {
        test::QueueResult([](IZorvUserHandler& h) { h.OnChangeTitle(0); });
    } else {
        return false;
    }
    return true;
}

}  // namespace qlob
