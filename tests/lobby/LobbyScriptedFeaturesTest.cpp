// The scripted lobby of the library layer answers the sample's feature requests: what each
// answer brings reaches the caches and the scripts through the module's own handler.
#include "LobbyFeatureFixture.h"

namespace {
// The tests below depend on these values: 500 is the role id they query, and "Me" is the name they
// expect in the team, the ladder and the room talk. Fields not set here, such as friendId, keep
// their defaults.
qlob::test::ScriptedLobby Lobby()
{
    qlob::test::ScriptedLobby lobby;
    lobby.enabled = true;
    lobby.roleId = 500;
    lobby.roleName = "Me";
    return lobby;
}
}  // namespace

// Each step is pumped before the next request, so each comparison covers the answers to one
// request only.
TEST_F(LobbyFeatureFixture, TheScriptedLobbyAnswersFriendsTeamsAndMatches)
{
    qlob::test::SetScriptedLobby(Lobby());
    // The id comes from the installed script and is used for the request, while the expected
    // events spell it out as 10002.
    const uint32_t friendId = qlob::test::GetScriptedLobby().friendId;
    // The call only sends the request. Its answers reach the handler, and so the scripts, when
    // PumpResults runs.
    State().EnumerateFriends();
    State().PumpResults();
    EXPECT_EQ(Calls(), "20027:10002:Friend:1:0 20027:10003:Rival:0:0 20035:10002:Friend:1 20035:10003:Rival:1 "
                       "20026:10005:Admirer:1 20026:10006:Stranger:1");
    State().TalkToFriend(friendId, "hi");
    State().PumpResults();
    EXPECT_EQ(Calls(), "20029:10002:Friend:hello 20168:10002:7EA30001_0001_0002_0908070605040302:1");
    EXPECT_EQ(State().AcceptJoinTeam(), 1);
    State().PumpResults();
    EXPECT_EQ(Calls(), "20169:0:10002:0:2");
    // The size is an ASSERT because the next line indexes the list.
    ASSERT_EQ(State().GetAcceptJoinTeamAck().size(), 2u);
    EXPECT_EQ(State().GetAcceptJoinTeamAck()[0].Name(), "Me");
    State().BeginTeamMatch();
    State().PumpResults();
    EXPECT_EQ(Calls(), "20052:0");
}

// Ten queries are sent before a single pump, and the expected events stand in the order of the
// queries. This shows that answers queue up without overtaking each other.
TEST_F(LobbyFeatureFixture, TheScriptedLobbyAnswersStorageSpiritsRecordsRankingsAndChannels)
{
    qlob::test::SetScriptedLobby(Lobby());
    State().QueryRoleStorage();
    State().QueryWares();
    State().QueryRoleHero();
    State().QueryRoleSpirit();
    State().QueryRoleTask();
    State().QueryBattleProfile(500);
    State().QueryZorvHistory(500);
    State().QueryLadderTops(1);
    State().QueryChannelList(0, "", 0, 10);
    State().QueryChannelRole(1);
    State().PumpResults();
    EXPECT_EQ(Calls(),
              "20056:1:3001:1:5:0:0:0 20056:2:3002:2:1:0:0:0 20062:501:100:7:1 20062:502:250:30:0 20083:2:101:1:102:0 "
              "20106 20098 20031:0:500:2 20183:0:500:1 20185:0:1:2 20160:0:2:0 20161:0:2");
    // Events 20106 and 20098 carry no arguments, so only the caches can show that the spirits and
    // tasks arrived.
    EXPECT_EQ(State().GetOnQueryRoleSpirit().size(), 3u);
    EXPECT_EQ(State().GetOnQueryRoleTask().size(), 2u);
    // The lookup returns a pointer that is null when there is no record, so it has to be checked
    // before nWinGame is read.
    ASSERT_NE(State().GetPlayerWarRecord(500, 1), nullptr);
    EXPECT_EQ(State().GetPlayerWarRecord(500, 1)->nWinGame, 7);
    EXPECT_EQ(State().PlayerGetHistoryBattleInfo().size(), 1u);
    ASSERT_EQ(State().GetQueryLadderTops().size(), 2u);
    EXPECT_EQ(State().GetQueryLadderTops()[0].m_strRoleName, "Me");
    ASSERT_EQ(State().QLOBGetQueryChannelList().size(), 2u);
    EXPECT_EQ(State().QLOBGetQueryChannelList()[0].ChanName(), "World");
    EXPECT_EQ(State().QLOBGetQueryChannelRole().size(), 2u);
}

// The room's owner talks to the room, sets the judge option, takes a robot in and kicks it out
// again, and changes its title: each has its answer, and the room comes back as it was.
TEST_F(LobbyFeatureFixture, TheScriptedLobbyAnswersTheRoomsOwner)
{
    qlob::test::SetScriptedLobby(Lobby());
    // The room has to be listed first, because entering needs the guid the listing puts into
    // m_roomMap.
    State().EnumRooms(1, 10, 1);
    State().PumpResults();
    ASSERT_EQ(State().m_roomMap.size(), 1u);
    State().EnterRoom(State().m_roomMap.begin()->second.m_info.guid, nullptr);
    State().PumpResults();
    // The test stops here if entering failed, since AddRobot below dereferences the current room.
    ASSERT_TRUE(State().m_currentRoom);
    // Drops the events of listing and entering, so the search at the end sees only the owner's
    // actions.
    Calls();

    State().SendRoomTalk("glhf");
    State().SetJudgeOption(true);
    State().AddRobot(*State().m_currentRoom, 1);
    // The robot has to be in the room before it can be kicked, so the requests are pumped in two
    // groups. User 20001 is the robot the script sends in.
    State().PumpResults();
    EXPECT_NE(State().FindRoomUser(20001), nullptr) << "the robot came in";
    State().KickRoomUser(20001);
    State().ChangeTitle(2);
    State().PumpResults();
    EXPECT_EQ(State().FindRoomUser(20001), nullptr) << "and went out again";
    // Calls empties its record, so the text is kept once and searched three times. Only the
    // presence of the three events is checked, not their order or what else arrived.
    const std::string calls = Calls();
    for (const char* event : {"20025:Me:glhf", "20022:1", "20047:0:2"})
        EXPECT_NE(calls.find(event), std::string::npos) << event << "\n" << calls;
}
