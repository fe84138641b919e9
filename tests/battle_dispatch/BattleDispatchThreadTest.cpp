// The battle link end to end over loopback with the test battle server and the receive thread:
// what the script globals put on the wire, and what the server's frames do once drained.
#include <cstdint>
#include <string>
#include <vector>

#include "DispatchFixture.h"
#include "Ludrack/map/ReplayMgr.h"
#include "Ludrack/world/GameObj.h"
#include "MsgGeneration.pb.h"
#include "network/BattleHandshake.h"
#include "peers/TestBattleServer.h"
#include "support/WaitUntil.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "windows.h"

namespace {

using battlepeer::PeerFrame;
using battlepeer::TestBattleServer;

// The server member is built with kLogin as well, which is what lets it verify the check value the
// client sends in its connect record.
constexpr uint32_t kUser = 0x0BADCAFE;
constexpr uint32_t kLogin = 0x2468ACE0;

using gctest::WaitUntil;

// A walk action that differs only by user, so a test can tell messages apart by idUser. Scripts
// see actionWalk as the number 13.
MsgAction Action(uint32_t user)
{
    MsgAction action;
    action.set_iduser(user);
    action.set_idspirit(2);
    action.set_action(MsgAction::actionWalk);
    return action;
}

// Adds a loopback server to the script fixture. A test registers its handlers, calls Open, and
// then either reads what the client sent or sends frames and drains them. The server is a member,
// so it outlives TearDown, which destroys the client's manager first.
class BattleDispatchThread : public DispatchFixture {
protected:
    // Connects the global manager and consumes the connect record, so that the next NextFrame in a
    // test returns the first frame that test caused. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void Open()
    {
        ASSERT_EQ(ConnectBattleServer(*GetNetworkManager(), "127.0.0.1", server.Port(), kUser, kLogin),
                  BATTLE_CONNECTED);
        ASSERT_TRUE(server.Accept());
        const auto record = server.NextFrame();
        ASSERT_TRUE(record);
        ASSERT_EQ(record->id, battlepeer::kConnectId);
        ASSERT_TRUE(server.ConnectRecord());
        EXPECT_EQ(server.ConnectRecord()->userId, kUser);
        EXPECT_EQ(server.ConnectRecord()->version, "107");
        EXPECT_TRUE(server.CheckValueMatches());
    }

    // Waits until the receive thread has queued count frames, then drains once as the main
    // tick does.
    void DrainWhenQueued(size_t count)
    {
        // The receive thread fills the queue at its own pace, so the count is polled. Nothing is
        // drained while waiting, which means count must include frames that routing will later
        // drop.
        ASSERT_TRUE(WaitUntil([&] { return GetNetworkManager()->QueuedFrames() >= count; }));
        NetworkManager* network = GetNetworkManager();
        if (network->m_bDispatch) network->DispatchFrames(DispatchToWorld);
    }

    TestBattleServer server{kLogin};
};

TEST_F(BattleDispatchThread, ScriptSendsArriveInOrderThroughTheScrambledLink)
{
    Open();
    // The unit id 4294967297 is 2^32 + 1, so its low 32 bits, the part the request carries, are 1.
    ASSERT_TRUE(Run("SeekToPointToLudrack(1.5, -2, 3, 4294967297)")) << m_strError;
    GetReplayMgr()->m_nGameMode = 2;
    ASSERT_TRUE(Run("SendTick()")) << m_strError;                                      // replay: nothing
    ASSERT_TRUE(Run("SendProtoBufMsg({accountid = {1}}, 9999)")) << m_strError;        // local only
    ASSERT_TRUE(Run("SeekToPointToLudrack(1, 2, 3)")) << m_strError;                    // refused
    GetReplayMgr()->m_nGameMode = 1;
    ASSERT_TRUE(Run("SendTick()")) << m_strError;
    EXPECT_EQ(Eval("SendProtoBufMsg({idUser = 9, idSpirit = 2, Action = 13}, 1010)"), "n=1:true");
    // The hero's own id is wider than its registry key; the ping carries its low 32 bits.
    ref_ptr<CPlayer> hero(new CPlayer());
    hero->SetID(0x500000042ull);
    CPlayerMgr::GetInstance()->AddPlayer(0x42, hero.get());
    SetLocalHeroId(0x42);
    ASSERT_TRUE(Run("ping = world:GetGamePing()")) << m_strError;

    // Frames are read back in the order of the script calls: move, tick, action, ping. The replay
    // tick, the local 9999 message and the refused seek were issued between the move and the tick,
    // so if one of them had reached the wire it would turn up in place of the tick.
    const auto move = server.NextFrame();
    ASSERT_TRUE(move);
    ASSERT_EQ(move->id, 10018);
    MsgPlayerMoveRequest request;
    ASSERT_TRUE(request.ParseFromArray(move->Payload().data(), static_cast<int>(move->Payload().size())));
    EXPECT_EQ(request.iduser(), 1u);  // low 32 bits of the unit id
    EXPECT_EQ(request.dx(), 1.5f);
    EXPECT_EQ(request.dy(), -2.0f);
    EXPECT_EQ(request.dz(), 3.0f);
    EXPECT_FALSE(request.has_clear());

    const auto tick = server.NextFrame();
    ASSERT_TRUE(tick);
    EXPECT_TRUE(battlepeer::IsTick(tick->bytes));

    const auto action = server.NextFrame();
    ASSERT_TRUE(action);
    ASSERT_EQ(action->id, 1010);
    MsgAction sent;
    ASSERT_TRUE(sent.ParseFromArray(action->Payload().data(), static_cast<int>(action->Payload().size())));
    EXPECT_EQ(sent.iduser(), 9u);
    EXPECT_EQ(sent.action(), MsgAction::actionWalk);

    const auto ping = server.NextFrame();
    ASSERT_TRUE(ping);
    ASSERT_EQ(ping->id, kMsgIdPing);
    MsgPing request2;
    ASSERT_TRUE(request2.ParseFromArray(ping->Payload().data(), static_cast<int>(ping->Payload().size())));
    EXPECT_EQ(request2.iduser(), 0x42u);
    // Confirms that nothing follows the ping.
    EXPECT_FALSE(server.NextFrame(200));
}

TEST_F(BattleDispatchThread, ServerFramesReachScriptsWorldQueueAndNavigationMap)
{
    RecordingRtsMap navigation;
    // With a map attached, the world passes navigation frames to it and parks frames such as 10008
    // instead of decoding them at once.
    CGameObj::Instance()->m_pRtsMap = &navigation;
    // onMsg also records whether its argument is the very object in the global msg. onAny is
    // registered without an id, so it runs for each decoded message, and the expected records show
    // it running before the handler for the id although it was registered last.
    ASSERT_TRUE(Run("function onMsg(m) rec(m.idUser, m.Action, rawequal(m, msg)) end\n"
                    "function onDamage(m) rec('damage', m.FrameNum, m.PlayerID, m.targetinfo.nNum) end\n"
                    "RegisterSystemEvent(5003, 1010, 'onMsg')\n"
                    "RegisterSystemEvent(5003, 10008, 'onDamage')\n"
                    "function onAny(m) rec('any') end\n"
                    "RegisterSystemEvent(5003, 'onAny')\n"))
        << m_strError;
    Open();

    MsgDamage damage;
    damage.set_framenum(0);
    damage.set_playerid(31);
    damage.set_skill(1);
    damage.set_effect(2);
    const std::vector<uint8_t> announce = {1, 0, 0, 0};
    // The six frames take different routes: both 1010 messages are decoded during the drain, 1004
    // and 10022 are dropped, 10008 is parked and 10030 goes to the navigation map.
    ASSERT_TRUE(server.SendMessage(1010, Action(11)));
    ASSERT_TRUE(server.SendFrame(1004, std::vector<uint8_t>{8, 1}));
    ASSERT_TRUE(server.SendFrame(10022, std::vector<uint8_t>{0, 0, 0, 0}));
    ASSERT_TRUE(server.SendMessage(10008, damage));
    ASSERT_TRUE(server.SendFrame(10030, announce));
    ASSERT_TRUE(server.SendMessage(1010, Action(12)));
    DrainWhenQueued(6);

    // The parked damage message has reached no handler yet, not even onAny.
    EXPECT_EQ(Calls(), "any 11:13:true any 12:13:true");
    ASSERT_EQ(navigation.m_pushed.size(), 1u);
    EXPECT_EQ(navigation.m_pushed[0], RawFrame(10030, announce));
    EXPECT_EQ(Parked(), 1u);
    EXPECT_EQ(GetNetworkManager()->QueuedFrames(), 0u);

    // ExecuteMsg releases parked frames stamped no higher than 0, and the damage was stamped 0 for
    // that reason. The last 0 in its record is the target count, since no target was added.
    ASSERT_TRUE(Run("calls = {} ExecuteMsg()")) << m_strError;
    EXPECT_EQ(Calls(), "any damage:0:31:0");
    EXPECT_EQ(Parked(), 0u);
}

TEST_F(BattleDispatchThread, HandlerClearingDispatchLeavesTheRestForALaterDrain)
{
    // The handler switches dispatch off from inside the drain, while the frame for user 1 is being
    // handled.
    ASSERT_TRUE(Run("function onMsg(m) rec(m.idUser) if m.idUser == 1 then SetMsgProcess(false) end end\n"
                    "RegisterSystemEvent(5003, 1010, 'onMsg')\n"))
        << m_strError;
    Open();
    for (uint32_t user : {1u, 2u, 3u}) ASSERT_TRUE(server.SendMessage(1010, Action(user)));
    // Waiting for all three frames first makes the two left over an exact count, not a matter of
    // timing.
    DrainWhenQueued(3);
    EXPECT_EQ(Calls(), "1");
    EXPECT_EQ(GetNetworkManager()->QueuedFrames(), 2u);

    DrainWhenQueued(2);  // the main tick skips the drain while dispatch is off
    EXPECT_EQ(Calls(), "1");
    // Called without an argument, SetMsgProcess turns dispatch back on.
    ASSERT_TRUE(Run("SetMsgProcess()")) << m_strError;
    DrainWhenQueued(2);
    EXPECT_EQ(Calls(), "1 2 3");
    EXPECT_EQ(GetNetworkManager()->QueuedFrames(), 0u);
}

TEST_F(BattleDispatchThread, IsNetAliveUntilTheServerCloses)
{
    EXPECT_EQ(Eval("IsNetAlive()"), "n=1:true");  // never connected
    Open();
    EXPECT_EQ(Eval("IsNetAlive()"), "n=1:true");
    server.CloseClient();
    // The close is noticed on the receive thread, so the script's answer changes some time after
    // CloseClient and has to be polled.
    EXPECT_TRUE(WaitUntil([&] { return Eval("IsNetAlive()") == "n=1:false"; }));
    // The next manager is a fresh one, alive until it sees a link end.
    ASSERT_TRUE(Run("DestroySocket()")) << m_strError;
    EXPECT_EQ(Eval("IsNetAlive()"), "n=1:true");
}

}  // namespace
