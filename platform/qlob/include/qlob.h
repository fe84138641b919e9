/*
 * Sets out what a game module and the lobby library exchange: plain records, a handler the module
 * derives from, and two abstract objects it calls into. Control starts at InitQuorl, then
 * LoginZorvUser takes the handler and yields a CZorvUser, whose m_pSocial leads to the object that
 * has Pump. Requests go out as method calls on either object and answers come back as handler
 * calls, so nothing arrives while nobody pumps. The end runs in a fixed order: release the social
 * object first, then call ShutdownQuorl. Both sides must agree on method order and record layout,
 * which makes moving a line here a change of the interface.
 */
#pragma once
// The lobby platform's client library: the three library functions, the user object, the social
// object and the handler interface the module implements. Operations are declared in their
// interface order (the place in the comment, counted from 0); no destructor takes a place.
// Texts are UTF-16 (char16_t), NUL-terminated, valid only during the call that hands them over;
// so are records handed over by pointer.
//
// The library calls the handler only from inside IZorvSocial::Pump, on the calling thread.
#include <cstdint>
#include <vector>

#include "qlob_records.h"

namespace qlob {

// The fixed underlying type keeps the argument at 32 bits. An integer does not convert to this
// enum without a cast, so swapping it with data or uin in LoginZorvUser fails to compile, while
// swapping data with uin goes unnoticed.
enum EAccountType : uint32_t { ACCOUNT_TYPE_ZORV = 2 };

// Names rooms as well as teams, so the type alone does not tell which of the two a value stands
// for. There is no comparison operator; with no padding between the fields, comparing the 16 bytes
// gives the same answer as comparing field by field.
struct SGuid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
// 4 + 2 + 2 + 8 = 16 leaves no room for padding. A widened or added field stops the build here
// instead of shifting the records that embed the type, such as SRoomInfo.
static_assert(sizeof(SGuid) == 16);

// The opaque identity of one game application, handed back unchanged at the application login.
struct SGameAppId {
    // Bytes have no alignment or byte order of their own, so the id is copied whole and not read
    // as numbers. To log in after OnValidGameApps has returned, keep a copy of this struct,
    // because LoginGameApp wants a pointer to it and the record is gone by then.
    uint8_t bytes[16];
};

// The id follows reserved directly at offset 4 and ends at 20. With 8-byte pointers, name is then
// aligned up to 24, with 4-byte pointers it stays at 20; dropping reserved would move the id.
struct SGameAppInfo {
    uint32_t reserved;
    SGameAppId id;
    const char16_t* name;
};

// Copying this struct copies the pointer, not the characters. Whoever needs the address after the
// handler call must copy the text itself.
struct SServerAddr {
    const char16_t* address;
    uint16_t port;
};

// The virtual destructor puts a table pointer in front of the fields, so this record cannot be
// filled or cleared with raw byte copies. With 8-byte pointers, reserved is at 8, guid at 12 to
// 27, and name at 32 after 4 bytes of padding.
struct SRoomInfo {
    virtual ~SRoomInfo() = default;
    uint32_t reserved = 0;
    SGuid guid{};
    const char16_t* name = nullptr;
    uint16_t currentUsers = 0;
    uint16_t maxUsers = 0;
    // One byte, not the text: the password itself travels as a string in CreateRoom and EnterRoom.
    uint8_t password = 0;
    const char16_t* ownerName = nullptr;
    uint32_t ownerId = 0;
    uint32_t ownerLookface = 0;
    uint32_t gameState = 0;
};

// OnEnumRooms hands these over as one contiguous array, so step through it with this type. A
// pointer converted to SRoomInfo would advance by the smaller base size and land inside a record
// from the second entry on.
struct SZorvRoomInfo : SRoomInfo {
    int32_t heroMode = 0;
    int32_t mapId = 0;
    uint8_t deny = 0;
    uint16_t reqLevel = 0;
    float maxEscapeRatio = 0.0f;
    uint8_t seatsPerSide = 0;
    uint8_t judgesCount = 0;
};

// Room-user list entries arrive as pointers to the base; only the derived kind carries a user.
struct SUserInfo_EnumUser {
    virtual ~SUserInfo_EnumUser() = default;
    uint32_t userId = 0;
    const char16_t* name = nullptr;
    // These bytes hold the place of the fields that the derived record adds; removing them would
    // move those fields forward.
    uint8_t reserved[12] = {};
};

// Reached from a base pointer. The base has a virtual destructor, so dynamic_cast can tell the
// derived kind and gives null for a plain base entry, which must then be skipped.
struct SZorvUserInfo_EnumUser : SUserInfo_EnumUser {
    uint8_t ready = 0;
    int32_t value1 = 0;
    uint16_t value2 = 0;
    uint32_t value3 = 0;
    uint8_t flag = 0;
    // Signed, with -1 as the start value, so that a record not yet filled differs from one with
    // camp 0. SelectCamp and OnRoomUserCampChanged use the same signed type; storing it unsigned
    // would turn -1 into 4294967295.
    int32_t camp = -1;
    uint32_t value4 = 0;
    uint32_t value5 = 0;
    float value6 = 0.0f;
};

// Not related to SUserInfo_EnumUser, although both begin with a user id and a name: there is no
// common base and the later fields differ, so a cast between the two reads wrong values. A user
// list fed from both sources needs a conversion for each.
struct SUserInfo_Join {
    virtual ~SUserInfo_Join() = default;
    uint32_t userId = 0;
    const char16_t* name = nullptr;
    int32_t value1 = 0;
    uint32_t value3 = 0;
    uint8_t flag = 0;
};

// Comes beside SUserInfo_Join in the same OnRoomUserJoined call and holds no user id, so it has
// meaning only together with that record.
struct SUserJoinExtra {
    uint32_t extra1 = 0;
    uint32_t extra2 = 0;
    float extra3 = 0.0f;
};

// The second room-user-left notice carries its user id in this wrapper, so that both notices
// keep their one name.
struct SUserLeftNotice {
    // Being a distinct type is the whole use of this struct: a plain uint32_t argument selects the
    // other overload, and this one is chosen only when the wrapper is named.
    uint32_t userId = 0;
};

// A mixed record of numbers and borrowed texts. A plain copy keeps the numbers but leaves textA,
// textB and name pointing at memory that is valid only during the call. With 8-byte pointers,
// values ends at 44, counts at 52, and textA starts at 56 after padding.
struct SRoleInfo {
    uint32_t roleId = 0;
    int32_t values[10] = {};
    uint32_t counts[2] = {};
    const char16_t* textA = nullptr;
    const char16_t* textB = nullptr;
    const char16_t* name = nullptr;
    uint32_t more[17] = {};
};

// Holds the first three places, so the derived handler goes on counting at 3. A method added here
// would shift the whole of IZorvUserHandler by one.
class IUserHandler {
public:
    virtual void OnLogin(int32_t result, uint32_t value) = 0;  // 0
    virtual void OnOffline() = 0;  // 1
    virtual void OnNotifyResetUser() = 0;  // 2

protected:
    // Protected and not virtual: a handler cannot be deleted through this interface, and the table
    // gets no extra entry. The module that made the handler also ends its life.
    ~IUserHandler() = default;
};

// The module derives from this class and must define every method, the unused ones too, or its
// class stays abstract. LoginZorvUser takes the handler by reference and Pump has no handler
// argument, so the object must live for as long as Pump may still be called. Handlers run inside
// Pump, so a slow one delays its return.
class IZorvUserHandler : public IUserHandler {
public:
    // Keeps its place filled. Without it OnMakeFriend would drop from 4 to 3 and the methods after
    // it would follow, so that calls reach the wrong ones. An empty body is enough in the module.
    virtual void Unused3() = 0;  // 3: not used
    virtual void OnMakeFriend(int32_t result, uint32_t value) = 0;  // 4
    virtual void OnBreakFriend(int32_t result) = 0;  // 5
    virtual void OnFriendRequest(uint32_t requesterId, int32_t value, const char16_t* name) = 0;  // 6
    virtual void Unused7() = 0;  // 7: not used
    virtual void OnAcceptToMakeFriend(int32_t result, uint32_t a, uint32_t b, uint32_t c) = 0;  // 8
    virtual void OnMakeFriendResult(int32_t result, uint32_t a, uint32_t b) = 0;  // 9
    virtual void OnEvent20028(uint32_t roleId) = 0;  // 10
    virtual void OnFriendStatus(uint32_t roleId, uint8_t status) = 0;  // 11
    virtual void OnFriendTalk(uint32_t roleId, const char16_t* text) = 0;  // 12
    virtual void OnEvent20046(int32_t value) = 0;  // 13
    virtual void Unused14() = 0;  // 14: not used
    // The result tells how the request went, and count gives the length of the array. No end
    // marker is described, so loop by count and copy what must outlast the call.
    virtual void OnEnumerateFriends(int32_t result, const SFriendInfo* entries, int32_t count) = 0;  // 15
    virtual void OnValidGameApps(const SGameAppInfo* records, int32_t count) = 0;  // 16
    virtual void OnLoginGameApp(int32_t result) = 0;  // 17
    virtual void OnEvent20067(int32_t value) = 0;  // 18
    virtual void OnEvent20068(int32_t value) = 0;  // 19
    virtual void OnEvent20145(int32_t a, int32_t b) = 0;  // 20
    virtual void OnEvent20096(int32_t a, int32_t b, int32_t c) = 0;  // 21
    // Here entries is an array of pointers to records, not an array of records as in
    // OnEnumerateFriends. Read it as entries[i]->field. The same form returns in OnEnumRoomUsers,
    // the four Tops methods and the two channel queries.
    virtual void OnEvent20138(const SNameInfo* const* entries, int32_t count) = 0;  // 22
    virtual void OnEvent20143(const char16_t* text) = 0;  // 23
    // Place and number are independent: 20143 stands at 23 and 20142 at 24. Sorting these methods
    // by the number in their names would break the interface.
    virtual void OnEvent20142(const char16_t* first, const char16_t* second) = 0;  // 24
    virtual void OnGmForbidTalk(int32_t result) = 0;  // 25
    // The server address is nested two levels deep: both the SServerAddr and the text it points to
    // end with this call. OnNotifyZorvStartup carries the same pair as separate arguments.
    virtual void OnRestoreGame(int32_t result, uint32_t value, const SServerAddr* address) = 0;  // 26
    virtual void OnRequerySelf() = 0;  // 27
    virtual void OnCreateRoom(int32_t result, const SGuid* room) = 0;  // 28
    virtual void OnRoomOwnerChanged(uint32_t ownerId) = 0;  // 29
    virtual void OnEnterRoom(int32_t result) = 0;  // 30
    virtual void OnRoomUserJoined(const SUserInfo_Join* user, const SUserJoinExtra* extra) = 0;  // 31
    virtual void OnLeaveRoom(int32_t result) = 0;  // 32
    virtual void OnRoomUserLeft(uint32_t userId) = 0;  // 33
    // Only a result comes back, without the user id that was given to Kick, so a caller who needs
    // to know whom it concerned must remember it.
    virtual void OnKickRoomUser(int32_t result) = 0;  // 34
    // An override must name SUserLeftNotice exactly; with uint32_t it would override place 33
    // instead and leave this method pure. A module that handles both notices alike can pass
    // notice.userId on to the other overload.
    virtual void OnRoomUserLeft(SUserLeftNotice notice) = 0;  // 35
    virtual void OnRoomClosed() = 0;  // 36
    virtual void OnInviteToEnter(int32_t result) = 0;  // 37
    // The room and password fit the parameters of EnterRoom. If the player answers later, copy the
    // SGuid and the text first, since both pointers end with this call.
    virtual void OnInvitedToRoom(int32_t value, const SGuid* room, const char16_t* password) = 0;  // 38
    virtual void OnPursueToEnter(const SGuid* room, const char16_t* text) = 0;  // 39
    virtual void OnEvent20150(const char16_t* text, int32_t seatsPerSide, int32_t value) = 0;  // 40
    virtual void Unused41() = 0;  // 41: not used
    virtual void OnRoomTalk(uint32_t userId, const char16_t* text) = 0;  // 42
    virtual void OnSetJudgeOption(int32_t result) = 0;  // 43
    virtual void OnJudgeOptionChanged(uint32_t flag) = 0;  // 44
    virtual void OnSelectCamp(int32_t result) = 0;  // 45
    virtual void OnRoomUserCampChanged(uint32_t userId, int32_t camp) = 0;  // 46
    virtual void OnNotifyZorvStartup(int32_t result, const char16_t* address, uint16_t port) = 0;  // 47
    virtual void OnEvent20069(int32_t value) = 0;  // 48
    virtual void OnEvent20070(uint32_t userId, uint16_t value) = 0;  // 49
    virtual void OnEvent20071(int32_t a, int32_t b, int32_t c) = 0;  // 50
    virtual void OnEvent20072(int32_t a, int32_t b) = 0;  // 51
    virtual void OnEnumRooms(uint32_t unused, int32_t valueA, int32_t valueB, const SZorvRoomInfo* records, int32_t count) = 0;  // 52
    // Elements point to the base record, so each needs a checked cast before its ready or camp
    // fields are read. The type allows ownerIndex to be negative; compare it with 0 and count
    // before using it as an index.
    virtual void OnEnumRoomUsers(int32_t result, const SUserInfo_EnumUser* const* records, int32_t count, int32_t ownerIndex) = 0;  // 53
    virtual void OnSetReady(int32_t result) = 0;  // 54
    virtual void OnRoomUserReady(uint32_t userId, bool ready) = 0;  // 55
    virtual void OnStartGame(int32_t value) = 0;  // 56
    virtual void OnEvent20175() = 0;  // 57
    virtual void OnEvent20040() = 0;  // 58
    virtual void OnCreateRole(int32_t result, uint32_t roleId) = 0;  // 59
    virtual void OnChangeUnderwrite(int32_t result) = 0;  // 60
    virtual void OnChangeTitle(int32_t result) = 0;  // 61
    virtual void OnEnumTitles(int32_t result, const uint32_t* titles, int32_t count) = 0;  // 62
    virtual void OnJoinMatch(int32_t result) = 0;  // 63
    virtual void OnLeaveMatch(int32_t result) = 0;  // 64
    virtual void OnEvent20066() = 0;  // 65
    virtual void OnEvent20167(int32_t value) = 0;  // 66
    // The team is named by an SGuid, which is what AcceptJoinTeam wants back. Copy it if the
    // answer is given after this call returns.
    virtual void OnTeamInvitation(int32_t a, const SGuid* team, int32_t b) = 0;  // 67
    virtual void OnEvent20171(uint32_t roleId) = 0;  // 68
    virtual void OnEvent20172(int32_t value) = 0;  // 69
    virtual void OnEvent20173() = 0;  // 70
    virtual void OnEvent20174(uint32_t roleId) = 0;  // 71
    virtual void OnTeamMemberInfo(uint32_t roleId, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, uint8_t flag, const char16_t* name) = 0;  // 72
    virtual void OnEvent20177(uint32_t roleId) = 0;  // 73
    virtual void OnEvent20178(int32_t value) = 0;  // 74
    virtual void OnEvent20179() = 0;  // 75
    virtual void OnEvent20180(int32_t value) = 0;  // 76
    virtual void OnEvent20181(uint32_t roleId, int32_t value) = 0;  // 77
    virtual void OnEvent20182(uint32_t roleId, const char16_t* text) = 0;  // 78
    virtual void OnEvent20189(uint32_t roleId, uint8_t flag) = 0;  // 79
    virtual void OnEvent20190(uint32_t roleId, int32_t value) = 0;  // 80
    virtual void OnAcceptJoinTeamAck(int32_t result, uint32_t id, int32_t value, const STeamMemberInfo* members, int32_t count) = 0;  // 81
    virtual void OnQueryBattleProfile(int32_t result, uint32_t roleId, const SWarRecord* records, int32_t count) = 0;  // 82
    virtual void OnQueryZorvHistory(int32_t result, uint32_t roleId, const SHistoryRecord* records, int32_t count) = 0;  // 83
    virtual void OnFrequecyHero(int32_t result, uint32_t roleId, int32_t value, const SHeroUsage* records, int32_t count) = 0;  // 84
    virtual void OnQueryZorvScore(int32_t result, uint32_t roleId, const SScoreRecord* records, int32_t count) = 0;  // 85
    virtual void OnRoleInfo(int32_t result, const SRoleInfo* record) = 0;  // 86
    virtual void OnChangeNickName(int32_t result) = 0;  // 87
    virtual void OnRoleState(int32_t state, uint32_t roleId) = 0;  // 88
    virtual void OnEvent20054(int32_t value) = 0;  // 89
    virtual void OnEvent20055(int32_t a, int32_t b) = 0;  // 90
    virtual void OnStorageItemList(const SStorageItem* records, int32_t count) = 0;  // 91
    // One record of the type that OnStorageItemList delivers as an array, so a single routine can
    // store both. OnUpdateStorageItem brings two integers and no record.
    virtual void OnAddStorageItem(const SStorageItem* record) = 0;  // 92
    virtual void OnUpdateStorageItem(int32_t a, int32_t b) = 0;  // 93
    virtual void OnEvent20081(int32_t value) = 0;  // 94
    virtual void OnUseStorageItem(int32_t result, int32_t a, int32_t b) = 0;  // 95
    virtual void OnEvent20144(int32_t a, int32_t b, int32_t c) = 0;  // 96
    virtual void OnComposeItem(uint32_t a, int32_t b, int32_t c) = 0;  // 97
    virtual void OnEvent20086(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5, int32_t value) = 0;  // 98
    virtual void OnEvent20080(uint32_t key) = 0;  // 99
    virtual void OnEvent20079(const SKeyedRecord* record) = 0;  // 100
    virtual void OnEvent20078(const SKeyedRecord* records, int32_t count) = 0;  // 101
    virtual void OnEvent20057(const SValuePair* pairs, int32_t count) = 0;  // 102
    virtual void OnEvent20058(const SValueTriple* triples, int32_t count) = 0;  // 103
    virtual void OnUpLevHero(int32_t result, int32_t value) = 0;  // 104
    virtual void OnComposeFragment(int32_t result) = 0;  // 105
    virtual void OnComposeGem(int32_t result) = 0;  // 106
    virtual void OnEvent20073(const SWareInfo* ware) = 0;  // 107
    // Passes a standard container across the interface instead of pointer and count. Library and
    // module must therefore be built with the same std::vector layout, which depends on the
    // standard library and its debug settings. The reference must not be kept; copy the vector if
    // it is needed later.
    virtual void OnEvent20062(const std::vector<SWareInfo>& wares) = 0;  // 108
    virtual void OnQueryPrice(const SWarePrice* price) = 0;  // 109
    virtual void OnBuyWare(const SWarePurchase* purchase) = 0;  // 110
    virtual void OnEvent20064(int32_t value) = 0;  // 111
    virtual void OnEvent20102(int32_t a, int32_t b) = 0;  // 112
    virtual void OnEvent20083(const SFourValues* records, int32_t count) = 0;  // 113
    virtual void OnEvent20084(int32_t a, int32_t b) = 0;  // 114
    virtual void OnEvent20085(int32_t a, int32_t b, int32_t c) = 0;  // 115
    virtual void OnEvent20101(const uint32_t* values, int32_t count) = 0;  // 116
    virtual void OnEvent20097(int32_t value) = 0;  // 117
    virtual void OnEvent20087(const uint32_t* values, int32_t count) = 0;  // 118
    virtual void OnEvent20088(int32_t a, int32_t b, int32_t c) = 0;  // 119
    virtual void OnEvent20089(int32_t a, int32_t b) = 0;  // 120
    virtual void OnEvent20090(int32_t a, int32_t b) = 0;  // 121
    // Two independent arrays, each followed by its own length: count goes with values and count2
    // with values2. They may differ, so one loop over both is not enough.
    virtual void OnEvent20091(const uint32_t* values, int32_t count, const uint32_t* values2, int32_t count2) = 0;  // 122
    virtual void OnEvent20093(int32_t a, int32_t b) = 0;  // 123
    virtual void OnEvent20094(int32_t a, int32_t b) = 0;  // 124
    // This method and the next three share one parameter list, so they can forward to one routine.
    // That routine needs an extra argument naming the list, because the parameters themselves do
    // not say which query was answered.
    virtual void OnQueryLadderTops(int32_t result, int32_t value, const STopInfo* const* entries, int32_t count) = 0;  // 125
    virtual void OnQueryMVPTops(int32_t result, int32_t value, const STopInfo* const* entries, int32_t count) = 0;  // 126
    virtual void OnQueryWinTops(int32_t result, int32_t value, const STopInfo* const* entries, int32_t count) = 0;  // 127
    virtual void OnQueryTotalGamesTops(int32_t result, int32_t value, const STopInfo* const* entries, int32_t count) = 0;  // 128
    virtual void OnQueryRoleTask(const STaskInfo* records, int32_t count) = 0;  // 129
    virtual void OnEvent20099(int32_t a, int32_t b) = 0;  // 130
    virtual void OnEvent20100(int32_t a, int32_t b) = 0;  // 131
    virtual void OnEvent20103(int32_t value) = 0;  // 132
    virtual void OnEvent20127(const SFourValues* records, int32_t count, const uint32_t* values, int32_t count2) = 0;  // 133
    virtual void OnEvent20105(int32_t a, int32_t b) = 0;  // 134
    virtual void OnEvent20122(int32_t a, int32_t b) = 0;  // 135
    virtual void OnEvent20123(int32_t a, int32_t b) = 0;  // 136
    virtual void OnEvent20124(int32_t a, int32_t b, int32_t c) = 0;  // 137
    virtual void OnEvent20125(const SFourValues* record) = 0;  // 138
    virtual void OnEvent20126(int32_t a, int32_t b, int32_t c, int32_t d) = 0;  // 139
    virtual void OnEvent20128(const SSevenValues* records, int32_t count) = 0;  // 140
    virtual void OnEvent20129(const SSevenValues* records, int32_t count) = 0;  // 141
    virtual void OnQueryRoleSpirit(const SSpiritInfo* records, int32_t count) = 0;  // 142
    virtual void OnSearchSpiritArea(const SSpiritSearch* record) = 0;  // 143
    virtual void OnSearchSpiritAreaOneKey(const SSpiritSearch* records, int32_t count) = 0;  // 144
    virtual void OnSellSpirit(int32_t result, uint32_t spiritId) = 0;  // 145
    // The single form hands over one id by value, the OneKey form an array of ids with its count.
    // The pickup pair follows the same pattern.
    virtual void OnSellSpiritOneKey(int32_t result, const uint32_t* ids, int32_t count) = 0;  // 146
    virtual void OnPickupSpirit(int32_t result, uint32_t spiritId) = 0;  // 147
    virtual void OnPickupSpiritOneKey(int32_t result, const uint32_t* ids, int32_t count) = 0;  // 148
    virtual void OnUnLockSpiritBagCell(int32_t a, int32_t b, int32_t c) = 0;  // 149
    virtual void OnEquipSpirit(int32_t result, uint32_t spiritId, int32_t c, int32_t d) = 0;  // 150
    virtual void OnUnEquipSpirit(int32_t result, uint32_t spiritId, int32_t c) = 0;  // 151
    virtual void OnDevourSpirit(int32_t a, uint32_t b, int32_t c, uint32_t d, int32_t e, const SSpiritInfo* spirit) = 0;  // 152
    // The count stands with ids and gives the length of that array; spirit is a lone pointer
    // without a count and must not be indexed by it.
    virtual void OnDevourSpiritOneKey(int32_t a, const SSpiritInfo* spirit, const uint32_t* ids, int32_t count) = 0;  // 153
    virtual void OnFuseSpirit(int32_t a, int32_t b, uint32_t c) = 0;  // 154
    virtual void OnEvent20119(int32_t value) = 0;  // 155
    virtual void OnEvent20120(int32_t value) = 0;  // 156
    virtual void OnEvent20121(int32_t value) = 0;  // 157
    virtual void OnEvent20130(int32_t value) = 0;  // 158
    virtual void OnEvent20131(int32_t value) = 0;  // 159
    virtual void OnEvent20136(int32_t value) = 0;  // 160
    virtual void OnEvent20137(int32_t value) = 0;  // 161
    virtual void OnEvent20132(int32_t value) = 0;  // 162
    virtual void OnExchgGold(int32_t result) = 0;  // 163
    virtual void OnEvent20133(int32_t a, int32_t b, int32_t c) = 0;  // 164
    virtual void OnEvent20134(int32_t value) = 0;  // 165
    virtual void OnEvent20135(int32_t value) = 0;  // 166
    virtual void OnEvent20170(const uint32_t* values, int32_t count) = 0;  // 167
    virtual void OnEvent20148(int32_t value) = 0;  // 168
    virtual void OnReportPlayer(int32_t result, uint32_t userId) = 0;  // 169
    virtual void OnEvent20156(int32_t value) = 0;  // 170
    virtual void OnEvent20157(int32_t value) = 0;  // 171
    virtual void OnEvent20158(int32_t value) = 0;  // 172
    virtual void OnEvent20159(int32_t value) = 0;  // 173
    virtual void OnQueryChannelList(int32_t result, int32_t value, const SChannelInfo* const* records, int32_t count) = 0;  // 174
    virtual void OnQueryChannelRole(int32_t result, const SChannelRoleInfo* const* records, int32_t count) = 0;  // 175
    virtual void OnEvent20162(const SChannelNotice* notice) = 0;  // 176
    virtual void OnEvent20163(int32_t value) = 0;  // 177
    virtual void OnEvent20164(uint32_t roleId, int32_t value, const char16_t* text) = 0;  // 178
    virtual void OnEvent20166(int32_t value) = 0;  // 179
    virtual void Unused180() = 0;  // 180: not used
    virtual void OnEvent20044(int32_t result) = 0;  // 181
    // The last of 183 places, 0 to 182. Only a method added after this one leaves the existing
    // places as they are.
    virtual void OnEvent20045(int32_t result) = 0;  // 182

protected:
    ~IZorvUserHandler() = default;
};

// Obtained through CZorvUser::m_pSocial, as no function here returns it. Its protected destructor
// rules out delete, so it is given up through Release.
class IZorvSocial {
public:
    // Every request returns true when the library accepted it; its result comes in a later Pump.
    virtual bool Release() = 0;  // 0
    // Results of requests surface here, which makes a regular call necessary even when the module
    // has nothing to send. The handler runs on the caller's stack, so locks held around Pump are
    // still held inside the handler.
    virtual bool Pump() = 0;  // 1
    virtual bool MakeFriend(uint32_t roleId) = 0;  // 2
    virtual bool MakeFriendByName(const char16_t* name) = 0;  // 3
    virtual bool LookUpUserByName(const char16_t* name) = 0;  // 4
    virtual bool BreakFriend(uint32_t roleId) = 0;  // 5
    // Acceptance and refusal share this call and differ only in the flag; not calling it is
    // neither. The team interface splits the same choice into AcceptJoinTeam and RefuseJoinTeam.
    virtual bool AcceptToMakeFriend(uint32_t roleId, bool accept) = 0;  // 6
    virtual bool EnumerateFriends() = 0;  // 7
    virtual bool FriendTalk(uint32_t roleId, const char16_t* text) = 0;  // 8
    virtual bool WorldTalk(const char16_t* text) = 0;  // 9
    virtual bool GmForbidTalk(const char16_t* text, uint32_t value) = 0;  // 10
    virtual bool QueryValidGames() = 0;  // 11
    // Takes the id, not the whole SGameAppInfo: pass the address of its id member or of a saved
    // copy.
    virtual bool LoginGameApp(const SGameAppId* app) = 0;  // 12

protected:
    ~IZorvSocial() = default;
};

// Made by LoginZorvUser, which gives null on a failed login, so check before the first call. The
// library owns it: the destructor is protected, and ShutdownQuorl frees it, after which the
// pointer must not be used.
class CZorvUser {
public:
    virtual bool Restore() = 0;  // 0
    virtual bool DenyRestore() = 0;  // 1
    virtual bool Unused2() = 0;  // 2: not used
    // The numeric arguments convert into one another silently. Exchanging a with b, or passing a
    // bool where an int32_t belongs, still compiles, so check the order against this declaration
    // at the call.
    virtual bool CreateRoom(const char16_t* name, const char16_t* password, int32_t a, int32_t b, bool c, int32_t d, int32_t e, int32_t f, float g, uint16_t h) = 0;  // 3
    virtual bool EnterRoom(const SGuid* room, const char16_t* password) = 0;  // 4
    virtual bool LeaveRoom() = 0;  // 5
    virtual bool EnumRooms(uint16_t selector, int32_t first, int32_t last) = 0;  // 6
    virtual bool EnumerateRoomUsers() = 0;  // 7
    virtual bool Kick(uint32_t userId) = 0;  // 8
    virtual bool InviteToEnter(uint32_t roleId) = 0;  // 9
    virtual bool PursueToEnter(uint32_t roleId) = 0;  // 10
    virtual bool SetReady(bool ready) = 0;  // 11
    virtual bool StartGame() = 0;  // 12
    virtual bool RoomTalk(const char16_t* text) = 0;  // 13
    virtual bool Unused14() = 0;  // 14: not used
    virtual bool SetJudgeOption(bool flag) = 0;  // 15
    virtual bool SelectCamp(int32_t camp) = 0;  // 16
    virtual bool QueryBattleProfile(uint32_t roleId) = 0;  // 17
    virtual bool QueryZorvHistory(uint32_t a) = 0;  // 18
    virtual bool FrequecyHero(uint32_t a, uint32_t b) = 0;  // 19
    virtual bool QueryZorvScore(uint32_t a) = 0;  // 20
    virtual bool CreateRole(const char16_t* name, int32_t a, int32_t b) = 0;  // 21
    virtual bool ChangeUnderwrite(const char16_t* text) = 0;  // 22
    virtual bool ChangeTitle(uint32_t title) = 0;  // 23
    virtual bool EnumTitles() = 0;  // 24
    virtual bool JoinMatch(uint32_t a) = 0;  // 25
    virtual bool LeaveMatch() = 0;  // 26
    virtual bool QueryMatchRoles() = 0;  // 27
    virtual bool InviteJoinTeam(uint32_t roleId) = 0;  // 28
    virtual bool AcceptJoinTeam(const SGuid* team) = 0;  // 29
    // Takes a number where AcceptJoinTeam takes a pointer to an SGuid, so the team value from
    // OnTeamInvitation cannot be passed here.
    virtual bool RefuseJoinTeam(uint32_t a) = 0;  // 30
    virtual bool LeaveTeam() = 0;  // 31
    virtual bool CreateTeam(uint32_t a) = 0;  // 32
    virtual bool KickRoleTeam(uint32_t roleId) = 0;  // 33
    virtual bool BeginTeamMatch() = 0;  // 34
    virtual bool CancelTeamMatch() = 0;  // 35
    virtual bool Unused36() = 0;  // 36: not used
    virtual bool TeamTalk(const char16_t* text) = 0;  // 37
    virtual bool LoadTeamMap(uint32_t a) = 0;  // 38
    virtual bool SetTeamReady(bool ready) = 0;  // 39
    virtual bool QuerySelfInfo() = 0;  // 40
    virtual bool QueryRoleInfo(uint32_t roleId) = 0;  // 41
    virtual bool ChangeSelfNickName(const char16_t* name) = 0;  // 42
    virtual bool CheckNickName(const char16_t* name) = 0;  // 43
    virtual bool GetRoleState() = 0;  // 44
    virtual bool QueryRoleStorage() = 0;  // 45
    virtual bool UseStorageItem(uint32_t item) = 0;  // 46
    virtual bool DropStorageItem(uint32_t a, uint32_t b) = 0;  // 47
    virtual bool MergeStorageItem(uint32_t a, uint32_t b) = 0;  // 48
    virtual bool QueryRoleQlobState() = 0;  // 49
    virtual bool QueryWares() = 0;  // 50
    virtual bool Unused51() = 0;  // 51: not used
    // Four arguments of one type: the compiler cannot notice a wrong order here, nor in the other
    // calls that take a run of uint32_t values.
    virtual bool BuyWare(uint32_t a, uint32_t b, uint32_t c, uint32_t d) = 0;  // 52
    virtual bool QueryRoleAltar() = 0;  // 53
    virtual bool QueryRoleAltarItem() = 0;  // 54
    virtual bool ComposeFragment(uint32_t a) = 0;  // 55
    virtual bool ComposeGem(uint32_t a) = 0;  // 56
    virtual bool UplevHero(uint32_t a, uint32_t b, uint32_t c) = 0;  // 57
    virtual bool QueryRoleNameplate() = 0;  // 58
    virtual bool ChangeNameplate(uint32_t a) = 0;  // 59
    virtual bool BuyNameplate(uint32_t a, uint32_t b, bool flag) = 0;  // 60
    virtual bool LoadMapComplete(int32_t value) = 0;  // 61
    virtual bool AddRobot(const SGuid* room, int32_t value) = 0;  // 62
    virtual bool QueryRoleTask() = 0;  // 63
    virtual bool AcceptTask(uint32_t a) = 0;  // 64
    virtual bool CommitTask(uint32_t a) = 0;  // 65
    virtual bool QueryRoleHero() = 0;  // 66
    virtual bool BuyHero(uint32_t a, uint32_t b) = 0;  // 67
    virtual bool InstallItem(uint32_t a, uint32_t b) = 0;  // 68
    virtual bool UninstallItem(uint32_t a, uint32_t b) = 0;  // 69
    virtual bool ChangeItemPosition(uint32_t a, uint32_t b) = 0;  // 70
    virtual bool QuerySoulItem() = 0;  // 71
    virtual bool Unused72() = 0;  // 72: not used
    virtual bool QueryRoleTalent() = 0;  // 73
    virtual bool ChangeTalent(uint32_t a, uint32_t position) = 0;  // 74
    virtual bool BuyTalent(uint32_t a, uint32_t b) = 0;  // 75
    virtual bool UplevTalent(uint32_t a, uint32_t b) = 0;  // 76
    virtual bool QueryHeroSkinInfo() = 0;  // 77
    virtual bool ChangeHeroSkin(uint32_t a) = 0;  // 78
    virtual bool BuyHeroSkin(uint32_t a, uint32_t b) = 0;  // 79
    virtual bool QueryLadderTops(uint32_t a) = 0;  // 80
    virtual bool QueryMVPTops(uint32_t a) = 0;  // 81
    virtual bool QueryWinTops(uint32_t a) = 0;  // 82
    virtual bool QueryTotalGamesTops(uint32_t a) = 0;  // 83
    virtual bool RiseRank() = 0;  // 84
    virtual bool QueryRoleSpirit() = 0;  // 85
    virtual bool SearchSpiritArea(uint32_t a) = 0;  // 86
    virtual bool SearchSpiritAreaOneKey() = 0;  // 87
    virtual bool SellSpirit(uint32_t a) = 0;  // 88
    // Takes no ids, so the caller does not pick the spirits. The ids appear in OnSellSpiritOneKey,
    // and a local list should be updated from those.
    virtual bool SellSpiritOneKey() = 0;  // 89
    virtual bool PickupSpirit(uint32_t a) = 0;  // 90
    virtual bool PickupSpiritOneKey() = 0;  // 91
    virtual bool UnLockSpiritBagCell(uint32_t a, uint32_t b) = 0;  // 92
    virtual bool EquipSpirit(uint32_t a, uint32_t b, uint32_t c) = 0;  // 93
    virtual bool UnEquipSpirit(uint32_t a, uint32_t b) = 0;  // 94
    virtual bool DevourSpirit(uint32_t a, uint32_t b, uint32_t c, uint32_t d) = 0;  // 95
    virtual bool DevourSpiritOneKey() = 0;  // 96
    virtual bool FuseSpirit(uint32_t a) = 0;  // 97
    virtual bool ExchgGold() = 0;  // 98
    // The handler has no batch counterpart, and OnExchgGold carries a bare result that does not
    // tell a batch from a single exchange.
    virtual bool ExchgGoldBatch() = 0;  // 99
    virtual bool CollectGift(uint32_t a) = 0;  // 100
    virtual bool ReportPlayer(uint32_t a, uint32_t b, const char16_t* text) = 0;  // 101
    virtual bool CreateChannel(const char16_t* name) = 0;  // 102
    virtual bool BreakChannel() = 0;  // 103
    virtual bool ChangeChannel(uint32_t a, uint32_t b) = 0;  // 104
    virtual bool LeaveChannel(uint32_t a) = 0;  // 105
    virtual bool QueryChannelList(uint32_t a, const char16_t* text, uint32_t c, uint32_t d) = 0;  // 106
    virtual bool QueryChannelRole(uint32_t a) = 0;  // 107
    virtual bool ChannelTalk(uint32_t a, const char16_t* text) = 0;  // 108

    // The way to Pump, and so to any handler call. It starts as null, so test it before use. Being
    // a data member, it lies behind the table pointer, at offset 8 with 8-byte pointers; a field
    // declared before it would move it, while new methods would not.
    IZorvSocial* m_pSocial = nullptr;  // read once after the login

protected:
    ~CZorvUser() = default;
};

// Opens the library with its configuration file; no result.
void InitQuorl(const char16_t* config, const char16_t* second, unsigned flags);
// Null when the login failed.
CZorvUser* LoginZorvUser(const char16_t* server, unsigned short port, unsigned long data, EAccountType type,
                         unsigned long uin, IZorvUserHandler& handler, unsigned flags);
// Frees every user object; called once after the social object was released.
void ShutdownQuorl(unsigned flags);

}  // namespace qlob
