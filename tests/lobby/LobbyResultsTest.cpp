// The lobby's results as the scripts see them: events in order with their arguments, the caches
// they fill and the follow-up requests they make.
#include <array>

#include "LobbyFixture.h"
#include "support/LogCapture.h"

namespace {
using qlob::IZorvUserHandler;
// Fields with leading zeros and bytes below 0x10 make missing padding show in the text forms of
// this id.
const qlob::SGuid kRoom = {0x00ABCDEFu, 0x0102, 0x0A0B, {0xF0, 1, 2, 3, 4, 5, 6, 0xFF}};

// The game state 5 given here reaches the scripts as 2, which the room list test checks.
qlob::SZorvRoomInfo Room(const qlob::SGuid& guid, uint16_t maxUsers, uint8_t seats, const char16_t* name)
{
    qlob::SZorvRoomInfo room;
    room.guid = guid;
    room.maxUsers = maxUsers;
    room.seatsPerSide = seats;
    room.name = name;
    room.ownerName = u"Own";
    room.ownerId = 42;
    room.gameState = 5;
    return room;
}
}  // namespace

TEST_F(LobbyFixture, LoginResultsFireTheirEventsAndRequests)
{
    struct Case {
        int result;
        const char* events;
        const char* requests;
    };
    // Result 1 reports 0 like a plain success, but adds 20038 and does not ask for the games.
    // Results 2 and 5 pass through unchanged, while 9 is reported as 6.
    const Case cases[] = {
        {0, "20017:0", "QueryValidGames()"},
        {1, "20017:0 20038", ""},
        {2, "20017:2", ""},
        {5, "20017:5", ""},
        {9, "20017:6", ""},
    };
    LogIn();
    for (const Case& c : cases) {
        Deliver([&](IZorvUserHandler& h) { h.OnLogin(c.result, 0); });
        EXPECT_EQ(Calls(), c.events) << c.result;
        EXPECT_EQ(Requests(), c.requests) << c.result;
    }
    // None of these results, the failures included, makes the lobby release the layer.
    EXPECT_EQ(qlob::test::ReleaseCount(), 0);
}

TEST_F(LobbyFixture, GameApplicationsLogInToTheFirstOrFireFiveWhenThereAreNone)
{
    LogIn();
    const qlob::SGameAppInfo apps[] = {{0, {{1}}, u"A"}, {0, {{2}}, u"B"}};
    Deliver([&](IZorvUserHandler& h) { h.OnValidGameApps(apps, 2); });
    // Of the two applications the first in the array is logged in to, with no choice by the
    // scripts.
    EXPECT_EQ(Requests(), "LoginGameApp(01000000000000000000000000000000)");
    EXPECT_EQ(Calls(), "20050:2:A:1:B:2");

    Deliver([&](IZorvUserHandler& h) { h.OnValidGameApps(nullptr, 0); });
    EXPECT_EQ(Requests(), "");
    // With no applications 20051 comes first, and 20050 still follows without arguments.
    EXPECT_EQ(Calls(), "20051:5 20050");
}

TEST_F(LobbyFixture, RoleStateSetsTheRoleAndAnnouncesIt)
{
    struct Case {
        int state;
        uint32_t userIdAfter;
        const char* events;
        const char* requests;
    };
    // States 0 and 3 take over the role id and ask for its information; 1, 2 and 7 leave both ids
    // at 0. State 7 fires no 20043, though 10004 comes in every case.
    const Case cases[] = {
        {0, 500, "10004:2 20043:0", "QuerySelfInfo()"},
        {1, 0, "10004:2 20043:1", ""},
        {2, 0, "10004:2 20043:2", ""},
        {3, 500, "10004:2 20043:3 20038", "QuerySelfInfo()"},
        {7, 0, "10004:2", ""},
    };
    LogIn();
    for (const Case& c : cases) {
        // Both ids are cleared for each case, or the 500 taken over in state 0 would still be
        // there when state 1 expects 0.
        State().m_uUserId = 0;
        State().m_uLocalRoleId = 0;
        Deliver([&](IZorvUserHandler& h) { h.OnRoleState(c.state, 500); });
        EXPECT_EQ(State().m_uUserId, c.userIdAfter) << c.state;
        EXPECT_EQ(State().m_uLocalRoleId, c.userIdAfter) << c.state;
        EXPECT_EQ(Calls(), c.events) << c.state;
        EXPECT_EQ(Requests(), c.requests) << c.state;
    }
}

TEST_F(LobbyFixture, RoomKeyTextSplitsDataOneAndKeepsLeadingZeros)
{
    const std::string key = RoomKeyText(kRoom);
    EXPECT_EQ(key, "00ABCDEF_0102_0A0B_F0010203040506FF");
    // 8 + 4 + 4 + 16 hex digits and three separators make 35 characters.
    EXPECT_EQ(key.size(), 35u);
}

TEST_F(LobbyFixture, RoomListIsCopiedAndItsGuidTextEntersTheRoom)
{
    LogIn();
    std::u16string name = u"First";
    // Both rooms share one id on purpose: the list keeps two entries, while the map, keyed by id,
    // keeps one.
    const qlob::SZorvRoomInfo rooms[] = {Room(kRoom, 6, 3, name.c_str()), Room(kRoom, 10, 4, u"Second")};
    Deliver([&](IZorvUserHandler& h) { h.OnEnumRooms(0, 3, 4, rooms, 2); });
    // Five characters, as many as in "First", so the text is overwritten in place and a kept
    // pointer would now show XXXXX.
    name.assign(u"XXXXX");  // the library's text is gone after the call
    EXPECT_EQ(Calls(), "20019:3:2:4");
    ASSERT_EQ(State().m_roomList.size(), 2u);
    ASSERT_EQ(State().m_roomMap.size(), 1u);
    EXPECT_EQ(Shown("PlayerGetRoomName(1), PlayerGetRoomName(2), PlayerGetRoomMaxUsers(1)"), "n=3:First:Second:6");
    // The state given as 5 reads as 2 here.
    EXPECT_EQ(Shown("PlayerGetRoomGameState(1), PlayerGetRoomOwnerName(1), PlayerGetRoomOwnerID(2)"), "n=3:2:Own:42");
    // Lua cuts a call that is not last to one value, while the last call adds whatever it returns.
    // So n=1 means that PlayerGetRoomName(0) gave 0 and PlayerGetRoomJudgeFlag(0) gave no value at
    // all.
    EXPECT_EQ(Shown("PlayerGetRoomName(0), PlayerGetRoomJudgeFlag(0)"), "n=1:0");
    // The flag follows from places beyond the two sides: 6 users with 2 * 3 seats leave none, 10
    // users with 2 * 4 seats leave two.
    EXPECT_EQ(Shown("PlayerGetRoomJudgeFlag(1), PlayerGetRoomJudgeFlag(2)"), "n=2:0:1");
    // Past the end or negative: no value, never a read outside the list.
    EXPECT_EQ(Shown("PlayerGetRoomName(3)"), "n=0");
    EXPECT_EQ(Shown("PlayerGetRoomName(-1)"), "n=0");
    EXPECT_EQ(Shown("PlayerGetRoomJudgeFlag(3)"), "n=0");

    // The text handed to scripts must parse back into the same id, which the request prints
    // without separators. Text that is no id makes no request.
    Lua("PlayerJionRoom(PlayerGetRoomGuidString(1), 'secret')");
    EXPECT_EQ(Requests(), "EnterRoom(00ABCDEF01020A0BF0010203040506FF," + Mark("secret") + ")");
    Lua("PlayerJionRoom('nope', 'x')");
    EXPECT_EQ(Requests(), "");

    // The map kept the first room: 6 users, 3 seats a side.
    Deliver([](IZorvUserHandler& h) { h.OnEnterRoom(0); });
    // Zero fits the first room, where 6 - 2 * 3 = 0; the second, with 10 users and 4 seats a side,
    // would have two places over.
    EXPECT_EQ(State().m_uJudgeOption, 0u);
    EXPECT_EQ(Calls(), "20023:1:00ABCDEF_0102_0A0B_F0010203040506FF");
    EXPECT_EQ(Requests(), "EnumerateRoomUsers()");
}

// A room index is a 32-bit value: the low 32 bits of the truncated number.
TEST_F(LobbyFixture, RoomIndexesAreThirtyTwoBitValues)
{
    LogIn();
    const qlob::SZorvRoomInfo rooms[] = {Room(kRoom, 6, 3, u"First"), Room(kRoom, 10, 4, u"Second")};
    Deliver([&](IZorvUserHandler& h) { h.OnEnumRooms(0, 3, 4, rooms, 2); });
    struct Case {
        const char* expression;
        const char* shown;
    };
    // 2^32 + 2 wraps to 2 and 1 - 2^32 to 1, so both find a room. 2^32 and 0/0 act as index 0,
    // which gives 0 for the name and nothing for the flag, and 1e300 finds no room.
    const Case cases[] = {
        {"PlayerGetRoomName(2^32)", "n=1:0"},
        {"PlayerGetRoomName(2^32 + 2)", "n=1:Second"},
        {"PlayerGetRoomMaxUsers(2^33 + 1)", "n=1:6"},
        {"PlayerGetRoomName(1 - 2^32)", "n=1:First"},
        {"PlayerGetRoomName(1e300)", "n=0"},
        {"PlayerGetRoomName(0/0)", "n=1:0"},
        {"PlayerGetRoomJudgeFlag(2^32)", "n=0"},
        {"PlayerGetRoomJudgeFlag(2^32 + 2)", "n=1:1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(c.expression), c.shown) << c.expression;
}

TEST_F(LobbyFixture, EnteringARoomFailsWithItsMessageOrUsesDefaultsForAnUnknownRoom)
{
    LogIn();
    // A room is set beforehand so that the check below proves that a failed entry clears it.
    State().m_currentRoom = kRoom;
    Deliver([](IZorvUserHandler& h) { h.OnEnterRoom(4); });
    EXPECT_FALSE(State().m_currentRoom.has_value());
    // 20023 carries the result plus one: 4 becomes 5, 12 becomes 13, and a success, 0, becomes 1.
    EXPECT_EQ(Calls(), "20023:5 10018:加入房间:房间密码错误:1");
    Deliver([](IZorvUserHandler& h) { h.OnEnterRoom(12); });
    EXPECT_EQ(Calls(), "20023:13 10018:加入房间:进入房间出现未知错误:1");

    // Invited before any list: 10 users and 5 seats a side give judge option 0.
    Deliver([](IZorvUserHandler& h) { h.OnInvitedToRoom(3, &kRoom, u"pw"); });
    EXPECT_EQ(Calls(), "20147:3");
    EXPECT_EQ(State().EnterInviteRoom(), 1);
    EXPECT_EQ(Requests(), "EnterRoom(00ABCDEF01020A0BF0010203040506FF," + Mark("pw") + ")");
    // The password is dropped once the layer has accepted the entry.
    EXPECT_TRUE(State().m_invitePassword.Empty());
    Deliver([](IZorvUserHandler& h) { h.OnEnterRoom(0); });
    // No list named this room, so the defaults apply: 10 - 2 * 5 leaves no place over.
    EXPECT_EQ(State().m_uJudgeOption, 0u);
}

TEST_F(LobbyFixture, AnInvitationsPasswordStaysUntilTheLibraryAcceptsTheEntry)
{
    LogIn();
    const std::string enter = "EnterRoom(00ABCDEF01020A0BF0010203040506FF,";
    Deliver([](IZorvUserHandler& h) { h.OnInvitedToRoom(3, &kRoom, u"pw"); });
    qlob::test::SetAccept(false);
    // A refused entry returns 0 and must keep the password, or the retry below would send an empty
    // one.
    EXPECT_EQ(State().EnterInviteRoom(), 0);
    qlob::test::SetAccept(true);
    EXPECT_EQ(State().EnterInviteRoom(), 1);  // the retry
    // The layer records the refused request too, so both attempts appear, with the same mark.
    EXPECT_EQ(Requests(), enter + Mark("pw") + ") " + enter + Mark("pw") + ")");
    EXPECT_TRUE(State().m_invitePassword.Empty());

    // A later invitation replaces the password of an earlier one.
    Deliver([](IZorvUserHandler& h) { h.OnInvitedToRoom(4, &kRoom, u"first"); });
    Deliver([](IZorvUserHandler& h) { h.OnInvitedToRoom(5, &kRoom, u"second"); });
    EXPECT_EQ(State().EnterInviteRoom(), 1);
    Deliver([](IZorvUserHandler& h) { h.OnInvitedToRoom(6, &kRoom, u"third"); });
    // A null password replaces the earlier one with empty text; were it ignored, the entry would
    // go out with "third".
    Deliver([](IZorvUserHandler& h) { h.OnInvitedToRoom(7, &kRoom, nullptr); });
    EXPECT_EQ(State().EnterInviteRoom(), 1);
    EXPECT_EQ(Requests(), enter + Mark("second") + ") " + enter + Mark("") + ")");
}

TEST_F(LobbyFixture, RoomUsersAreListedCountedAndAskedToGetReady)
{
    LogIn();
    State().m_uUserId = 11;
    State().m_currentRoom = kRoom;
    qlob::SZorvUserInfo_EnumUser self, other;
    // The values probe types as well as places: -3 must stay negative, 4000000000 lies above the
    // signed 32-bit range, and 1.5 is exact in a float.
    self.userId = 11;
    self.name = u"Me";
    self.camp = 0;
    self.ready = 1;
    self.value1 = -3;
    self.value2 = 9;
    self.value3 = 4000000000u;
    self.flag = 1;
    self.value6 = 1.5f;
    other.userId = 12;
    other.name = u"You";
    other.camp = 1;
    qlob::SUserInfo_EnumUser plain;  // not a room user of this kind: skipped
    const qlob::SUserInfo_EnumUser* asOwner[] = {&self, &plain, &other};
    Deliver([&](IZorvUserHandler& h) { h.OnEnumRoomUsers(0, asOwner, 3, 0); });
    // The count is 2 because the plain entry is skipped, and camps 0 and 1 hold one user each.
    EXPECT_EQ(Calls(), "20020:11:2:0:1:1:0");
    EXPECT_EQ(Requests(), "SetReady(1)");
    EXPECT_EQ(Shown("GetRoomPlayerInfoByIndex(1)"), "n=12:11:Me:0:0:1:-3:9:4000000000:true:0:0:1.5");
    EXPECT_EQ(Shown("GetRoomPlayerInfoByIndex(0)"), "n=1:0");
    // Two users were stored, so index 3 is past the end and gives no value, unlike index 0, which
    // gives 0.
    EXPECT_EQ(Shown("GetRoomPlayerInfoByIndex(3)"), "n=0");

    const qlob::SUserInfo_EnumUser* asMember[] = {&other, &self};
    // With the local user listed second, the lobby asks for ready 0 instead of 1.
    Deliver([&](IZorvUserHandler& h) { h.OnEnumRoomUsers(0, asMember, 2, 0); });
    EXPECT_EQ(Requests(), "SetReady(0)");
    Calls();

    // A user leaving twice never takes the count below 0.
    State().m_campCounts = {1, 0, 0};
    // User 12 is in camp 1, whose count was just set to 0. The counts are unsigned, so taking one
    // away would wrap to 4294967295.
    Deliver([](IZorvUserHandler& h) { h.OnRoomUserLeft(12); });
    EXPECT_EQ(Calls(), "20020:12:1:0:1:0:0");
    Deliver([](IZorvUserHandler& h) { h.OnRoomUserLeft(qlob::SUserLeftNotice{99}); });
    // User 99 is not listed, yet the event fires again with the same numbers. Its first value
    // stays 12, the first user of the last list, although 12 has left.
    EXPECT_EQ(Calls(), "20020:12:1:0:1:0:0");
}

TEST_F(LobbyFixture, UsersJoiningPastTheBoundPushOutTheOldestWithOneLogLinePerBurst)
{
    gctest::LogCapture log;
    LogIn();
    State().m_currentRoom = kRoom;
    qlob::SZorvUserInfo_EnumUser first;
    first.userId = 1;
    first.name = u"First";
    first.camp = 0;
    const qlob::SUserInfo_EnumUser* listed[] = {&first};
    Deliver([&](IZorvUserHandler& h) { h.OnEnumRoomUsers(0, listed, 1, 0); });
    // Calls the handler directly, which spares queueing and pumping thousands of results.
    const auto join = [&](uint32_t id) {
        qlob::SUserInfo_Join user;
        user.userId = id;
        user.name = u"Joiner";
        Handler().OnRoomUserJoined(&user, nullptr);
    };
    // 4105 joins and the listed user make 4106, ten over the bound, so ids 1 to 10 are pushed out
    // and 11 becomes the oldest.
    for (uint32_t id = 2; id <= 4096 + 10; ++id) join(id);
    join(11);  // already listed: refused, not a drop
    const auto& users = State().m_roomUsers;
    ASSERT_EQ(users.size(), 4096u);
    EXPECT_EQ(users.front().m_uUserId, 11u);
    EXPECT_EQ(users.back().m_uUserId, 4106u);
    EXPECT_EQ(State().m_campCounts, (std::array<uint32_t, 3>{0, 0, 0})) << "the listed user went with its camp";
    // Discards what the joins recorded, so that the string below holds just the next three
    // deliveries.
    Calls();
    Deliver([](IZorvUserHandler& h) { h.OnRoomTalk(1, u"gone"); });
    Deliver([](IZorvUserHandler& h) { h.OnRoomTalk(4106, u"here"); });
    Deliver([](IZorvUserHandler& h) { h.OnRoomUserCampChanged(2000, 1); });
    // User 1 was pushed out, so its talk fires nothing. 20020 still names 1, the first user of the
    // list received, and camp 1 now counts user 2000.
    EXPECT_EQ(Calls(), "20025:Joiner:here 20020:1:4096:0:0:1:0");
    // Ids run without gaps from 11, so user 2000 sits at 2000 - 11 = 1989; a lookup that missed
    // the ten removals would point elsewhere.
    EXPECT_EQ(State().FindRoomUser(2000), &users[2000 - 11]);

    // Leaves 4095 users, so the next join fits without pushing anyone out.
    Deliver([](IZorvUserHandler& h) { h.OnRoomUserLeft(4106); });
    join(5000);  // room again: the burst ends
    // User 11 is still listed, so this join is refused and starts no new burst.
    join(11);
    EXPECT_EQ(users.size(), 4096u);
    EXPECT_EQ(State().FindRoomUser(5000), &users.back());
    EXPECT_EQ(State().FindRoomUser(4106), nullptr);

    const std::string text = log.Text();
    size_t lines = 0;
    for (size_t at = text.find("room users"); at != std::string::npos; at = text.find("room users", at + 1)) ++lines;
    // One line marks the start of the burst and one its end; the ten drops between them add none.
    EXPECT_EQ(lines, 2u) << text;
    EXPECT_NE(text.find("room users: burst at the bound of 4096 ended, 10 dropped"), std::string::npos) << text;
}

TEST_F(LobbyFixture, StartupFailuresAreReportedOnceByTheStartupNotice)
{
    LogIn();
    Deliver([](IZorvUserHandler& h) { h.OnNotifyZorvStartup(5, nullptr, 0); });
    Deliver([](IZorvUserHandler& h) { h.OnNotifyZorvStartup(1, nullptr, 0); });
    Deliver([](IZorvUserHandler& h) { h.OnEvent20040(); });
    Deliver([](IZorvUserHandler& h) { h.OnEvent20040(); });
    // The first 20040 carries the 1 of the latest notice and uses it up: the second one carries 3.
    EXPECT_EQ(Calls(), "20034:3 20034:1 20040:1 20040:3");
}

TEST_F(LobbyFixture, RoleInformationCarriesItsThirtyFourValuesAndMarksTheLocalRole)
{
    LogIn();
    // The first record is for role 31, so it must reach the scripts without touching the local
    // role.
    State().m_uLocalRoleId = 30;
    qlob::SRoleInfo record;
    record.roleId = 31;
    record.name = u"Other";
    record.values[0] = -1;
    record.counts[1] = 4294967295u;
    record.textA = u"ta";
    record.more[16] = 17;
    Deliver([&](IZorvUserHandler& h) { h.OnRoleInfo(0, &record); });
    // The -1 stays signed while 4294967295 stays unsigned, and the text left unset shows as an
    // empty field between two colons.
    EXPECT_EQ(Calls(), "20032:31:Other:-1:0:0:0:0:0:0:0:0:0:0:4294967295:ta::0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:17:0");
    EXPECT_EQ(Requests(), "EnumTitles()");
    EXPECT_TRUE(State().m_localRole.m_strName.empty());
    EXPECT_EQ(Shown("GetSelfNickName()"), "n=0");

    record.roleId = 30;
    record.name = u"Mine";
    Deliver([&](IZorvUserHandler& h) { h.OnRoleInfo(0, &record); });
    EXPECT_EQ(State().m_localRole.m_uStatus, 1u);
    // The nickname exists once a record with the local id has arrived; before that the call
    // returned no value.
    EXPECT_EQ(Shown("GetSelfNickName()"), "n=1:Mine");
    Deliver([&](IZorvUserHandler& h) { h.OnRoleInfo(2, &record); });
    // The earlier check cleared the requests, so this one entry comes from the second record and
    // the failed result added none.
    EXPECT_EQ(Requests(), "EnumTitles()");  // only the first two results asked for titles
}

TEST_F(LobbyFixture, RoleSelectionFailureClearsTheLocalRole)
{
    LogIn();
    // Success copies this id into the local role and asks for its information. A failure sets the
    // local role to 0 and asks for nothing, which is why one request is expected for two results.
    State().m_uUserId = 30;
    Deliver([](IZorvUserHandler& h) { h.OnEvent20044(0); });
    EXPECT_EQ(State().m_uLocalRoleId, 30u);
    Deliver([](IZorvUserHandler& h) { h.OnEvent20044(1); });
    EXPECT_EQ(State().m_uLocalRoleId, 0u);
    EXPECT_EQ(Calls(), "20044:30 20044:0");
    EXPECT_EQ(Requests(), "QuerySelfInfo()");
}
