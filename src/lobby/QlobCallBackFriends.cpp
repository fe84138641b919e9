// Results of friends, talk and reports: the friend list with each friend's status, talk from a
// friend, friend requests and the notices that only forward their values.
#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyState.h"
#include "lobby/QlobCallBack.h"

using namespace lobbyevent;

namespace {
// A successful answer about a friendship asks for the whole list again; the answer comes later.
void RefreshFriends(int32_t result)
{
    if (result == 0) CLobbyState::Instance().EnumerateFriends();
}
}  // namespace

void CQlobCallBack::OnMakeFriend(int32_t result, uint32_t /*value*/)
{
    RefreshFriends(result);
    // Result 6 is the one code that has an event of its own; it never coincides with the refresh
    // above, which needs 0.
    if (result == 6) Fire(kMakeFriend);
}

void CQlobCallBack::OnBreakFriend(int32_t result)
{
    // Success is only announced; the cached friend list is neither changed nor requested again
    // here.
    if (result == 0) Fire(kBreakFriend);
}

void CQlobCallBack::OnFriendRequest(uint32_t requesterId, int32_t value, const char16_t* name)
{
    // Role id 0 is taken as no requester, so the scripts never get a request they could not answer
    // by id.
    if (requesterId == 0) return;
    Number(requesterId);
    Text(LobbyText(name));
    // The value comes last although the library passes it before the name.
    Number(value);
    Fire(kFriendRequest);
}

void CQlobCallBack::OnAcceptToMakeFriend(int32_t result, uint32_t, uint32_t, uint32_t) { RefreshFriends(result); }

void CQlobCallBack::OnMakeFriendResult(int32_t result, uint32_t, uint32_t) { RefreshFriends(result); }

void CQlobCallBack::OnEvent20028(uint32_t roleId)
{
    if (roleId == 0) return;
    Number(roleId);
    Fire(kEvent20028);
}

void CQlobCallBack::OnFriendStatus(uint32_t roleId, uint8_t status)
{
    LobbyBoundedList<SLobbyRoleInfo>& friends = CLobbyState::Instance().m_friendList;
    // Goes through the whole list without stopping, so duplicates of the same id all get the
    // status. An unknown id changes nothing, yet the list is still reported below.
    for (SLobbyRoleInfo& friendInfo : friends)
        if (friendInfo.m_uId == roleId) friendInfo.m_uStatus = status;
    for (const SLobbyRoleInfo& friendInfo : friends) {
        Number(friendInfo.m_uId);
        Text(friendInfo.m_strName);
        Int(static_cast<int32_t>(friendInfo.m_uStatus));
        Fire(kFriendStatus);
    }
}

void CQlobCallBack::OnFriendTalk(uint32_t roleId, const char16_t* text)
{
    if (roleId == 0) return;
    const std::string message = LobbyText(text);
    // Stays empty when the sender is not in the cached list; the talk is still delivered, with the
    // id to tell who sent it.
    std::string name;
    for (const SLobbyRoleInfo& friendInfo : CLobbyState::Instance().m_friendList)
        if (friendInfo.m_uId == roleId) name = friendInfo.m_strName;  // the last match wins
    Number(roleId);
    Text(name);
    Text(message);
    Fire(kFriendTalk);
}

void CQlobCallBack::OnEvent20046(int32_t value) { FireInts(kEvent20046, {value}); }

void CQlobCallBack::OnEnumerateFriends(int32_t result, const qlob::SFriendInfo* entries, int32_t count)
{
    if (result != 0) return;
    CLobbyState& state = CLobbyState::Instance();
    // The builder reads entries[i] without a null test, so the size from DeliveredCount must be
    // one that entries can back.
    state.m_friendList.Replace(DeliveredCount(entries, count), state.m_nMaxListEntries, [&](size_t i) {
        SLobbyRoleInfo friendInfo;
        friendInfo.m_uId = entries[i].roleId;
        friendInfo.m_strName = LobbyText(entries[i].name);
        friendInfo.m_uStatus = entries[i].status;
        friendInfo.m_nValue = static_cast<int32_t>(entries[i].value);
        return friendInfo;
    });
    // Walks the cache rather than the library's array, so the scripts hear of exactly the friends
    // that were kept. An empty list fires no event.
    for (const SLobbyRoleInfo& friendInfo : state.m_friendList) {
        Number(friendInfo.m_uId);
        Text(friendInfo.m_strName);
        Int(static_cast<int32_t>(friendInfo.m_uStatus));
        Int(friendInfo.m_nValue);
        Fire(kFriendList);
    }
}

void CQlobCallBack::OnEvent20067(int32_t value) { FireInts(kEvent20067, {value}); }
void CQlobCallBack::OnEvent20068(int32_t value) { FireInts(kEvent20068, {value}); }
void CQlobCallBack::OnEvent20145(int32_t a, int32_t b) { FireInts(kEvent20145, {a, b}); }
void CQlobCallBack::OnEvent20096(int32_t a, int32_t b, int32_t c) { FireInts(kEvent20096, {a, b, c}); }

void CQlobCallBack::OnEvent20138(const qlob::SNameInfo* const* entries, int32_t count)
{
    // An empty answer is told by one event without arguments, so the scripts can tell it from no
    // answer.
    if (count == 0) {
        Fire(kEvent20138);
        return;
    }
    const size_t delivered = DeliveredCount(entries, count);
    for (size_t i = 0; i < delivered; ++i) {
        // Skipped entries fire nothing: three entries with a null in the middle give two events.
        // If all are null there is no event, not even the empty one above.
        if (!entries[i]) continue;
        Text(LobbyText(entries[i]->name));
        Int(entries[i]->flag);
        Fire(kEvent20138);
    }
}

void CQlobCallBack::OnEvent20143(const char16_t* text)
{
    Text(LobbyText(text));
    Fire(kEvent20143);
}

void CQlobCallBack::OnEvent20142(const char16_t* first, const char16_t* second)
{
    // Both texts are required here, while OnEvent20143 sends an empty string for a null one.
    if (!first || !second) return;
    Text(LobbyText(first));
    Text(LobbyText(second));
    Fire(kEvent20142);
}

void CQlobCallBack::OnGmForbidTalk(int32_t result) { FireInts(kGmForbidTalk, {result}); }

void CQlobCallBack::OnReportPlayer(int32_t result, uint32_t userId)
{
    FireInts(kReportPlayer, {result, static_cast<int32_t>(userId)});
}
