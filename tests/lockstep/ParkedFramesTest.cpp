// The world's parked lock-step frames as the dispatcher hands them over: bounded, emptied with the
// navigation map, and not parked at all while there is no map to announce their frame.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "LockstepFixture.h"
#include "Ludrack/world/GameObj.h"
#include "MsgGeneration.pb.h"
#include "network/CMessageParse.h"
#include "network/NetworkManager.h"

namespace lockstep {
namespace {

class ParkedFramesTest : public LockstepTest {
protected:
    void SetUp() override
    {
        LockstepTest::SetUp();
        ASSERT_TRUE(Run("function onMsg(m) rec('msg', m.FrameNum) end\n"
                        "RegisterSystemEvent(5003, 'onMsg')\n"))
            << m_strError;
    }

    // A damage message stamped for the frame, through the dispatcher as the main tick drains it.
    void Receive(uint32_t frameNumber)
    {
        MsgDamage damage;
        damage.set_framenum(frameNumber);
        damage.set_playerid(1);
        damage.set_skill(1);
        damage.set_effect(1);
        const std::vector<uint8_t> bytes = ProtoFrame(10008, damage);
        NetFrame frame;
        frame.length = static_cast<uint16_t>(bytes.size());
        frame.id = 10008;
        frame.data = bytes.data();
        WorldMessageParse()->ReceiveMessage(&frame);
    }
    void MakeMap()
    {
        WriteMask("data/maps/kmrv/navgrid.mask", 4, 4);
        CGameObj::Instance()->RtsMapInit();
        ASSERT_NE(CGameObj::Instance()->m_pRtsMap, nullptr);
    }
    size_t Parked() const { return CGameObj::Instance()->m_dequeRawFrames.size(); }
};

TEST_F(ParkedFramesTest, WithoutANavigationMapFramesReachTheScriptsAtOnce)
{
    Receive(40);
    EXPECT_EQ(Calls(), "msg:40");
    EXPECT_EQ(Parked(), 0u);
}

TEST_F(ParkedFramesTest, AFrameOfOneBattleNeverComesOutInTheNext)
{
    MakeMap();
    Receive(40);
    EXPECT_EQ(Parked(), 1u);
    EXPECT_EQ(Calls(), "");

    CGameObj::Instance()->RtsMapDestroy();
    EXPECT_EQ(Parked(), 0u);
    MakeMap();
    CGameObj::Instance()->m_RtsMapCallBack.OnFrame(100);
    EXPECT_EQ(Calls(), "");
}

TEST_F(ParkedFramesTest, AFullQueueDropsNewFramesWithOneLineAtTheStartAndOneAtTheEndOfTheBurst)
{
    MakeMap();
    CGameObj::Instance()->m_nMaxParkedFrames = 2;
    for (uint32_t n = 5; n < 5 + 2 + 1000; ++n) Receive(n);
    EXPECT_EQ(Parked(), 2u);
    CGameObj::Instance()->m_RtsMapCallBack.OnFrame(10);
    EXPECT_EQ(Calls(), "msg:5 msg:6");
    Receive(20);  // room again: the burst ends
    EXPECT_EQ(Parked(), 1u);

    const std::string text = m_pLog->Text();
    size_t lines = 0;
    for (size_t at = text.find("parked"); at != std::string::npos; at = text.find("parked", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << text;
    EXPECT_NE(text.find("parked battle frames: at the bound of 2, new frames are dropped"), std::string::npos) << text;
    EXPECT_NE(text.find("parked battle frames: burst at the bound of 2 ended, 1000 dropped"), std::string::npos)
        << text;
}

}  // namespace
}  // namespace lockstep
