/*
 * Turns the lobby library's results into script events, storing some of them in CLobbyState first
 * and answering others with a further request. A plain login runs as a chain through several
 * methods: OnLogin asks for the valid games, OnValidGameApps logs in to a game application,
 * OnLoginGameApp asks for the role state, and OnRoleState keeps the role id and asks for the self
 * info. Event arguments are added one by one and then fired, so the order of those calls is the
 * order the scripts read. Two flags in the handler itself carry a reset notice and a failed battle
 * start-up over to later calls.
 */
#pragma once
// The module's handler of the lobby library's results. The library calls it only from inside the
// social object's pump; each result updates the lobby state's caches and fires script events.
// The places the library does not use take nothing and do nothing.
#include <cstdint>
#include <string>

#include "qlob.h"

// Each method marked override takes the slot of the base method it matches, so reordering the
// declarations does not change which one the library reaches, while a changed parameter type stops
// the build.
class CQlobCallBack final : public qlob::IZorvUserHandler {
public:
    CQlobCallBack() = default;
    ~CQlobCallBack() = default;
    // The flags at the end belong to one handler; a copy would have its own pair, and a reset
    // notice taken by one would not show in the other's OnOffline.
    CQlobCallBack(const CQlobCallBack&) = delete;
    CQlobCallBack& operator=(const CQlobCallBack&) = delete;

    // Results 0 and 1 both reach the scripts as 0, and 1 adds kRestorable. Results 2 to 5 pass
    // unchanged and anything else becomes 6, so 9 arrives as 6.
    void OnLogin(int32_t result, uint32_t value) override;
    // Fires one of two events, chosen by m_uResetUser, so a reset notice counts only if it came
    // before the offline notice.
    void OnOffline() override;
    void OnNotifyResetUser() override;
    void Unused3() override {}
    // Success fires no event here but asks for the friend list again; result 6 fires kMakeFriend,
    // and other results stay silent.
    void OnMakeFriend(int32_t result, uint32_t value) override;
    void OnBreakFriend(int32_t result) override;
    void OnFriendRequest(uint32_t requesterId, int32_t value, const char16_t* name) override;
    void Unused7() override {}
    // Looks at the result alone: 0 asks for a fresh friend list, whose answer reaches the scripts
    // through OnEnumerateFriends. The three ids are ignored, as are the two of OnMakeFriendResult.
    void OnAcceptToMakeFriend(int32_t result, uint32_t a, uint32_t b, uint32_t c) override;
    void OnMakeFriendResult(int32_t result, uint32_t a, uint32_t b) override;
    void OnEvent20028(uint32_t roleId) override;
    // Stores the new status, then reports the whole cached list, one event per friend: with 3
    // friends cached, one change fires 3 events.
    void OnFriendStatus(uint32_t roleId, uint8_t status) override;
    void OnFriendTalk(uint32_t roleId, const char16_t* text) override;
    void OnEvent20046(int32_t value) override;
    void Unused14() override {}
    // A failed result leaves the cached list as it was and fires nothing. On success the list is
    // replaced first and then reported from the cache, one event per friend.
    void OnEnumerateFriends(int32_t result, const qlob::SFriendInfo* entries, int32_t count) override;
    // Sends a single event: the number of applications, then a name and a position for each. It
    // also requests the application login, so the chain goes on without the scripts.
    void OnValidGameApps(const qlob::SGameAppInfo* records, int32_t count) override;
    void OnLoginGameApp(int32_t result) override;
    void OnEvent20067(int32_t value) override;
    void OnEvent20068(int32_t value) override;
    void OnEvent20145(int32_t a, int32_t b) override;
    void OnEvent20096(int32_t a, int32_t b, int32_t c) override;
    void OnEvent20138(const qlob::SNameInfo* const* entries, int32_t count) override;
    void OnEvent20143(const char16_t* text) override;
    void OnEvent20142(const char16_t* first, const char16_t* second) override;
    void OnGmForbidTalk(int32_t result) override;
    // Result 0 needs an address; without one nothing happens. The self info is asked for again
    // when the battle link connects and also on result 1. Other failures keep 2 as 2 and turn the
    // rest into 3. BATTLE_NO_SERVER and BATTLE_SERVER_FAILED return with no kRestore fired here.
    void OnRestoreGame(int32_t result, uint32_t value, const qlob::SServerAddr* address) override;
    void OnRequerySelf() override;
    void OnCreateRoom(int32_t result, const qlob::SGuid* room) override;
    void OnRoomOwnerChanged(uint32_t ownerId) override;
    void OnEnterRoom(int32_t result) override;
    void OnRoomUserJoined(const qlob::SUserInfo_Join* user, const qlob::SUserJoinExtra* extra) override;
    void OnLeaveRoom(int32_t result) override;
    void OnRoomUserLeft(uint32_t userId) override;
    void OnKickRoomUser(int32_t result) override;
    void OnRoomUserLeft(qlob::SUserLeftNotice notice) override;
    void OnRoomClosed() override;
    void OnInviteToEnter(int32_t result) override;
    void OnInvitedToRoom(int32_t value, const qlob::SGuid* room, const char16_t* password) override;
    void OnPursueToEnter(const qlob::SGuid* room, const char16_t* text) override;
    void OnEvent20150(const char16_t* text, int32_t seatsPerSide, int32_t value) override;
    void Unused41() override {}
    void OnRoomTalk(uint32_t userId, const char16_t* text) override;
    void OnSetJudgeOption(int32_t result) override;
    void OnJudgeOptionChanged(uint32_t flag) override;
    void OnSelectCamp(int32_t result) override;
    void OnRoomUserCampChanged(uint32_t userId, int32_t camp) override;
    // On result 0 the scripts get the outcome of connecting to the given server, except that
    // BATTLE_NO_SERVER and BATTLE_SERVER_FAILED return with neither an event nor the failure flag
    // set here. A nonzero result is sent as 1, 2 or, for all others, 3: both 7 and -1 arrive as 3.
    void OnNotifyZorvStartup(int32_t result, const char16_t* address, uint16_t port) override;
    void OnEvent20069(int32_t value) override;
    void OnEvent20070(uint32_t userId, uint16_t value) override;
    void OnEvent20071(int32_t a, int32_t b, int32_t c) override;
    void OnEvent20072(int32_t a, int32_t b) override;
    void OnEnumRooms(uint32_t unused, int32_t valueA, int32_t valueB, const qlob::SZorvRoomInfo* records, int32_t count) override;
    void OnEnumRoomUsers(int32_t result, const qlob::SUserInfo_EnumUser* const* records, int32_t count, int32_t ownerIndex) override;
    void OnSetReady(int32_t result) override;
    void OnRoomUserReady(uint32_t userId, bool ready) override;
    void OnStartGame(int32_t value) override;
    void OnEvent20175() override;
    void OnEvent20040() override;
    void OnCreateRole(int32_t result, uint32_t roleId) override;
    void OnChangeUnderwrite(int32_t result) override;
    void OnChangeTitle(int32_t result) override;
    void OnEnumTitles(int32_t result, const uint32_t* titles, int32_t count) override;
    void OnJoinMatch(int32_t result) override;
    void OnLeaveMatch(int32_t result) override;
    void OnEvent20066() override;
    void OnEvent20167(int32_t value) override;
    void OnTeamInvitation(int32_t a, const qlob::SGuid* team, int32_t b) override;
    void OnEvent20171(uint32_t roleId) override;
    void OnEvent20172(int32_t value) override;
    void OnEvent20173() override;
    void OnEvent20174(uint32_t roleId) override;
    void OnTeamMemberInfo(uint32_t roleId, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, uint8_t flag, const char16_t* name) override;
    void OnEvent20177(uint32_t roleId) override;
    void OnEvent20178(int32_t value) override;
    void OnEvent20179() override;
    void OnEvent20180(int32_t value) override;
    void OnEvent20181(uint32_t roleId, int32_t value) override;
    void OnEvent20182(uint32_t roleId, const char16_t* text) override;
    void OnEvent20189(uint32_t roleId, uint8_t flag) override;
    void OnEvent20190(uint32_t roleId, int32_t value) override;
    void OnAcceptJoinTeamAck(int32_t result, uint32_t id, int32_t value, const qlob::STeamMemberInfo* members, int32_t count) override;
    void OnQueryBattleProfile(int32_t result, uint32_t roleId, const qlob::SWarRecord* records, int32_t count) override;
    void OnQueryZorvHistory(int32_t result, uint32_t roleId, const qlob::SHistoryRecord* records, int32_t count) override;
    void OnFrequecyHero(int32_t result, uint32_t roleId, int32_t value, const qlob::SHeroUsage* records, int32_t count) override;
    void OnQueryZorvScore(int32_t result, uint32_t roleId, const qlob::SScoreRecord* records, int32_t count) override;
    void OnRoleInfo(int32_t result, const qlob::SRoleInfo* record) override;
    // Success sends the new name with kNickName. A failure goes out as a general kMessage, where
    // result 1 has its own text and the other codes share one.
    void OnChangeNickName(int32_t result) override;
    // States 0 and 3 set both the local role id and the user id, the latter being what the battle
    // connection is later opened with.
    void OnRoleState(int32_t state, uint32_t roleId) override;
    void OnEvent20054(int32_t value) override;
    void OnEvent20055(int32_t a, int32_t b) override;
    void OnStorageItemList(const qlob::SStorageItem* records, int32_t count) override;
    void OnAddStorageItem(const qlob::SStorageItem* record) override;
    void OnUpdateStorageItem(int32_t a, int32_t b) override;
    void OnEvent20081(int32_t value) override;
    void OnUseStorageItem(int32_t result, int32_t a, int32_t b) override;
    void OnEvent20144(int32_t a, int32_t b, int32_t c) override;
    void OnComposeItem(uint32_t a, int32_t b, int32_t c) override;
    void OnEvent20086(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5, int32_t value) override;
    void OnEvent20080(uint32_t key) override;
    void OnEvent20079(const qlob::SKeyedRecord* record) override;
    void OnEvent20078(const qlob::SKeyedRecord* records, int32_t count) override;
    void OnEvent20057(const qlob::SValuePair* pairs, int32_t count) override;
    void OnEvent20058(const qlob::SValueTriple* triples, int32_t count) override;
    void OnUpLevHero(int32_t result, int32_t value) override;
    void OnComposeFragment(int32_t result) override;
    void OnComposeGem(int32_t result) override;
    void OnEvent20073(const qlob::SWareInfo* ware) override;
    void OnEvent20062(const std::vector<qlob::SWareInfo>& wares) override;
    void OnQueryPrice(const qlob::SWarePrice* price) override;
    void OnBuyWare(const qlob::SWarePurchase* purchase) override;
    void OnEvent20064(int32_t value) override;
    void OnEvent20102(int32_t a, int32_t b) override;
    // One event holds all records: the count, then w and y of each. Three records that all fit
    // make 7 arguments. The count is taken after the limit is applied, so it matches the pairs
    // that follow.
    void OnEvent20083(const qlob::SFourValues* records, int32_t count) override;
    // The scripts get b before a; keep that swap, since they read arguments by position.
    void OnEvent20084(int32_t a, int32_t b) override;
    // The last value goes first: 1, 2, 3 is sent as 3, 1, 2.
    void OnEvent20085(int32_t a, int32_t b, int32_t c) override;
    // One event with the count in front of the values, unlike OnEvent20087, which fires a separate
    // event for each value and none for an empty array.
    void OnEvent20101(const uint32_t* values, int32_t count) override;
    void OnEvent20097(int32_t value) override;
    void OnEvent20087(const uint32_t* values, int32_t count) override;
    void OnEvent20088(int32_t a, int32_t b, int32_t c) override;
    void OnEvent20089(int32_t a, int32_t b) override;
    void OnEvent20090(int32_t a, int32_t b) override;
    // One call feeds two events: the first array goes to kEvent20091 and the second to
    // kEvent20092, neither with a count in front.
    void OnEvent20091(const uint32_t* values, int32_t count, const uint32_t* values2, int32_t count2) override;
    void OnEvent20093(int32_t a, int32_t b) override;
    void OnEvent20094(int32_t a, int32_t b) override;
    void OnQueryLadderTops(int32_t result, int32_t value, const qlob::STopInfo* const* entries, int32_t count) override;
    void OnQueryMVPTops(int32_t result, int32_t value, const qlob::STopInfo* const* entries, int32_t count) override;
    void OnQueryWinTops(int32_t result, int32_t value, const qlob::STopInfo* const* entries, int32_t count) override;
    void OnQueryTotalGamesTops(int32_t result, int32_t value, const qlob::STopInfo* const* entries, int32_t count) override;
    void OnQueryRoleTask(const qlob::STaskInfo* records, int32_t count) override;
    void OnEvent20099(int32_t a, int32_t b) override;
    void OnEvent20100(int32_t a, int32_t b) override;
    void OnEvent20103(int32_t value) override;
    void OnEvent20127(const qlob::SFourValues* records, int32_t count, const uint32_t* values, int32_t count2) override;
    void OnEvent20105(int32_t a, int32_t b) override;
    void OnEvent20122(int32_t a, int32_t b) override;
    void OnEvent20123(int32_t a, int32_t b) override;
    void OnEvent20124(int32_t a, int32_t b, int32_t c) override;
    void OnEvent20125(const qlob::SFourValues* record) override;
    void OnEvent20126(int32_t a, int32_t b, int32_t c, int32_t d) override;
    void OnEvent20128(const qlob::SSevenValues* records, int32_t count) override;
    void OnEvent20129(const qlob::SSevenValues* records, int32_t count) override;
    void OnQueryRoleSpirit(const qlob::SSpiritInfo* records, int32_t count) override;
    void OnSearchSpiritArea(const qlob::SSpiritSearch* record) override;
    void OnSearchSpiritAreaOneKey(const qlob::SSpiritSearch* records, int32_t count) override;
    void OnSellSpirit(int32_t result, uint32_t spiritId) override;
    void OnSellSpiritOneKey(int32_t result, const uint32_t* ids, int32_t count) override;
    void OnPickupSpirit(int32_t result, uint32_t spiritId) override;
    void OnPickupSpiritOneKey(int32_t result, const uint32_t* ids, int32_t count) override;
    void OnUnLockSpiritBagCell(int32_t a, int32_t b, int32_t c) override;
    void OnEquipSpirit(int32_t result, uint32_t spiritId, int32_t c, int32_t d) override;
    void OnUnEquipSpirit(int32_t result, uint32_t spiritId, int32_t c) override;
    void OnDevourSpirit(int32_t a, uint32_t b, int32_t c, uint32_t d, int32_t e, const qlob::SSpiritInfo* spirit) override;
    void OnDevourSpiritOneKey(int32_t a, const qlob::SSpiritInfo* spirit, const uint32_t* ids, int32_t count) override;
    void OnFuseSpirit(int32_t a, int32_t b, uint32_t c) override;
    void OnEvent20119(int32_t value) override;
    void OnEvent20120(int32_t value) override;
    void OnEvent20121(int32_t value) override;
    void OnEvent20130(int32_t value) override;
    void OnEvent20131(int32_t value) override;
    void OnEvent20136(int32_t value) override;
    void OnEvent20137(int32_t value) override;
    void OnEvent20132(int32_t value) override;
    void OnExchgGold(int32_t result) override;
    void OnEvent20133(int32_t a, int32_t b, int32_t c) override;
    void OnEvent20134(int32_t value) override;
    void OnEvent20135(int32_t value) override;
    void OnEvent20170(const uint32_t* values, int32_t count) override;
    void OnEvent20148(int32_t value) override;
    void OnReportPlayer(int32_t result, uint32_t userId) override;
    void OnEvent20156(int32_t value) override;
    void OnEvent20157(int32_t value) override;
    void OnEvent20158(int32_t value) override;
    void OnEvent20159(int32_t value) override;
    // The cache is replaced whatever the result is, so a caller of the cached list should go by
    // the result in the event.
    void OnQueryChannelList(int32_t result, int32_t value, const qlob::SChannelInfo* const* records, int32_t count) override;
    void OnQueryChannelRole(int32_t result, const qlob::SChannelRoleInfo* const* records, int32_t count) override;
    // A null notice is dropped; a null text inside one is sent as an empty string, so the later
    // arguments keep their positions.
    void OnEvent20162(const qlob::SChannelNotice* notice) override;
    void OnEvent20163(int32_t value) override;
    void OnEvent20164(uint32_t roleId, int32_t value, const char16_t* text) override;
    void OnEvent20166(int32_t value) override;
    void Unused180() override {}
    void OnEvent20044(int32_t result) override;
    void OnEvent20045(int32_t result) override;

    // Once set, each later OnOffline on this handler fires kOfflineReset instead of kOffline.
    uint32_t m_uResetUser = 0;     // set by OnNotifyResetUser, never cleared
    // Set after kStartup has been fired, both for a nonzero library result and for a connect
    // outcome that is reported but is not BATTLE_CONNECTED.
    uint8_t m_bStartupFailed = 0;  // set by a failed battle start-up, cleared by OnEvent20040
};

// A copy of a library text in the system code page; null gives "".
std::string LobbyText(const char16_t* text);
