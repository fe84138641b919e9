// Script globals of the lobby rooms: the room list page by page and its cached records, creating
// and entering a room, the current room and its users, and the requests up to the battle start.
#include <cstdint>
#include <cstring>
#include <string>

#include "script/ScriptBinding.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "Ludrack/ScriptFunc/ScriptSecretArg.h"
#include "core/TextUtil.h"
#include "lobby/LobbyState.h"

namespace {

// Upper limit of the page size PlayerEnumRooms accepts; a larger one is answered with 0 and no
// request is made.
constexpr int kMaxRoomsPerPage = 15;
// Offset PlayerCreateRoom adds to the script's mode, so mode 5 goes out as 100000005. A sum above
// 2147483647 turns negative in the signed parameter: mode 2100000000 becomes -2094967296.
constexpr uint32_t kRoomModeBase = 100000000u;

// Turns a page number counted from 1 into an inclusive range of positions and returns what
// EnumRooms answers. Arguments of the wrong type give no value at all, while a page or size out of
// range gives 0, so a script can tell the two apart.
static int PlayerEnumRooms(lua_State* L)
{
    ScriptArgs args(L);
    int32_t page = 0, perPage = 0;
    if (!args.Int32(page) || !args.Int32(perPage)) return 0;
    // Stays 1 when the script leaves out the third argument; one that is present but does not
    // convert ends the call.
    uint16_t selector = 1;
    if (args.HasOptional(3) && !args.UInt16(selector)) return 0;
    ScriptResults out(L);
    // A negative page size would ask for a reversed range of positions.
    if (page < 1 || perPage > kMaxRoomsPerPage || perPage < 0) {
        out.Integer(0);
        return out.Count();
    }
    // Page 3 with 10 rooms per page asks for positions 21 to 30. The product is formed in 64 bits
    // because a large page times 15 does not fit in 32. A page size of 0 passes the test above and
    // gives a last position one below the first.
    const int64_t first = static_cast<int64_t>(page - 1) * perPage + 1;
    const int64_t last = static_cast<int64_t>(page) * perPage;
    // Testing the last position is enough: the first exceeds it only for page size 0, where it is
    // 1, so both casts below keep their values.
    if (last > INT32_MAX) {
        out.Integer(0);
        return out.Count();
    }
    out.Integer(CLobbyState::Instance().EnumRooms(static_cast<int32_t>(first), static_cast<int32_t>(last), selector));
    return out.Count();
}

// Reads the room index, a 32-bit value: null with the index 0 pushed as 0 or, for an index outside
// the list, no value at all (the scripts only pass positions of the last list).
const SLobbyRoom* RoomArgument(lua_State* L, ScriptResults& out, bool& done)
{
    ScriptArgs args(L);
    uint32_t index = 0;
    // Set before the first test so that each early return reports a finished call; only a room
    // that was found clears it.
    done = true;
    if (!args.Exactly(1) || !args.UInt32(index)) return nullptr;
    if (index == 0) {
        out.Integer(0);
        return nullptr;
    }
    const auto& rooms = CLobbyState::Instance().m_roomList;
    if (index > rooms.size()) return nullptr;
    done = false;
    // Script positions start at 1, the vector at 0. The pointer leads into m_roomList itself, so
    // it must be used before the list changes and not be kept.
    return &rooms[index - 1];
}

// Shared body of the getters that read one field of a listed room; Push is fixed at compile time
// and puts the value on the stack. Returning out.Count() covers all outcomes: the pushed field,
// the 0 for index 0, or nothing for a bad index.
template <void (*Push)(ScriptResults&, const SLobbyRoom&)>
static int RoomGetter(lua_State* L)
{
    ScriptResults out(L);
    bool done = false;
    const SLobbyRoom* room = RoomArgument(L, out, done);
    if (!done && room) Push(out, *room);
    return out.Count();
}

// Hands the room's guid to the script as a userdata block holding a copy of its bytes, so the
// value does not depend on the list entry afterwards.
void PushRoomId(ScriptResults& out, const SLobbyRoom& room)
{
    void* block = luaex_newuserdata(out.State(), sizeof(qlob::SGuid));
    if (!block) return;
    std::memcpy(block, &room.m_info.guid, sizeof(qlob::SGuid));
    // luaex_newuserdata has already left the block on the stack, so it only has to be counted
    // here.
    out.Pushed(1);
}
void PushGuidString(ScriptResults& out, const SLobbyRoom& room) { out.String(RoomKeyText(room.m_info.guid)); }
void PushName(ScriptResults& out, const SLobbyRoom& room) { out.String(WideToAnsi(room.m_strName)); }
void PushCurrentUsers(ScriptResults& out, const SLobbyRoom& room) { out.Number(room.m_info.currentUsers); }
void PushMaxUsers(ScriptResults& out, const SLobbyRoom& room) { out.Number(room.m_info.maxUsers); }
void PushPswdState(ScriptResults& out, const SLobbyRoom& room) { out.Integer(room.m_info.password ? 1 : 0); }
void PushOwnerName(ScriptResults& out, const SLobbyRoom& room) { out.String(WideToAnsi(room.m_strOwnerName)); }
void PushOwnerId(ScriptResults& out, const SLobbyRoom& room) { out.UInt32(room.m_info.ownerId); }
void PushOwnerLookface(ScriptResults& out, const SLobbyRoom& room) { out.UInt32(room.m_info.ownerLookface); }
// The scripts get 1 or 2 here, not 0 or 1 as from the password and deny getters.
void PushGameState(ScriptResults& out, const SLobbyRoom& room) { out.Integer(room.m_info.gameState ? 2 : 1); }
void PushHeroMode(ScriptResults& out, const SLobbyRoom& room) { out.Integer(room.m_info.heroMode); }
void PushMap(ScriptResults& out, const SLobbyRoom& room) { out.Integer(room.m_info.mapId); }
void PushDenyState(ScriptResults& out, const SLobbyRoom& room) { out.Integer(room.m_info.deny ? 1 : 0); }
void PushReqLev(ScriptResults& out, const SLobbyRoom& room) { out.Number(room.m_info.reqLevel); }
void PushReqEscRetio(ScriptResults& out, const SLobbyRoom& room) { out.Number(room.m_info.maxEscapeRatio); }
void PushJudgesCount(ScriptResults& out, const SLobbyRoom& room) { out.Number(room.m_info.judgesCount); }

static int PlayerGetRoomJudgeFlag(lua_State* L)
{
    ScriptResults out(L);
    bool done = false;
    const SLobbyRoom* room = RoomArgument(L, out, done);
    if (done || !room) return 0;  // index 0 too: no value
    // 0 when the two sides fill the room exactly, else 1: 5 seats per side give 0 with 10 users at
    // most and 1 with 12.
    out.Integer(2u * room->m_info.seatsPerSide == room->m_info.maxUsers ? 0 : 1);
    return out.Count();
}

// Reads nine required arguments in script order and an optional tenth that defaults to 1. The
// chain stops at the first one that fails, and then nothing is requested and no value is returned.
static int PlayerCreateRoom(lua_State* L)
{
    ScriptArgs args(L);
    std::string name;
    SecretText password;
    uint32_t mode = 0;
    int32_t b = 0, c = 0, d = 0, e = 0, f = 0;
    float g = 0.0f;
    if (!args.String(name) || !ReadSecretArg(args, password) || !args.UInt32(mode) || !args.Int32(b) ||
        !args.Int32(c) || !args.Int32(d) || !args.Int32(e) || !args.Int32(f) || !args.Float(g))
        return 0;
    uint16_t h = 1;
    if (args.HasOptional(10) && !args.UInt16(h)) return 0;
    // The sum wraps in 32 unsigned bits, as the library's field does.
    const int32_t a = static_cast<int32_t>(mode + kRoomModeBase);
    ScriptResults out(L);
    out.Integer(CLobbyState::Instance().CreateRoom(name, password, a, b, c, d, e, f, g, h));
    return out.Count();
}

// Enters a room by its text key, which must be present in m_roomMap; an unknown or empty key
// leaves the lobby state as it was.
static int PlayerJionRoom(lua_State* L)
{
    ScriptArgs args(L);
    std::string key;
    SecretText password;
    if (!args.Exactly(2) || !args.String(key) || !ReadSecretArg(args, password) || key.empty()) return 0;
    CLobbyState& state = CLobbyState::Instance();
    const auto found = state.m_roomMap.find(key);
    if (found == state.m_roomMap.end()) return 0;
    // Stored before the request, so the key is already in place while EnterRoom runs.
    state.m_strEnteringRoomKey = key;
    // A copy, so the request does not depend on the map entry staying in place. The password, by
    // contrast, is passed by the address of a local that ends with this function.
    const qlob::SGuid guid = found->second.m_info.guid;
    state.EnterRoom(guid, &password);
    return 0;
}

static int IsCurrentPlayerRoomOwner(lua_State* L)
{
    const CLobbyState& state = CLobbyState::Instance();
    ScriptResults out(L);
    out.Integer(state.m_uUserId == state.m_uOwnerId ? 1 : 0);
    return out.Count();
}

static int GetCurRoomOwnerID(lua_State* L)
{
    ScriptResults out(L);
    out.UInt32(CLobbyState::Instance().m_uOwnerId);
    return out.Count();
}

// The wish is recorded in any case, before the request; m_uJudgeOption follows only if there is a
// current room once the request has returned.
static int PlayerSetJudgeOption(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(1)) return 0;
    const bool flag = args.ReadBoolean(1, false);
    CLobbyState& state = CLobbyState::Instance();
    state.m_bJudgeOptionWanted = flag ? 1 : 0;
    state.SetJudgeOption(flag);
    if (state.m_currentRoom) state.m_uJudgeOption = flag ? 1 : 0;
    return 0;
}

// Returns twelve values for one user of the current room, counted from 1. Scripts receive them by
// position, so their order must stay fixed. Index 0 gives a single 0, and an index outside the
// list gives nothing.
static int GetRoomPlayerInfoByIndex(lua_State* L)
{
    ScriptArgs args(L);
    int64_t index = 0;
    if (!args.Exactly(1) || !args.Int64(index)) return 0;
    ScriptResults out(L);
    if (index == 0) {
        out.Integer(0);
        return out.Count();
    }
    const auto& users = CLobbyState::Instance().m_roomUsers;
    // With three users, index 3 reads users[2] and index 4 returns no value. Negative values are
    // ruled out before the cast to unsigned.
    if (index < 0 || static_cast<uint64_t>(index) > users.size()) return 0;
    const _roomuserinfo& user = users[static_cast<size_t>(index - 1)];
    // The id goes out as text here, whereas GetCurRoomOwnerID returns a number, so a script has to
    // convert one before comparing them.
    out.String(std::to_string(user.m_uUserId));
    out.String(user.m_strNickName);
    out.Integer(user.m_nCamp);
    out.Integer(user.m_nPrevCamp);
    // Passed as a number, unlike m_bFlag below; Lua treats the number 0 as true, so scripts must
    // compare it.
    out.Number(user.m_bReady);
    out.Integer(user.m_nValue1);
    out.Integer(user.m_nValue2);
    out.UInt32(user.m_uValue3);
    out.Boolean(user.m_bFlag != 0);
    out.UInt32(user.m_uValue4);
    out.UInt32(user.m_uValue5);
    out.Number(user.m_fValue6);
    return out.Count();
}

template <int (CLobbyState::*Request)()>
static int PlainRequest(lua_State* /*L*/)
{
    (CLobbyState::Instance().*Request)();
    // The method's int result is discarded, so the script gets no value whatever the request
    // returned.
    return 0;
}

// Only camps 0, 1 and 2 are passed on; others are dropped without a value or a message.
static int PlayerSelectCamp(lua_State* L)
{
    ScriptArgs args(L);
    int32_t camp = 0;
    if (!args.Exactly(1) || !args.Int32(camp) || camp < 0 || camp > 2) return 0;
    CLobbyState::Instance().SelectCamp(camp);
    return 0;
}

static int PlayerSendRoomTalkMsg(lua_State* L)
{
    ScriptArgs args(L);
    std::string text;
    if (!args.Exactly(1) || !args.String(text) || text.empty()) return 0;
    CLobbyState::Instance().SendRoomTalk(text);
    return 0;
}

static int PlayerKickRoomUsers(lua_State* L)
{
    ScriptArgs args(L);
    uint32_t userId = 0;
    if (!args.Exactly(1) || !args.UInt32(userId) || userId == 0) return 0;
    CLobbyState::Instance().KickRoomUser(userId);
    return 0;
}

static int PlayerSetGameReady(lua_State* L)
{
    ScriptArgs args(L);
    bool ready = false;
    if (!args.Exactly(1) || !args.Flag(ready)) return 0;
    CLobbyState::Instance().SetReady(ready);
    return 0;
}

static int PlayerAddRobot(lua_State* L)
{
    ScriptArgs args(L);
    int32_t value = 0;
    if (!args.Exactly(1) || !args.Int32(value)) return 0;
    CLobbyState& state = CLobbyState::Instance();
    // The room is dereferenced below, so without a current one the call ends here.
    if (!state.m_currentRoom) return 0;
    state.AddRobot(*state.m_currentRoom, value);
    return 0;
}

static int PlayerLoadMapComplete(lua_State* L)
{
    ScriptArgs args(L);
    int32_t value = 0;
    if (!args.Exactly(1) || !args.Int32(value)) return 0;
    CLobbyState::Instance().LoadMapComplete(value);
    return 0;
}

// The strings are the names the scripts call, so their spelling must not change. Template
// instances have no name of their own to register and therefore spell theirs out.
const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(PlayerEnumRooms),
    {"PlayerGetRoomID", RoomGetter<PushRoomId>},
    {"PlayerGetRoomGuidString", RoomGetter<PushGuidString>},
    {"PlayerGetRoomName", RoomGetter<PushName>},
    {"PlayerGetRoomCurrentUsers", RoomGetter<PushCurrentUsers>},
    {"PlayerGetRoomMaxUsers", RoomGetter<PushMaxUsers>},
    {"PlayerGetRoomPswdState", RoomGetter<PushPswdState>},
    {"PlayerGetRoomOwnerName", RoomGetter<PushOwnerName>},
    {"PlayerGetRoomOwnerID", RoomGetter<PushOwnerId>},
    {"PlayerGetRoomOwnerLookface", RoomGetter<PushOwnerLookface>},
    {"PlayerGetRoomGameState", RoomGetter<PushGameState>},
    {"PlayerGetRoomHeroMode", RoomGetter<PushHeroMode>},
    {"PlayerGetRoomMap", RoomGetter<PushMap>},
    {"PlayerGetRoomDenyState", RoomGetter<PushDenyState>},
    {"PlayerGetRoomReqLev", RoomGetter<PushReqLev>},
    {"PlayerGetRoomReqEscRetio", RoomGetter<PushReqEscRetio>},
    {"PlayerGetRoomJudgesCount", RoomGetter<PushJudgesCount>},
    SCRIPT_ENTRY(PlayerGetRoomJudgeFlag),
    SCRIPT_ENTRY(PlayerCreateRoom),
    SCRIPT_ENTRY(PlayerJionRoom),
    SCRIPT_ENTRY(IsCurrentPlayerRoomOwner),
    SCRIPT_ENTRY(GetCurRoomOwnerID),
    SCRIPT_ENTRY(PlayerSetJudgeOption),
    SCRIPT_ENTRY(GetRoomPlayerInfoByIndex),
    {"PlayerLeaveQlobRoom", PlainRequest<&CLobbyState::LeaveRoom>},
    SCRIPT_ENTRY(PlayerSelectCamp),
    SCRIPT_ENTRY(PlayerSendRoomTalkMsg),
    SCRIPT_ENTRY(PlayerKickRoomUsers),
    SCRIPT_ENTRY(PlayerSetGameReady),
    SCRIPT_ENTRY(PlayerAddRobot),
    {"PlayerStartGame", PlainRequest<&CLobbyState::StartGame>},
    SCRIPT_ENTRY(PlayerLoadMapComplete),
    {"PlayerOffLineRestore", PlainRequest<&CLobbyState::OffLineRestore>},
    {"PlayerOffLineDenyRestore", PlainRequest<&CLobbyState::OffLineDenyRestore>},
};

}  // namespace

ScriptFuncTable ScriptFuncLobbyRoomsEntries() { return kEntries; }
