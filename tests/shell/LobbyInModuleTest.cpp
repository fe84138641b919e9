// The sample's road in the running module up to the lobby's features: its scripts log in at a
// test account server through the world object's login methods, the lobby library's scripted
// lobby answers, the friend list reaches the scripts as 20027 events, and the ranking and the
// task list the sample asked for read back through their getters.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <lua.hpp>

#include "ModuleHost.h"
#include "peers/AccountPeer.h"
#include "qlob_test.h"
#include "support/LoopbackSockets.h"

namespace {

int s_friendEvents = 0;
void CountFriend(int, int, int, const NativeEventArg*) { ++s_friendEvents; }

// The value of a Lua expression in the module's state, by tostring.
std::string Evaluated(const ModuleHost& host, const std::string& expression)
{
    lua_State* L = host.Lua();
    if (!L || luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0) return "error";
    const std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
}

}  // namespace

TEST(LobbyInModule, TheSampleLogsInListsItsFriendsAndReadsARankingAndItsTasks)
{
    using accountpeer::Step;
    Step reply{Step::Reply, 1001, 5005, 4100, 77};
    reply.text = "127.0.0.1";
    accountpeer::AccountPeer account({{Step{Step::Code, 0x2468ACE1u}, Step{Step::ExpectLogin}, reply}});

    ModuleHost host;
    const std::string sample = std::string(GC_SOURCE_DIR) + "/data/sample/";
    std::filesystem::copy(sample, host.Folder(), std::filesystem::copy_options::recursive);
    host.WriteFile("data/game/ini/server.ini",
                   "[Sample]\r\nAddress=127.0.0.1\r\nLocalPort=" + std::to_string(account.Port()) + "\r\n");
    // No battle server listens: the lobby tour does not need one.
    host.WriteFile("QlobData/Config/Client.xml", "<QlobClient>\n  <Role id=\"10001\" name=\"SampleHero\"/>\n"
                                                 "  <BattleServer address=\"127.0.0.1\" port=\"" +
                                                     std::to_string(gctest::RefusingPort()) + "\"/>\n</QlobClient>\n");
    s_friendEvents = 0;
    ASSERT_NE(host.Init(true), nullptr);
    host.RegisterNativeHandler(20027, CountFriend);

    // Without a battle server the road stops at the battle's start, after the lobby's features.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Evaluated(host, "RoadLines['lobby features'] ~= nil") != "true" &&
           std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(host.Tick(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::string features = Evaluated(host, "RoadLines['lobby features']");
    for (const char* part : {"storage 2,", "heroes 2,", "spirits 3,", "tasks 2,", "ranking 2,", "war records 2,",
                             "history 1,", "channels 2,", "friends 1,", "talk 1,", "answer from Friend"})
        EXPECT_NE(features.find(part), std::string::npos) << part << "\n" << features;
    ASSERT_EQ(account.Logins().size(), 1u);
    EXPECT_EQ(account.Logins()[0].account, "sample");
    EXPECT_EQ(account.Logins()[0].server, "Sample");

    // One 20027 per friend the lobby reports (the two of the list, then those the sample's own
    // friend requests bring), as many as the scripts counted.
    EXPECT_NE(features.find("friends listed " + std::to_string(s_friendEvents) + ","), std::string::npos) << features;
    EXPECT_EQ(Evaluated(host, "#GetQueryLadderTops()"), "2");
    EXPECT_EQ(Evaluated(host, "GetQueryLadderTops()[1].roleName .. ' ' .. GetQueryLadderTops()[1].score"),
              "SampleHero 1500");
    EXPECT_EQ(Evaluated(host, "#GetOnQueryRoleTask()"), "2");
    EXPECT_EQ(Evaluated(host, "GetOnQueryRoleTask()[1].task .. ' ' .. GetOnQueryRoleTask()[1].taskValue"), "301 3");
    ASSERT_TRUE(host.Shutdown());
    // The lobby library layer keeps its scripted lobby across starts, as a library loaded once
    // would; the later tests of this process start without one.
    qlob::test::Reset();
}
