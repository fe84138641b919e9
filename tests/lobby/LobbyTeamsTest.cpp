// Teams and matchmaking as the scripts see them: match codes, the kept team invitation, the
// member list, and entering a pursued room.
#include "LobbyFeatureFixture.h"

namespace {
using qlob::IZorvUserHandler;
// The leading zeros and small bytes here and in kSecond show lost padding: 0x0002 must print as
// 0002, and the byte 4 as 04.
const qlob::SGuid kFirst = {0x00112233u, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
const qlob::SGuid kSecond = {0xA0000001u, 0x0002, 0x0003, {4, 5, 6, 7, 8, 9, 10, 11}};

// Fills each field with a fixed value, so tests vary just the id and the name. The score is
// negative so that a lost sign would show.
qlob::STeamMemberInfo Member(uint32_t id, const char16_t* name)
{
    qlob::STeamMemberInfo member;
    member.roleId = id;
    member.lookface = 4001;
    member.score = -3;
    member.rank = 2;
    member.level = 9;
    member.load = 100;
    member.ready = 1;
    member.name = name;
    return member;
}
}  // namespace

// Results outside the known range, negative ones included, take the highest code instead of zero:
// joining with 7 or -1 reports 5, leaving with 7 or -1 reports 3.
TEST_F(LobbyFeatureFixture, MatchResultsAreClampedAndNoticesForwardTheirValues)
{
    ExpectRows({
        {"join 4", [](IZorvUserHandler& h) { h.OnJoinMatch(4); }, "20052:4"},
        {"join 7", [](IZorvUserHandler& h) { h.OnJoinMatch(7); }, "20052:5"},
        {"join -1", [](IZorvUserHandler& h) { h.OnJoinMatch(-1); }, "20052:5"},
        {"leave 2", [](IZorvUserHandler& h) { h.OnLeaveMatch(2); }, "20053:2"},
        {"leave 7", [](IZorvUserHandler& h) { h.OnLeaveMatch(7); }, "20053:3"},
        {"leave -1", [](IZorvUserHandler& h) { h.OnLeaveMatch(-1); }, "20053:3"},
        {"member info in order",
         [](IZorvUserHandler& h) { h.OnTeamMemberInfo(0x80000002u, 1, -2, 3, 4, 5, 1, u"Eve"); },
         "20176:2147483650:1:-2:3:4:5:1:Eve"},
        {"forwards", [](IZorvUserHandler& h) {
             h.OnEvent20066();
             h.OnEvent20167(1);
             // Has the top bit set, so a trip through a signed integer would print a negative
             // number instead of 2147483648.
             h.OnEvent20171(0x80000000u);
             h.OnEvent20172(2);
             h.OnEvent20173();
             h.OnEvent20174(3);
             h.OnEvent20177(4);
             h.OnEvent20178(5);
             h.OnEvent20179();
             h.OnEvent20180(6);
             h.OnEvent20181(7, -8);
             h.OnEvent20182(9, u"go");
             h.OnEvent20189(10, 1);
             h.OnEvent20190(11, 12);
         },
         "20066 20167:1 20171:2147483648 20172:2 20173 20174:3 20177:4 20178:5 20179 20180:6 20181:7:-8 "
         "20182:9:go 20189:10:1 20190:11:12"},
    });
}

TEST_F(LobbyFeatureFixture, TheLastTeamInvitationIsAcceptedAndANullOneChangesNothing)
{
    EXPECT_EQ(State().AcceptJoinTeam(), 0);  // nothing kept: no null GUID reaches the library
    EXPECT_EQ(State().AcceptJoinTeam(nullptr), 0);
    EXPECT_EQ(Requests(), "");

    // The event writes the GUID with underscores between its groups, while the request below
    // carries the same digits without them.
    ExpectRows({
        {"first", [](IZorvUserHandler& h) { h.OnTeamInvitation(1, &kFirst, 2); },
         "20168:1:00112233_4455_6677_8899AABBCCDDEEFF:2"},
        {"second", [](IZorvUserHandler& h) { h.OnTeamInvitation(3, &kSecond, 4); },
         "20168:3:A0000001_0002_0003_0405060708090A0B:4"},
        {"null keeps the second", [](IZorvUserHandler& h) { h.OnTeamInvitation(5, nullptr, 6); }, ""},
    });
    // The null invitation fired no event and left the second one in place, so that is the GUID
    // sent.
    EXPECT_EQ(State().AcceptJoinTeam(), 1);
    EXPECT_EQ(Requests(), "AcceptJoinTeam(A0000001000200030405060708090A0B)");
}

TEST_F(LobbyFeatureFixture, EveryMemberListReplacesTheMembersAndCountsWhatTheLibrarySaid)
{
    std::u16string name = u"Fay";
    // The first id lies above the signed range, and the second member has no name, which must read
    // back as empty text.
    const qlob::STeamMemberInfo two[] = {Member(0x80000003u, name.c_str()), Member(21, nullptr)};
    Deliver([&](IZorvUserHandler& h) { h.OnAcceptJoinTeamAck(0, 0x90000000u, 5, two, 2); });
    // The new text has the same length, so it overwrites the buffer in place, and a kept pointer
    // would now read XXX instead of Fay.
    name.assign(u"XXX");  // the library's text is gone after the call
    EXPECT_EQ(Calls(), "20169:0:2415919104:5:2");
    const auto& members = State().GetAcceptJoinTeamAck();
    // Asserted, because the lines below index both members.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].m_uRoleId, 0x80000003u);
    EXPECT_EQ(members[0].Name(), "Fay");
    EXPECT_EQ(members[0].m_strName, u"Fay");  // kept as the library gave it
    EXPECT_EQ(members[0].m_nScore, -3);
    EXPECT_EQ(members[0].m_nLoad, 100);
    EXPECT_EQ(members[1].Name(), "");

    // Neither row reads the overwritten name: two + 1 is the member without one, and the second
    // row passes no array.
    ExpectRows({
        {"a failed list still replaces", [&](IZorvUserHandler& h) { h.OnAcceptJoinTeamAck(4, 1, 0, two + 1, 1); },
         "20169:4:1:0:1"},
        {"a null array with a count", [](IZorvUserHandler& h) { h.OnAcceptJoinTeamAck(0, 1, 0, nullptr, 3); },
         "20169:0:1:0:3"},
    });
    // The event reported 3, yet no members are stored: the count is forwarded as given, and a null
    // array empties the list.
    EXPECT_TRUE(State().GetAcceptJoinTeamAck().empty());
}

TEST_F(LobbyFeatureFixture, APursuedRoomIsEnteredOnlyAfterAPursueAnswerNamedIt)
{
    const SecretText password("pw");
    EXPECT_EQ(State().EnterPursuedRoom(password), 0);
    EXPECT_EQ(Requests(), "");
    // The event carries just the text. The GUID stays in the lobby state, where EnterPursuedRoom
    // finds it, so the caller supplies only the password.
    Deliver([](IZorvUserHandler& h) { h.OnPursueToEnter(&kSecond, u"locked"); });
    EXPECT_EQ(Calls(), "20149:locked");
    EXPECT_EQ(State().EnterPursuedRoom(password), 1);
    EXPECT_EQ(Requests(), "EnterRoom(A0000001000200030405060708090A0B," + Mark("pw") + ")");
}
