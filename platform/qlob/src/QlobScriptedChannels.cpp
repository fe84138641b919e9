// The scripted lobby's channels: two channels, the first with the player and the friend in it,
// and channel talk that comes back from the friend.
#include "QlobObjects.h"

namespace qlob {

// Three channel requests are matched by name, and each queues one result that calls one handler
// callback; any other name returns false, so that ScriptAnswer can try the next family. Channel
// and member structs are built inside the closures because the callbacks receive pointers to them.
bool ScriptChannelsAnswer(const std::string& op, const std::vector<std::string>& args,
                          const test::ScriptedLobby& lobby)
{
    if (op == "QueryChannelList") {
        // The request's argument is handed back unchanged beside the list; a missing one becomes
        // 0.
        const int32_t value = static_cast<int32_t>(ArgNumber(args, 0));
        test::QueueResult([lobby, value](IZorvUserHandler& h) {
            const std::u16string self = Wide(lobby.roleName);
            const SChannelInfo first{1, 0, u"World", lobby.roleId, self.c_str(), 100, 2};
            const SChannelInfo second{2, 1, u"Guild", lobby.friendId, u"Friend", 20, 1};
            const SChannelInfo* channels[] = {&first, &second};
            h.OnQueryChannelList(0, value, channels, 2);
        });
    } else if (op == "QueryChannelRole") {
        test::QueueResult([lobby](IZorvUserHandler& h) {
            const std::u16string self = Wide(lobby.roleName);
            const SChannelRoleInfo first{lobby.roleId, self.c_str(), 1};
            const SChannelRoleInfo second{lobby.friendId, u"Friend", 1};
            const SChannelRoleInfo* members[] = {&first, &second};
            h.OnQueryChannelRole(0, members, 2);
        });
    } else if (op == "ChannelTalk") {
        // Only the channel is taken from the request, not the text: talk on channel 2 brings "hi"
        // from the friend on channel 2.
        const int32_t channel = static_cast<int32_t>(ArgNumber(args, 0));
        test::QueueResult([lobby, channel](IZorvUserHandler& h) { h.OnEvent20164(lobby.friendId, channel, u"hi"); });
    } else {
        return false;
    }
    return true;
}

}  // namespace qlob
