// The battle network script globals and the world class's ping probes from real Lua, without a
// battle server (the loopback tests cover what reaches one).
#include <cstdint>
#include <string>
#include <vector>

#include "DispatchFixture.h"
#include "Ludrack/map/ReplayMgr.h"
#include "Ludrack/world/GameObj.h"
#include "support/LoopbackSockets.h"
#include "windows.h"

namespace {

// The fixture gives each test a Lua handler for test message 9999. What the handler records
// through rec is read back with Calls(), so a test can see which fields came back from
// SendProtoBufMsg.
class ScriptFuncNetwork : public DispatchFixture {
protected:
    void SetUp() override
    {
        DispatchFixture::SetUp();
        // The handler writes element counts (nNum) next to the elements, so an absent field shows
        // as nil or 0. The "or {}" keeps it from raising an error when wqx has no first element.
        ASSERT_TRUE(Run("function onTest(m)\n"
                        "  rec('test', m.accountid.nNum, m.accountid[1], m.accountid[2], m.INFO[1], m.phone.nNum,\n"
                        "      (m.wqx[1] or {}).pelbo, rawequal(m, msg))\n"
                        "end\n"
                        "RegisterSystemEvent(5003, 9999, 'onTest')\n"))
            << m_strError;
    }
    void TearDown() override
    {
        // The ping test installs a clock that captures its local variables by reference. Those are
        // gone once the test body ends, so the clock has to be removed before anything else reads
        // it.
        Win32ClearTestClock();
        DispatchFixture::TearDown();
    }
};

TEST_F(ScriptFuncNetwork, TestMessageComesBackToTheScriptsInsideTheCall)
{
    // Eval answers with the number of returned values and then the values, so "n=1:true" is one
    // result, true. 4294967295 is the largest 32-bit unsigned value and must not turn negative on
    // the way.
    EXPECT_EQ(Eval("SendProtoBufMsg({accountid = {7, 4294967295}, INFO = {'hi'}, wqx = {{pelbo = 'p'}}}, 9999)"),
              "n=1:true");
    EXPECT_EQ(Calls(), "test:2:7:4294967295:hi:0:p:true");
    // More arguments: the last two count.
    EXPECT_EQ(Eval("SendProtoBufMsg('ignored', {accountid = {1}}, 9999 + 65536)"), "n=1:true");
    // 9999 + 65536 is 75535, whose low 16 bits are 9999 again, so the same handler answers. The
    // records pile up over the test, and the second shows one account id and nil for the fields
    // left out.
    EXPECT_EQ(Calls(), "test:2:7:4294967295:hi:0:p:true test:1:1:nil:nil:0:nil:true");
}

TEST_F(ScriptFuncNetwork, SendProtoBufMsgAnswersForEachShapeAndFailure)
{
    struct Case {
        const char* call;
        const char* result;
    };
    // True does not mean that something was sent: wrong argument types and a missing connection
    // also give true. False is for an unknown type or a message that does not fit. The 1018
    // characters need 3 bytes of field prefix and 4 of frame header, 1025 in all, one above the
    // 1024-byte limit.
    const Case cases[] = {
        {"SendProtoBufMsg('text', 1010)", "n=1:true"},  // not a table: nothing built
        {"SendProtoBufMsg({}, 'text')", "n=1:true"},
        {"SendProtoBufMsg(1010)", "n=1:true"},
        {"SendProtoBufMsg()", "n=1:true"},
        {"SendProtoBufMsg({idUser = 1}, 1010)", "n=1:true"},  // no connection: nothing sent, still true
        {"SendProtoBufMsg({}, 12345)", "n=1:false"},
        {"SendProtoBufMsg({INFO = {string.rep('x', 1018)}}, 9999)", "n=1:false"},  // 1025-byte frame
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
    EXPECT_EQ(Calls(), "");  // the oversized test message never came back

    // A plain number where a nested list is expected raises a Lua error, unlike the failures above
    // that return false.
    EXPECT_FALSE(Run("SendProtoBufMsg({wqx = 5}, 9999)"));
    EXPECT_NE(m_strError.find("invalid 'node' in function 'SetMessageContext'"), std::string::npos) << m_strError;

    // This has to come after the cases above, since without the world even type 1010, which gave
    // true before, gives false.
    CGameObj::Destroy();  // no world, no parser
    EXPECT_EQ(Eval("SendProtoBufMsg({}, 1010)"), "n=1:false");
    const std::string log = LogText();
    EXPECT_NE(log.find("uType:12345 no this type"), std::string::npos) << log;
    EXPECT_NE(log.find("pMsgParse is NULL"), std::string::npos) << log;
}

TEST_F(ScriptFuncNetwork, SetMsgProcessReadsTheScriptsTruth)
{
    struct Case {
        const char* call;
        bool dispatch;
    };
    // Each true case follows a false one, so the flag has to change for the check to pass. In Lua
    // 0 and '' are true, and a call without an argument also switches dispatch on.
    const Case cases[] = {
        {"SetMsgProcess(false)", false}, {"SetMsgProcess(0)", true},    {"SetMsgProcess(false)", false},
        {"SetMsgProcess()", true},       {"SetMsgProcess(false)", false}, {"SetMsgProcess('')", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run(c.call)) << m_strError;
        EXPECT_EQ(GetNetworkManager()->m_bDispatch, c.dispatch) << c.call;
    }
}

TEST_F(ScriptFuncNetwork, SendTickStampsTheTimeAndDestroySocketLeavesAFreshManager)
{
    Win32SetTestClock([] { return DWORD{4242}; });
    // Replay mode is set to show that the send time is stamped even then.
    GetReplayMgr()->m_nGameMode = 2;  // a replay plays
    EXPECT_EQ(Eval("SendTick()"), "n=0");
    EXPECT_EQ(CGameObj::Instance()->m_uTickSendTime, 4242u);

    // The flag is cleared first, so finding it true afterwards shows that the manager was replaced
    // and not just kept. The second DestroySocket call runs on the state the first one left.
    GetNetworkManager()->m_bDispatch = false;
    ASSERT_TRUE(Run("DestroySocket() DestroySocket()")) << m_strError;
    EXPECT_TRUE(GetNetworkManager()->m_bDispatch);
    // Lua cuts the first call to one value and lets the last one add all of its own, so a count of
    // 1 means ShowDelayMsgInfo returned nothing.
    EXPECT_EQ(Eval("IsNetAlive(), ShowDelayMsgInfo()"), "n=1:true");
}

TEST_F(ScriptFuncNetwork, GameServerPingAveragesSuccessfulConnects)
{
    gctest::LoopbackSocket listener(SOCK_STREAM);
    const std::string port = std::to_string(listener.Port());
    // Each connect reads the clock twice; the steps make the connects take 10, 11 and 13 ms.
    const std::vector<DWORD> readings = {100, 110, 200, 211, 300, 313};
    size_t next = 0;
    // Once the list is used up the last reading repeats, so further reads measure 0 ms and do not
    // run past the end of the vector.
    Win32SetTestClock([&] { return readings[next < readings.size() ? next++ : readings.size() - 1]; });
    // The three connects take 10 + 11 + 13 = 34 ms, and 34 / 3 is cut to 11.
    EXPECT_EQ(Eval("world:GameServerPing('127.0.0.1', " + port + ", 3)"), "n=1:11");

    EXPECT_EQ(Eval("world:GameServerPing('', 0, 3)"), "n=0");
    EXPECT_EQ(Eval("world:GameServerPing('127.0.0.1', " + port + ", 0)"), "n=0");
    // With the listener gone no connect succeeds, so there is nothing to average and the call
    // returns no value, not 0.
    listener.Close();
    EXPECT_EQ(Eval("world:GameServerPing('127.0.0.1', " + port + ", 2)"), "n=0");
}

TEST_F(ScriptFuncNetwork, GetGamePingAddsTheNavigationDelay)
{
    EXPECT_EQ(Eval("world:GetGamePing()"), "n=1:0");
    RecordingRtsMap navigation;
    navigation.m_uDelay = 150;
    CGameObj::Instance()->m_pRtsMap = &navigation;
    // The ping was 0 without a navigation object, so the whole 150 comes from its delay.
    EXPECT_EQ(Eval("world:GetGamePing()"), "n=1:150");
}

}  // namespace
