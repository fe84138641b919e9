// Results of the lobby rooms: the room list, the current room, its users, camps and ready flags.
#include <algorithm>

#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyState.h"
#include "lobby/QlobCallBack.h"

using namespace lobbyevent;

namespace {

// Sends the room as the state holds it: owner, number of users, judge option, then the three camp
// counts. Owner 7, four users, option 1 and camps 2, 1, 1 go as 7, 4, 1, 2, 1, 1. Callers must
// bring the state up to date first, the camp counts included, since nothing is recounted here.
void RoomUpdateEvent()
{
    const CLobbyState& state = CLobbyState::Instance();
    Number(state.m_uOwnerId);
    Int(static_cast<int32_t>(state.m_roomUsers.size()));
    Int(static_cast<int32_t>(state.m_uJudgeOption));
    for (uint32_t count : state.m_campCounts) Int(static_cast<int32_t>(count));
    Fire(kRoomUpdate);
}

// An empty user list also counts as ready, because all_of is true when there is nothing to test.
bool EveryUserReady()
{
    const auto& users = CLobbyState::Instance().m_roomUsers;
    return std::all_of(users.begin(), users.end(), [](const _roomuserinfo& user) { return user.m_bReady != 0; });
}

// Forgets the owner, the current room and the room list. The room map is left alone, so
// OnEnterRoom can still look up the sizes of a room listed earlier.
void LeaveCurrentRoom()
{
    CLobbyState& state = CLobbyState::Instance();
    state.m_uOwnerId = 0;
    state.m_currentRoom.reset();
    state.m_roomList.clear();
}

SLobbyRoom CopyRoom(const qlob::SZorvRoomInfo& record)
{
    SLobbyRoom room;
    room.m_info = record;
    // A null text becomes an empty one, since a u16string must not be built from a null pointer.
    room.m_strName = record.name ? std::u16string(record.name) : std::u16string();
    room.m_strOwnerName = record.ownerName ? std::u16string(record.ownerName) : std::u16string();
    // The library's texts die with the call; the copies above hold them.
    room.m_info.name = nullptr;
    room.m_info.ownerName = nullptr;
    return room;
}

}  // namespace

// Only a success that brings a room changes the state, but the event goes out for every result.
// Results above 6 are all sent as 6, so 9 arrives as 6, while lower ones go unchanged.
void CQlobCallBack::OnCreateRoom(int32_t result, const qlob::SGuid* room)
{
    CLobbyState& state = CLobbyState::Instance();
    if (result == 0 && room) {
        state.m_currentRoom = *room;
        // The judge option chosen when the room was requested takes effect only now that the room
        // exists.
        state.m_uJudgeOption = state.m_uCreatedJudgeOption;
        state.EnumerateRoomUsers();
    }
    Int(result > 6 ? 6 : result);
    Fire(kCreateRoom);
}

void CQlobCallBack::OnRoomOwnerChanged(uint32_t ownerId)
{
    CLobbyState& state = CLobbyState::Instance();
    // An owner id of 0 stands for the local user.
    state.m_uOwnerId = ownerId != 0 ? ownerId : state.m_uUserId;
    // The user who has become owner is set ready at once, without being asked.
    if (state.m_uOwnerId == state.m_uUserId) state.SetReady(true);
    Fire(kRoomReady);
}

void CQlobCallBack::OnEnterRoom(int32_t result)
{
    CLobbyState& state = CLobbyState::Instance();
    if (result != 0) {
        state.m_currentRoom.reset();
        // Moved up by one so that a failure can't be taken for the 1 that means success: result 1
        // goes as 2, result 3 as 4.
        Int(result + 1);
    } else {
        // Used when the room is not in the last room listing. Ten users with five a side leave the
        // judge option at 0.
        uint32_t maxUsers = 10;
        uint32_t seats = 5;
        const auto found = state.m_roomMap.find(state.m_strEnteringRoomKey);
        if (found != state.m_roomMap.end()) {
            maxUsers = found->second.m_info.maxUsers;
            seats = found->second.m_info.seatsPerSide;
        }
        // The option is on when the room's maximum is not exactly two full sides: five a side with
        // a maximum of 12 gives 1, with 10 it gives 0.
        state.m_uJudgeOption = maxUsers != 2 * seats ? 1 : 0;
        Int(1);
        Text(state.m_strEnteringRoomKey);
    }
    Fire(kEnterRoom);
    // The users are asked for after the enter event, so a handler hears of the room before its
    // users are requested. A failure goes on to a second event with a message.
    if (result == 0) {
        state.EnumerateRoomUsers();
        return;
    }
    static const char* const kMessages[] = {"该房间已经开始游戏", "玩家ID无效", "房间人数已满", "房间密码错误",
                                            "已经加入房间，不能重新加入", "正在进入房间", "进入房间条件不满足"};
    Text("加入房间");
    // The table starts at result 1, so result 3 reads kMessages[2]. The range check keeps negative
    // results and those above 7 away from the table and gives them the general text.
    Text(result >= 1 && result <= 7 ? kMessages[result - 1] : "进入房间出现未知错误");
    Int(1);
    Fire(kMessage);
}

// A null record, user id 0 and a user already in the list are ignored, so a repeated notice adds
// nobody twice. No event is fired from here.
void CQlobCallBack::OnRoomUserJoined(const qlob::SUserInfo_Join* user, const qlob::SUserJoinExtra* extra)
{
    CLobbyState& state = CLobbyState::Instance();
    if (!user || user->userId == 0 || state.FindRoomUser(user->userId)) return;
    _roomuserinfo joined;
    joined.m_uUserId = user->userId;
    joined.m_strNickName = LobbyText(user->name);
    joined.m_bReady = user->flag ? 1 : 0;
    joined.m_nValue1 = user->value1;
    joined.m_uValue3 = user->value3;
    joined.m_bFlag = user->flag;
    // Without the extra record these three values stay as _roomuserinfo sets them by default.
    if (extra) {
        joined.m_uValue4 = extra->extra1;
        joined.m_uValue5 = extra->extra2;
        joined.m_fValue6 = extra->extra3;
    }
    state.AddRoomUser(joined);
}

// The state is cleared before the event, so a handler already finds no current room. A failed
// leave changes nothing but is still reported.
void CQlobCallBack::OnLeaveRoom(int32_t result)
{
    if (result == 0) LeaveCurrentRoom();
    Int(result);
    Fire(kLeaveRoom);
}

void CQlobCallBack::OnRoomUserLeft(uint32_t userId)
{
    CLobbyState& state = CLobbyState::Instance();
    if (userId == 0) return;
    // Users are removed only while there is a current room, but the update event goes out either
    // way.
    if (state.m_currentRoom) state.RemoveRoomUser(userId);
    RoomUpdateEvent();
}

void CQlobCallBack::OnKickRoomUser(int32_t result)
{
    if (result != 0) return;
    // The result doesn't say who was kicked, so the whole user list is asked for again instead of
    // one user being removed.
    CLobbyState::Instance().EnumerateRoomUsers();
    RoomUpdateEvent();
}

void CQlobCallBack::OnRoomUserLeft(qlob::SUserLeftNotice notice) { OnRoomUserLeft(notice.userId); }

void CQlobCallBack::OnRoomClosed()
{
    LeaveCurrentRoom();
    Fire(kRoomClosed);
}

void CQlobCallBack::OnInviteToEnter(int32_t result)
{
    Int(result);
    Fire(kInviteToEnter);
}

void CQlobCallBack::OnInvitedToRoom(int32_t value, const qlob::SGuid* room, const char16_t* password)
{
    CLobbyState& state = CLobbyState::Instance();
    if (!room) return;
    state.m_inviteRoom = *room;
    state.m_currentRoom = *room;
    // OnEnterRoom looks up the room's sizes by this key and sends it with its event, so it must be
    // set before the room is entered.
    state.m_strEnteringRoomKey = RoomKeyText(*room);
    // Straight into the wiped buffer: the password never passes through a plain string.
    state.m_invitePassword.AssignWide(password);
    Int(value);
    Fire(kInvitedToRoom);
}

void CQlobCallBack::OnPursueToEnter(const qlob::SGuid* room, const char16_t* text)
{
    CLobbyState& state = CLobbyState::Instance();
    if (!room) return;
    state.m_strEnteringRoomKey = RoomKeyText(*room);
    // Without a text the room is entered straight away and no event is fired. With one, the room
    // is only remembered and the text handed on, so entering is left for later.
    if (!text) {
        state.EnterRoom(*room, nullptr);
        return;
    }
    state.m_pursuedRoom = *room;
    Text(LobbyText(text));
    Fire(kPursueToEnter);
}

// The judge option is reset first. The last two values go in the opposite order to the parameters:
// value, then seatsPerSide.
void CQlobCallBack::OnEvent20150(const char16_t* text, int32_t seatsPerSide, int32_t value)
{
    CLobbyState::Instance().m_uJudgeOption = 0;
    Text(LobbyText(text));
    Int(value);
    Int(seatsPerSide);
    Fire(kEvent20150);
}

void CQlobCallBack::OnRoomTalk(uint32_t userId, const char16_t* text)
{
    const _roomuserinfo* user = CLobbyState::Instance().FindRoomUser(userId);
    // Talk from a user who is not in the list, or who has no nickname yet, is dropped, since the
    // event needs a name to show.
    if (!user || user->m_strNickName.empty()) return;
    Text(user->m_strNickName);
    Text(LobbyText(text));
    Fire(kRoomTalk);
}

void CQlobCallBack::OnSetJudgeOption(int32_t result)
{
    CLobbyState& state = CLobbyState::Instance();
    if (result != 0 || !state.m_currentRoom) return;
    // The library returns only a result, so the option that was asked for is taken over here; on
    // failure, or outside a room, it stays as it was and no event goes out.
    state.m_uJudgeOption = state.m_bJudgeOptionWanted;
    Int(static_cast<int32_t>(state.m_uJudgeOption));
    Fire(kJudgeOption);
}

void CQlobCallBack::OnJudgeOptionChanged(uint32_t flag)
{
    CLobbyState& state = CLobbyState::Instance();
    // Any flag other than 0 becomes 1, so the state and the event see only 0 or 1.
    state.m_uJudgeOption = flag != 0 ? 1 : 0;
    Int(static_cast<int32_t>(state.m_uJudgeOption));
    Fire(kJudgeOption);
}

void CQlobCallBack::OnSelectCamp(int32_t result)
{
    CLobbyState& state = CLobbyState::Instance();
    if (result == 0) {
        for (_roomuserinfo& user : state.m_roomUsers) {
            if (user.m_uUserId != state.m_uUserId) continue;
            // The old camp has to be saved before it is overwritten.
            user.m_nPrevCamp = user.m_nCamp;
            user.m_nCamp = state.m_nRequestedCamp;
        }
        // RoomUpdateEvent sends the stored counts, so they must be recounted before it is called.
        state.RecountCamps();
        RoomUpdateEvent();
    } else if (result == 6) {
        Text("阵营选择");
        Text("所选阵营人数已满");
        Int(1);
    }
    Fire(kMessage);
}

void CQlobCallBack::OnRoomUserCampChanged(uint32_t userId, int32_t camp)
{
    CLobbyState& state = CLobbyState::Instance();
    // A user who is not in the list changes nothing, but the counts and the update event still
    // follow.
    if (_roomuserinfo* user = state.FindRoomUser(userId)) {
        user->m_nPrevCamp = user->m_nCamp;
        user->m_nCamp = camp;
    }
    state.RecountCamps();
    RoomUpdateEvent();
}

void CQlobCallBack::OnEvent20069(int32_t value)
{
    Int(value);
    Fire(kEvent20069);
}

void CQlobCallBack::OnEvent20070(uint32_t userId, uint16_t value)
{
    // The value is kept only for a listed user, while the event goes out for any id.
    if (_roomuserinfo* user = CLobbyState::Instance().FindRoomUser(userId)) user->m_nValue2 = value;
    Int(static_cast<int32_t>(userId));
    Int(value);
    Fire(kEvent20070);
}

void CQlobCallBack::OnEvent20071(int32_t a, int32_t b, int32_t c)
{
    Int(a);
    Int(b);
    Int(c);
    Fire(kEvent20071);
}

void CQlobCallBack::OnEvent20072(int32_t a, int32_t b)
{
    Int(a);
    Int(b);
    Fire(kEvent20072);
}

void CQlobCallBack::OnEnumRooms(uint32_t /*unused*/, int32_t valueA, int32_t valueB,
                                const qlob::SZorvRoomInfo* records, int32_t count)
{
    CLobbyState& state = CLobbyState::Instance();
    // List and map are emptied together and filled from the same records. With null records both
    // stay empty, though the event still carries the library's count.
    state.m_roomList.clear();
    state.m_roomMap.clear();
    if (records) {
        for (int32_t i = 0; i < count; ++i) {
            state.m_roomList.push_back(CopyRoom(records[i]));
            // The map holds its own copy, so later changes to the list don't reach it. If two
            // records share a guid, the list gets both and the map keeps the first.
            state.m_roomMap.emplace(RoomKeyText(records[i].guid), state.m_roomList.back());
        }
    }
    Int(valueA);
    Int(count);
    Int(valueB);
    Fire(kEnumRooms);
}

void CQlobCallBack::OnEnumRoomUsers(int32_t result, const qlob::SUserInfo_EnumUser* const* records, int32_t count,
                                    int32_t ownerIndex)
{
    CLobbyState& state = CLobbyState::Instance();
    // A failed or empty answer leaves the earlier users in place and fires nothing.
    if (result != 0 || !records || count < 1) return;
    state.ClearRoomUsers();
    // The camps are counted up in the loop below, so they must start from zero.
    state.m_campCounts = {0, 0, 0};
    bool judgeHere = false;
    for (int32_t i = 0; i < count; ++i) {
        // Null entries and records of another type both give null here and are skipped.
        const auto* record = dynamic_cast<const qlob::SZorvUserInfo_EnumUser*>(records[i]);
        if (!record) continue;
        _roomuserinfo user;
        user.m_uUserId = record->userId;
        user.m_strNickName = LobbyText(record->name);
        user.m_nCamp = record->camp;
        user.m_nPrevCamp = record->camp;
        user.m_bReady = record->ready ? 1 : 0;
        user.m_nValue1 = record->value1;
        user.m_nValue2 = record->value2;
        user.m_uValue3 = record->value3;
        user.m_bFlag = record->flag;
        user.m_uValue4 = record->value4;
        user.m_uValue5 = record->value5;
        user.m_fValue6 = record->value6;
        // The camp is used as an index into three counts, so the check keeps other values out.
        // Such a user is still listed but counted in no camp.
        if (record->camp >= 0 && record->camp <= 2) ++state.m_campCounts[static_cast<size_t>(record->camp)];
        state.AddRoomUser(user);
        // ownerIndex is a position in the library's array, so it is compared with i and not with
        // the length of the list, which skipped records would shift.
        if (i == ownerIndex) state.m_uOwnerId = record->userId;
        if (record->userId == state.m_uUserId && record->camp == 2) judgeHere = true;
    }
    RoomUpdateEvent();
    // The owner and a local user in camp 2 are set ready; everyone else starts as not ready, so a
    // fresh list also resets an earlier ready flag.
    state.SetReady(state.m_uOwnerId == state.m_uUserId || judgeHere);
}

void CQlobCallBack::OnSetReady(int32_t result)
{
    CLobbyState& state = CLobbyState::Instance();
    if (result != 0) return;
    // The result has no flag of its own, so the one that was requested is taken over. The
    // room-ready check comes after this, because it reads the same flags.
    if (_roomuserinfo* self = state.FindRoomUser(state.m_uUserId)) self->m_bReady = state.m_bRequestedReady;
    RoomUpdateEvent();
    if (EveryUserReady()) Fire(kRoomReady);
}

void CQlobCallBack::OnRoomUserReady(uint32_t userId, bool ready)
{
    CLobbyState& state = CLobbyState::Instance();
    if (_roomuserinfo* user = state.FindRoomUser(userId)) user->m_bReady = ready ? 1 : 0;
    RoomUpdateEvent();
    // The ready event follows the update event and can come again with a later notice, as long as
    // every user is still ready.
    if (EveryUserReady()) Fire(kRoomReady);
}

void CQlobCallBack::OnStartGame(int32_t /*value*/) {}

void CQlobCallBack::OnEvent20175() { Fire(kEvent20175); }
