// The scripted lobby: the answers to the requests the sample makes, queued for the next Pump.
// One game application, one role, one room owned by the role, and a battle start that names
// the battle server of the configuration.
#include <cstdlib>
#include <memory>

#include "QlobState.h"

namespace qlob {
namespace {

// Requests are answered by name: ScriptAnswer compares the name with those it knows and queues a
// closure in the shared State().results, which calls the handler's callbacks when it is run. Names
// it does not know are offered to the family functions in turn. Closures capture plain values at
// request time, but build the strings and structs they pass by pointer inside themselves, so that
// these live until the callback returns.
const SGuid kRoom = {0x0000A11Cu, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

// Results are appended, so answers stay in the order in which their requests were made.
void Queue(test::Result result) { State().results.push_back(std::move(result)); }

}  // namespace

// Each char becomes one UTF-16 unit without decoding, so the text must be ASCII; a two-byte UTF-8
// letter would become two units.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A missing argument and text that does not start with a number both give 0, so callers need no
// size check. The text "-1" wraps to 4294967295, and a caller that casts the result to int32_t
// gets -1 back.
uint32_t ArgNumber(const std::vector<std::string>& args, size_t index)
{
    return index < args.size() ? static_cast<uint32_t>(std::strtoul(args[index].c_str(), nullptr, 10)) : 0;
}

void ScriptLoginAnswer()
{
    if (!State().scripted.enabled) return;
    Queue([](IZorvUserHandler& h) { h.OnLogin(0, 0); });
}

void ScriptAnswer(const char* opName, const std::vector<std::string>& args)
{
    // The settings are copied here, so an answer already queued keeps the values of its request
    // even if the script is changed before it runs.
    const test::ScriptedLobby lobby = State().scripted;
    if (!lobby.enabled) return;
    const std::string op = opName;
    if (op == "QueryValidGames") {
        Queue([](IZorvUserHandler& h) {
            const std::u16string name = u"Battle";
            // The struct only points at the name, so the string must be a local that outlives the
            // callback.
            SGameAppInfo app{0, {{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}, name.c_str()};
            h.OnValidGameApps(&app, 1);
        });
    } else if (op == "LoginGameApp") {
        Queue([](IZorvUserHandler& h) { h.OnLoginGameApp(0); });
    } else if (op == "GetRoleState") {
        Queue([lobby](IZorvUserHandler& h) { h.OnRoleState(0, lobby.roleId); });
    } else if (op == "QuerySelfInfo" || op == "QueryRoleInfo") {
        // QueryRoleInfo with the argument 42 answers for role 42; without arguments, or for
        // QuerySelfInfo, the player's own id is used. The name is the player's in each case.
        const uint32_t id = op == "QueryRoleInfo" && !args.empty() ? ArgNumber(args, 0) : lobby.roleId;
        Queue([lobby, id](IZorvUserHandler& h) {
            const std::u16string name = Wide(lobby.roleName);
            SRoleInfo role;
            role.roleId = id;
            role.name = name.c_str();
            h.OnRoleInfo(0, &role);
        });
    } else if (op == "ChangeSelfNickName") {
        Queue([](IZorvUserHandler& h) { h.OnChangeNickName(0); });
    } else if (op == "ChangeUnderwrite") {
        Queue([](IZorvUserHandler& h) { h.OnChangeUnderwrite(0); });
    } else if (op == "EnumTitles") {
        Queue([](IZorvUserHandler& h) { h.OnEnumTitles(0, nullptr, 0); });
    } else if (op == "EnumRooms") {
        Queue([lobby](IZorvUserHandler& h) {
            const std::u16string name = u"Sample room";
            const std::u16string owner = Wide(lobby.roleName);
            SZorvRoomInfo room;
            room.guid = kRoom;
            room.name = name.c_str();
            room.currentUsers = 0;
            room.maxUsers = 10;
            room.ownerName = owner.c_str();
            room.ownerId = lobby.roleId;
            room.seatsPerSide = 5;
            h.OnEnumRooms(0, 1, 1, &room, 1);
        });
    } else if (op == "CreateRoom") {
        // The one who creates a room owns it.
        Queue([lobby](IZorvUserHandler& h) {
            // The room is announced before its owner, so the handler knows the room when the owner
            // change arrives.
            h.OnCreateRoom(0, &kRoom);
            h.OnRoomOwnerChanged(lobby.roleId);
        });
    } else if (op == "EnterRoom") {
        Queue([](IZorvUserHandler& h) { h.OnEnterRoom(0); });
    } else if (op == "EnumerateRoomUsers") {
        Queue([lobby](IZorvUserHandler& h) {
            const std::u16string name = Wide(lobby.roleName);
            SZorvUserInfo_EnumUser self;
            self.userId = lobby.roleId;
            self.name = name.c_str();
            self.camp = 0;
            // The callback takes an array of pointers, not of structs, so an element of the type
            // SZorvUserInfo_EnumUser can be passed as SUserInfo_EnumUser.
            const SUserInfo_EnumUser* list[] = {&self};
            h.OnEnumRoomUsers(0, list, 1, 0);
        });
    } else if (op == "SetReady") {
        Queue([](IZorvUserHandler& h) { h.OnSetReady(0); });
    } else if (op == "SelectCamp") {
        // The room hears of the change too, the player's own seat included.
        const int32_t camp = static_cast<int32_t>(ArgNumber(args, 0));
        Queue([lobby, camp](IZorvUserHandler& h) {
            h.OnSelectCamp(0);
            h.OnRoomUserCampChanged(lobby.roleId, camp);
        });
    } else if (op == "StartGame") {
        Queue([lobby](IZorvUserHandler& h) {
            // The start is confirmed first, and the battle server follows in the same result.
            h.OnStartGame(0);
            const std::u16string address = Wide(lobby.battleAddress);
            h.OnNotifyZorvStartup(0, address.c_str(), lobby.battlePort);
        });
    } else if (op == "Restore") {
        Queue([lobby](IZorvUserHandler& h) {
            const std::u16string address = Wide(lobby.battleAddress);
            SServerAddr server{address.c_str(), lobby.battlePort};
            h.OnRestoreGame(0, 0, &server);
        });
    } else {
        // The first family that returns true ends the search, so a name must not be claimed by two
        // families. A name that none of them knows queues nothing.
        for (ScriptedFamily answer : {ScriptFriendsAnswer, ScriptTeamsAnswer, ScriptStorageAnswer, ScriptSpiritsAnswer,
                             ScriptRecordsAnswer, ScriptChannelsAnswer, ScriptRoomsAnswer})
            if (answer(op, args, lobby)) break;
    }
}

}  // namespace qlob
