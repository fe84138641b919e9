// One move order end to end, with the battle link's receive thread: the script's order goes out
// as 10018, the test battle server answers with navigation frames and lock-step game frames, and
// the module's frame tick turns them into a unit that runs, glides on the ground and stops, a
// battle clock, and game messages announced to the scripts when their frame comes.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "LockstepFixture.h"
#include "Ludrack/map/GameData.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/MainTick.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "MsgGeneration.pb.h"
#include "kqv_frames.h"
#include "network/BattleHandshake.h"
#include "network/NetworkManager.h"
#include "peers/TestBattleServer.h"
#include "support/WaitUntil.h"
#include "windows.h"

namespace lockstep {
namespace {

using battlepeer::TestBattleServer;

constexpr uint32_t kUser = 0x01020304;
constexpr uint32_t kLogin = 0x13579BDF;
constexpr uint64_t kHero = 7;

using gctest::WaitUntil;

class MoveOrderRoadThreadTest : public LockstepTest {
protected:
    void SetUp() override
    {
        LockstepTest::SetUp();
        // Loose files: the game data is ready at once; the start-up work is not part of this road.
        m_bSavedLoose = g_bLooseFiles;
        m_bSavedDeferred = g_bDeferredInitPending;
        g_bLooseFiles = true;
        g_bDeferredInitPending = false;
        GetGameData()->initGameData();
        ASSERT_TRUE(GetGameData()->IsDataReady());
    }
    void TearDown() override
    {
        DestroyGameData();
        g_bLooseFiles = m_bSavedLoose;
        g_bDeferredInitPending = m_bSavedDeferred;
        ResetFrameState();
        LockstepTest::TearDown();
    }

    // One host frame, 50 ms after the last.
    void HostFrame()
    {
        Advance(kqv::kFrameMs);
        EngineTick();
    }

    TestBattleServer server{kLogin};
    bool m_bSavedLoose = false;
    bool m_bSavedDeferred = false;
};

TEST_F(MoveOrderRoadThreadTest, AMoveOrderRunsTheUnitToItsPointInLockStep)
{
    gctest::SetLevelGround(0.25f);
    WriteMask("data/maps/kmrv/navgrid.mask", 16, 16);
    CGameObj::Instance()->RtsMapInit();
    ASSERT_NE(CGameObj::Instance()->m_pRtsMap, nullptr);

    // The hero's role runs its animation once per 120 speed points: (240 + 60) / 120 = 2.5.
    WriteFile("data/game/ini/RoleInfo.ini", "[31]\nMoveFrameLength=120\n");
    ASSERT_TRUE(GetRoleInfoMgr()->Load());
    ref_ptr<RecordingPlayer> hero = AddUnit(kHero, 2.0f, 4.0f, 0.25f);
    hero->SetInfo(1043, 31);
    hero->SetInfo(1046, 240);
    hero->SetInfo(1064, 60);
    hero->SetScale(0.01f, 0.01f, 0.01f);
    ASSERT_TRUE(Run("function onMsg(m) rec('msg', m.FrameNum or '-', m.PlayerID or m.u64PlayerID) end\n"
                    "function onFrame(ms) rec('clock', ms) end\n"
                    "RegisterSystemEvent(5003, 'onMsg')\n"
                    "RegisterSystemEvent(10051, 'onFrame')\n"))
        << m_strError;

    ASSERT_EQ(ConnectBattleServer(*GetNetworkManager(), "127.0.0.1", server.Port(), kUser, kLogin),
              BATTLE_CONNECTED);
    ASSERT_TRUE(server.Accept());
    const auto record = server.NextFrame();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->id, battlepeer::kConnectId);

    // The click's order.
    ASSERT_TRUE(Run("SeekToPointToLudrack(10, 4, 0, 7)")) << m_strError;
    const auto order = server.NextFrame();
    ASSERT_TRUE(order);
    ASSERT_EQ(order->id, 10018);
    MsgPlayerMoveRequest request;
    ASSERT_TRUE(request.ParseFromArray(order->Payload().data(), static_cast<int>(order->Payload().size())));
    EXPECT_EQ(request.iduser(), kHero);
    EXPECT_EQ(request.dx(), 10.0f);
    EXPECT_EQ(request.dy(), 4.0f);

    // The server's answer: the walk at one unit a frame, a damage message for frame 3, a message
    // without a frame number behind it, and a clock question.
    MsgDamage damage;
    damage.set_framenum(3);
    damage.set_playerid(static_cast<uint32_t>(kHero));
    damage.set_skill(1);
    damage.set_effect(1);
    MsgPlayerAction action;
    action.set_u64playerid(kHero);
    action.set_uaction(2);
    ASSERT_TRUE(server.SendNavigationFrame(kqv::FrameAnnounce{1}));
    ASSERT_TRUE(server.SendNavigationFrame(kqv::UnitMove{kHero, 2, 4, 10, 4, 20, 1}));
    ASSERT_TRUE(server.SendGameFrame(10008, damage));
    ASSERT_TRUE(server.SendGameFrame(10005, action));
    ASSERT_TRUE(server.SendNavigationFrame(kqv::ClockAsk{99}));
    EXPECT_FALSE(server.SendGameFrame(1010, action));   // not a lock-step id
    EXPECT_FALSE(server.SendGameFrame(10031, action));  // a navigation id
    for (uint32_t frame = 2; frame <= 12; ++frame) ASSERT_TRUE(server.SendNavigationFrame(kqv::FrameAnnounce{frame}));
    ASSERT_TRUE(WaitUntil([] { return GetNetworkManager()->QueuedFrames() >= 16; }));

    std::vector<float> xs;
    for (int frame = 0; frame < 12; ++frame) {
        HostFrame();
        xs.push_back(hero->GetPos().x);
        EXPECT_FLOAT_EQ(hero->GetPos().y, 4.0f);
        // Kept on the ground all the way; the snap meets it by a long vertical physics ray.
        EXPECT_NEAR(hero->GetPos().z, 0.25f, 1e-4f);
        if (frame == 1) {
            EXPECT_EQ(CGameObj::Instance()->m_dequeRawFrames.size(), 2u);  // frame 3 not yet come
            EXPECT_FLOAT_EQ(hero->GetPos().x, 2.25f);  // reported at 3: a quarter of the way there
        }
    }
    EXPECT_EQ(GetNetworkManager()->QueuedFrames(), 0u);
    EXPECT_TRUE(CGameObj::Instance()->m_dequeRawFrames.empty());

    // Parked until frame 3, then in arrival order, before the frame's clock is announced.
    EXPECT_EQ(Calls(), "clock:50 clock:100 msg:3:7 msg:-:7 clock:150 clock:200 clock:250 clock:300 clock:350 "
                       "clock:400 clock:450 clock:500 clock:550 clock:600");
    EXPECT_EQ(CGameObj::Instance()->m_uBattleClock, 600u);

    // It glided toward each reported point without passing it, then stood where the walk ended.
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
    EXPECT_FLOAT_EQ(xs.back(), 10.0f);
    EXPECT_FALSE(CGameObj::Instance()->m_mapMoveTarget.at(kHero).m_bActive);
    // Turned along +x: a quarter turn from the models' facing, cut to whole degrees.
    EXPECT_EQ(hero->GetFaceTo(), 89);

    // Ran once at the speed of its move-speed attributes, then idled.
    ASSERT_EQ(hero->m_vGiven.size(), 2u);
    EXPECT_EQ(hero->m_vGiven[0][0].m_nActionId, 105);
    EXPECT_EQ(hero->m_vGiven[0][0].m_nLoops, 0);
    EXPECT_FLOAT_EQ(hero->m_vGiven[0][0].m_fSpeed, 2.5f);
    EXPECT_EQ(hero->m_vGiven[1][0].m_nActionId, 100);

    // The navigation library's answer went back over the link.
    const auto reply = server.NextFrame();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->id, kqv::kIdClock);
    kqv::Frame parsed;
    ASSERT_EQ(kqv::ParseFrame(reply->bytes.data(), reply->bytes.size(), parsed), kqv::FrameError::None);
    EXPECT_EQ(std::get<kqv::ClockReply>(parsed).token, 99u);
    EXPECT_EQ(std::get<kqv::ClockReply>(parsed).frame, 1u);
}

TEST_F(MoveOrderRoadThreadTest, BadNavigationFramesAreRefusedAndTheRoadGoesOn)
{
    WriteMask("data/maps/kmrv/navgrid.mask", 8, 8);
    CGameObj::Instance()->RtsMapInit();
    ref_ptr<RecordingPlayer> hero = AddUnit(kHero, 1.0f, 1.0f);
    ASSERT_EQ(ConnectBattleServer(*GetNetworkManager(), "127.0.0.1", server.Port(), kUser, kLogin),
              BATTLE_CONNECTED);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(server.NextFrame());

    // A move with a payload cut short, one off the mask, a reserved id, then a good walk.
    std::vector<uint8_t> shortMove = kqv::PackFrame(kqv::UnitMove{kHero, 1, 1, 3, 1, 20, 1});
    shortMove.resize(20);
    ASSERT_TRUE(server.SendFrame(kqv::kIdMove, std::span<const uint8_t>(shortMove).subspan(4)));
    ASSERT_TRUE(server.SendNavigationFrame(kqv::UnitMove{kHero, -50, -50, 3, 1, 20, 1}));
    ASSERT_TRUE(server.SendFrame(10040, std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(server.SendNavigationFrame(kqv::FrameAnnounce{1}));
    ASSERT_TRUE(server.SendNavigationFrame(kqv::UnitMove{kHero, 1, 1, 3, 1, 20, 1}));
    for (uint32_t frame = 2; frame <= 5; ++frame) ASSERT_TRUE(server.SendNavigationFrame(kqv::FrameAnnounce{frame}));
    ASSERT_TRUE(WaitUntil([] { return GetNetworkManager()->QueuedFrames() >= 9; }));

    for (int frame = 0; frame < 6; ++frame) HostFrame();
    EXPECT_EQ(CGameObj::Instance()->m_uBattleClock, 250u);
    EXPECT_FLOAT_EQ(hero->GetPos().x, 3.0f);
    EXPECT_TRUE(GetNetworkManager()->IsAlive());
}

}  // namespace
}  // namespace lockstep
