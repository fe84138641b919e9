// The world's navigation callback: what a reported move, stop, frame and notice do to the units,
// the battle clock, the parked battle frames and the scripts.
#include <cstdint>
#include <string>
#include <vector>

#include "LockstepFixture.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "MsgGeneration.pb.h"
#include "network/RawFrameRecord.h"
#include "units/PlayerMgr.h"

namespace lockstep {
namespace {

// In degrees the sum is 118.65, so the expected facing is the truncated value, not the rounded
// 119.
constexpr float kDirection = 0.5f;  // faces (0.5 + pi / 2) rad = 118 whole degrees
constexpr int kTurned = 118;

// Calls the world's callback directly, with no navigation map created, so a result comes from the
// callback alone. Scripts are observed through Calls(), which yields the recorded events as
// "event:argument:..." joined by spaces and starts afresh after it is read; a second check in a
// test therefore sees only what came since the first.
class NavigationCallbackTest : public LockstepTest {
protected:
    void SetUp() override
    {
        LockstepTest::SetUp();
        // An event missing from this list would go unrecorded, and a test expecting an empty
        // Calls() would pass even though it had fired. Add new event numbers here first.
        ASSERT_TRUE(Run("for _, e in ipairs({10007, 10008, 10009, 10010, 10013, 10021, 10023, 10024, 10025,\n"
                        "                      10051, 10052}) do\n"
                        "  _G['on' .. e] = function(...) rec(e, ...) end\n"
                        "  RegisterSystemEvent(e, 'on' .. e)\n"
                        "end\n"))
            << m_strError;
    }
    CRtsMapCallBack& Nav() { return CGameObj::Instance()->m_RtsMapCallBack; }

    // Puts a message straight into the parked queue, past the dispatcher, so a test controls the
    // arrival order exactly.
    void Park(uint16_t id, const google::protobuf::Message& message)
    {
        const std::vector<uint8_t> frame = ProtoFrame(id, message);
        CGameObj::Instance()->QueueFrameMessage(RawFrameRecord::FromFrame(frame.data(), static_cast<int>(frame.size())));
    }
};

struct MoveCase {
    const char* name;
    unsigned type;
    // The flag AddPlayerJump sets to 1 for the length of a jump.
    int jumping;     // 2143
    int hold;        // 2137
    int altRun;      // 2200
    int restart;     // 2201
    int current;     // action already playing
    // In the table this is set just for the scripted types 17 and 34, and those rows give no run
    // action: the scripts are told instead.
    bool event;      // 10010 fired
    bool turned;
    // Either 105 or, with 2200 set, 113. With 0 the test also demands that 2201 keeps its value.
    int played;      // run action given, 0 for none
};

TEST_F(NavigationCallbackTest, MoveSetsTheTargetTurnsAndRunsByTheUnitsState)
{
    // The target is set in each row; turning and running are decided separately. Jumping
    // suppresses both, a held action suppresses the run alone. A run is given when the wanted
    // action differs from the current one or a restart is asked: playing 105 with 2200 set wants
    // 113, so it is given, while 105 over 105 needs 2201.
    const MoveCase cases[] = {
        {"plain walk", 1, 0, 0, 0, 0, 100, false, true, 105},
        {"second run action", 1, 0, 0, 1, 0, 100, false, true, 113},
        {"already running", 1, 0, 0, 0, 0, 105, false, true, 0},
        {"running, restart asked", 1, 0, 0, 0, 1, 105, false, true, 105},
        {"other run playing", 1, 0, 0, 1, 0, 105, false, true, 113},
        {"scripted type while walking", 17, 0, 0, 0, 0, 105, true, true, 0},
        {"scripted type from idle", 34, 0, 0, 0, 0, 100, true, true, 0},
        {"jumping", 1, 1, 0, 0, 0, 100, false, false, 0},
        {"action held", 1, 0, 1, 0, 0, 100, false, true, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ref_ptr<RecordingPlayer> unit = AddUnit(7, 1, 1);
        unit->SetInfo(2143, c.jumping);
        unit->SetInfo(2137, c.hold);
        unit->SetInfo(2200, c.altRun);
        unit->SetInfo(2201, c.restart);
        unit->m_nAction = c.current;
        // Emptied so that the lookup below can only find an entry made by this call; without one,
        // at() throws and the test fails.
        CGameObj::Instance()->m_mapMoveTarget.clear();

        Nav().OnUnitMove(7, 3.0f, 4.0f, kDirection, c.type);

        const MoveTarget& target = CGameObj::Instance()->m_mapMoveTarget.at(7);
        EXPECT_TRUE(target.m_bActive);
        EXPECT_EQ(target.m_fX, 3.0f);
        EXPECT_EQ(target.m_fY, 4.0f);
        EXPECT_EQ(target.m_fZ, 0.0f);
        EXPECT_EQ(Calls(), c.event ? "10010:7:" + std::to_string(c.type) : "");
        EXPECT_EQ(unit->GetFaceTo(), c.turned ? kTurned : 0);
        if (c.played) {
            ASSERT_EQ(unit->m_vGiven.size(), 1u);
            ASSERT_EQ(unit->m_vGiven[0].size(), 1u);
            EXPECT_EQ(unit->m_vGiven[0][0].m_nActionId, c.played);
            EXPECT_EQ(unit->m_vGiven[0][0].m_nLoops, 0);
            EXPECT_EQ(unit->m_vGiven[0][0].m_fReserved, -1.0f);
            // Giving the run uses up the restart request. Left at 1, the next reported move would
            // start the action over again.
            EXPECT_EQ(unit->GetInfoInt(2201), 0);
        } else {
            EXPECT_TRUE(unit->m_vGiven.empty());
            EXPECT_EQ(unit->GetInfoInt(2201), c.restart);
        }
        // A unit is not glided while the callback runs; only the frame's motion step moves it.
        EXPECT_EQ(unit->GetPos().x, 1.0f);
        // Frees id 7 so that the next row starts with a new unit and an empty list of given
        // actions.
        CPlayerMgr::GetInstance()->DelPlayer(7);
    }
}

// The expected speed is (1046 + 1064) / frame length x unit scale / the model's z scale. For
// example (300 + 150) / 300 x 0.01 / 0.01 = 1.5, and a model twice as tall, at 0.02, plays 300 /
// 300 at half speed, 0.5.
TEST_F(NavigationCallbackTest, RunSpeedFollowsMoveSpeedRoleFrameLengthAndModelScale)
{
    struct SpeedCase {
        int speed, bonus;
        float scaleZ;
        float expected;
    };
    // Role type 0 has no table entry: its frame length is 300. The world's unit scale is 0.01.
    const SpeedCase cases[] = {
        {240, 60, 0.01f, 1.0f},
        {300, 150, 0.01f, 1.5f},
        {240, 60, 0.02f, 0.5f},
        {240, 60, 1.0f, 0.01f},
        {240, 60, 0.0f, 1.0f},  // a flat model would divide by zero: normal speed instead
        {INT32_MAX, INT32_MAX, 1.0f, 4294967294.0f / 300.0f * 0.01f},  // the sum does not wrap
    };
    uint64_t id = 1;
    for (const SpeedCase& c : cases) {
        // Widened before the addition, or the trace itself would overflow on the last row.
        SCOPED_TRACE(static_cast<int64_t>(c.speed) + c.bonus);
        ref_ptr<RecordingPlayer> unit = AddUnit(id, 0, 0);
        unit->SetInfo(1046, c.speed);
        unit->SetInfo(1064, c.bonus);
        unit->SetScale(1.0f, 1.0f, c.scaleZ);
        Nav().OnUnitMove(static_cast<int>(id), 1.0f, 1.0f, 0.0f, 1);
        ASSERT_EQ(unit->m_vGiven.size(), 1u);
        EXPECT_FLOAT_EQ(unit->m_vGiven[0][0].m_fSpeed, c.expected);
        ++id;
    }
}

// A section may lack the key, as role 5 does, or hold 0, as role 6 does. Both must end at 300,
// since a zero length would otherwise become the divisor of the run speed.
TEST_F(NavigationCallbackTest, ARoleSectionWithoutAFrameLengthRunsAtTheDefaultOfThreeHundred)
{
    WriteFile("data/game/ini/RoleInfo.ini", "[5]\nBloodBarHeight=120\n[6]\nMoveFrameLength=0\n");
    ASSERT_TRUE(GetRoleInfoMgr()->Load());
    // Units 1 and 2 share role 5, so a warning written per move would show up twice in the log.
    for (uint64_t id : {1u, 2u, 3u}) {
        ref_ptr<RecordingPlayer> unit = AddUnit(id, 0, 0);
        unit->SetInfo(1043, id == 3 ? 6 : 5);
        unit->SetInfo(1046, 600);
        unit->SetScale(1.0f, 1.0f, 0.01f);
        Nav().OnUnitMove(static_cast<int>(id), 1.0f, 1.0f, 0.0f, 1);
        ASSERT_EQ(unit->m_vGiven.size(), 1u);
        EXPECT_FLOAT_EQ(unit->m_vGiven[0][0].m_fSpeed, 2.0f);  // 600 / 300, not a fallback of 1
    }
    // One line per role when the table is read, none per move.
    const std::string log = m_pLog->Text();
    // First and last occurrence being the same place means there is no second line. Two failed
    // searches would compare equal as well, which is why the next check asks for the line's
    // presence.
    EXPECT_EQ(log.find("role 5 has no MoveFrameLength"), log.rfind("role 5 has no MoveFrameLength"));
    EXPECT_NE(log.find("role 5 has no MoveFrameLength"), std::string::npos);
    EXPECT_NE(log.find("role 6 has no MoveFrameLength"), std::string::npos);
}

TEST_F(NavigationCallbackTest, MovesOfUnknownUnitsAndWideIdsAreMatchedOnTheirLow32Bits)
{
    // Type 17 would announce 10010 for a known unit, so the empty Calls() shows that id 0 and the
    // unknown id 9 are dropped before the scripts are told.
    Nav().OnUnitMove(0, 1, 1, 0, 17);
    Nav().OnUnitMove(9, 1, 1, 0, 17);
    EXPECT_TRUE(CGameObj::Instance()->m_mapMoveTarget.empty());
    EXPECT_EQ(Calls(), "");

    // Ids above 2^31 - 1 come through the library's int negative.
    ref_ptr<RecordingPlayer> unit = AddUnit(0x80000001ull, 0, 0);
    // The cast gives -2147483647. Sign-extended to 64 bits it would match no unit; the callback
    // has to go back through the unsigned 32-bit value, and the script likewise sees 2147483649.
    Nav().OnUnitMove(static_cast<int>(0x80000001u), 2, 2, 0, 17);
    EXPECT_EQ(CGameObj::Instance()->m_mapMoveTarget.count(0x80000001ull), 1u);
    EXPECT_EQ(Calls(), "10010:2147483649:17");
}

struct StopCase {
    const char* name;
    unsigned type;
    int life;
    int current;
    // Blocks the idle action and, unless the unit is already idle, the event too.
    int hold;    // 2137
    bool idle;   // idle action given
    std::string event;
};

TEST_F(NavigationCallbackTest, StopPlacesOnTheGroundPlaysIdleAndAnnouncesByType)
{
    gctest::SetLevelGround(2.5f);
    // Whatever the row, the unit is placed, turned and its target switched off; only idle and
    // event vary. Idle is skipped for type 11, for actions 100 and 101, for life 0 and for a held
    // action. Compare the last two rows: held in action 105 the stop of type 15 stays silent, held
    // in action 100 it still announces 10007.
    const StopCase cases[] = {
        {"walk end", 1, 100, 105, 0, true, ""},
        {"place only", 11, 100, 105, 0, false, ""},
        {"type 15", 15, 100, 105, 0, true, "10007:5"},
        {"type 16", 16, 100, 105, 0, true, "10008:5"},
        {"type 17", 17, 100, 105, 0, true, "10009:5"},
        {"type 20", 20, 100, 105, 0, true, "10021:5"},
        {"type 34", 34, 100, 105, 0, true, "10023:5"},
        {"type 35", 35, 100, 105, 0, true, "10024:5"},
        {"type 36", 36, 100, 105, 0, true, "10025:5"},
        {"already idle", 15, 100, 100, 0, false, "10007:5"},
        {"in action 101", 15, 100, 101, 0, false, "10007:5"},
        {"dead", 15, 0, 105, 0, false, "10007:5"},
        {"action held", 15, 100, 105, 1, false, ""},
        {"action held while idle", 15, 100, 100, 1, false, "10007:5"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at height 9, so the 2.5 expected below can only come from the ground.
        ref_ptr<RecordingPlayer> unit = AddUnit(5, 0, 0, 9.0f);
        unit->SetInfo(2007, c.life);
        unit->SetInfo(2137, c.hold);
        unit->m_nAction = c.current;
        CGameObj::Instance()->SetMoveTarget(5, 1, 1, 0);

        Nav().OnUnitStop(5, 6.0f, 7.0f, kDirection, c.type);

        // The entry stays in the map and is merely switched off; removing it is left to
        // DelMoveTarget.
        EXPECT_FALSE(CGameObj::Instance()->m_mapMoveTarget.at(5).m_bActive);
        EXPECT_EQ(unit->GetPos().x, 6.0f);
        EXPECT_EQ(unit->GetPos().y, 7.0f);
        EXPECT_EQ(unit->GetPos().z, 2.5f);
        EXPECT_EQ(unit->GetFaceTo(), kTurned);
        if (c.idle) {
            ASSERT_EQ(unit->m_vGiven.size(), 1u);
            EXPECT_EQ(unit->m_vGiven[0][0].m_nActionId, 100);
            EXPECT_EQ(unit->m_vGiven[0][0].m_nLoops, 0);
            EXPECT_EQ(unit->m_vGiven[0][0].m_fSpeed, 1.0f);
        } else {
            EXPECT_TRUE(unit->m_vGiven.empty());
        }
        EXPECT_EQ(Calls(), c.event);
        CPlayerMgr::GetInstance()->DelPlayer(5);
    }
}

// Type 19 leaves position, target and action alone although the unit is running and the report
// names another point. The event carries both the raw direction, 0.5, and the resulting whole
// degrees, 118.
TEST_F(NavigationCallbackTest, TurnStopOnlyTurnsAndReportsTheFacing)
{
    ref_ptr<RecordingPlayer> unit = AddUnit(5, 1, 2, 3);
    unit->m_nAction = 105;
    CGameObj::Instance()->SetMoveTarget(5, 4, 4, 0);
    Nav().OnUnitStop(5, 9.0f, 9.0f, kDirection, 19);
    EXPECT_EQ(Calls(), "10013:5:0.5:118");
    EXPECT_EQ(unit->GetFaceTo(), kTurned);
    EXPECT_EQ(unit->GetPos().x, 1.0f);
    EXPECT_EQ(unit->GetPos().z, 3.0f);
    EXPECT_TRUE(CGameObj::Instance()->m_mapMoveTarget.at(5).m_bActive);
    EXPECT_TRUE(unit->m_vGiven.empty());
}

TEST_F(NavigationCallbackTest, StopsOfUnknownOrUnstoppableUnitsDoNothing)
{
    ref_ptr<RecordingPlayer> unit = AddUnit(5, 1, 2, 3);
    // With 2088 set the whole stop is ignored, turning included.
    unit->SetInfo(2088, 1);
    unit->m_nAction = 105;
    Nav().OnUnitStop(5, 9.0f, 9.0f, kDirection, 15);
    Nav().OnUnitStop(0, 9.0f, 9.0f, kDirection, 15);
    Nav().OnUnitStop(6, 9.0f, 9.0f, kDirection, 15);
    // Read once after the three calls, as the records pile up until they are read.
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(unit->GetPos().x, 1.0f);
    EXPECT_EQ(unit->GetFaceTo(), 0);
    EXPECT_TRUE(unit->m_vGiven.empty());
}

// The unit stood at height 3, so the 0 shows that its old height is not carried over when there is
// no ground to ask.
TEST_F(NavigationCallbackTest, WithoutTerrainAStopKeepsTheReportedPointAtHeightZero)
{
    SetCurrentTerrain(nullptr);
    ref_ptr<RecordingPlayer> unit = AddUnit(5, 1, 2, 3);
    Nav().OnUnitStop(5, 6.0f, 7.0f, 0.0f, 11);
    EXPECT_EQ(unit->GetPos().x, 6.0f);
    EXPECT_EQ(unit->GetPos().z, 0.0f);
}

// A frame stands for 50 ms: 1200 x 50 = 60000. The clock is computed from the reported number and
// not added up, so frame 0 sets it back to 0.
TEST_F(NavigationCallbackTest, FrameSetsTheBattleClockAndAnnouncesIt)
{
    Nav().OnFrame(1200);
    EXPECT_EQ(CGameObj::Instance()->m_uBattleClock, 60000u);
    EXPECT_EQ(Calls(), "10051:60000");
    Nav().OnFrame(0);
    EXPECT_EQ(CGameObj::Instance()->m_uBattleClock, 0u);
    EXPECT_EQ(Calls(), "10051:0");
}

TEST_F(NavigationCallbackTest, FramesReleaseParkedMessagesInArrivalOrderWhenTheirFrameComes)
{
    // Both message kinds parked here arrive under event 5003 but name their player differently,
    // and the action message has no frame number, recorded as '-'.
    ASSERT_TRUE(Run("function onMsg(m) rec('msg', m.FrameNum or '-', m.PlayerID or m.u64PlayerID) end\n"
                    "RegisterSystemEvent(5003, 'onMsg')\n"))
        << m_strError;
    // 7 arrives before 6 on purpose. At frame 6 the queue lets 5 go and halts at 7, so 6 waits
    // behind it although it is due; frame 7 then releases 7 and 6 in that order. Sorting by frame
    // number would break this arrival order.
    for (uint32_t frame : {5u, 7u, 6u}) {
        MsgDamage damage;
        damage.set_framenum(frame);
        damage.set_playerid(frame * 10);
        damage.set_skill(1);
        damage.set_effect(1);
        Park(10008, damage);
    }
    Nav().OnFrame(6);
    // Released messages reach the scripts before the clock event of the same frame.
    EXPECT_EQ(Calls(), "msg:5:50 10051:300");
    EXPECT_EQ(CGameObj::Instance()->m_dequeRawFrames.size(), 2u);
    Nav().OnFrame(7);
    EXPECT_EQ(Calls(), "msg:7:70 msg:6:60 10051:350");
    EXPECT_TRUE(CGameObj::Instance()->m_dequeRawFrames.empty());

    // A message without a frame number leaves with the next frame, unless a later one holds it.
    MsgPlayerAction action;
    action.set_u64playerid(3);
    action.set_uaction(1);
    MsgDamage later;
    later.set_framenum(20);
    later.set_playerid(1);
    later.set_skill(1);
    later.set_effect(1);
    // The queue holds action, frame 20, action. Frame 8 frees the first, halts at 20, and so the
    // last one stays too, leaving two.
    Park(10005, action);
    Park(10008, later);
    Park(10005, action);
    Nav().OnFrame(8);
    EXPECT_EQ(Calls(), "msg:-:3 10051:400");
    EXPECT_EQ(CGameObj::Instance()->m_dequeRawFrames.size(), 2u);
}

TEST_F(NavigationCallbackTest, NoticesReachTheScriptsAndSendWithoutALinkFails)
{
    Nav().OnNotify(-42);
    EXPECT_EQ(Calls(), "10052:-42");
    const unsigned char bytes[4] = {4, 0, 0x33, 0x27};
    // The three sends differ in their reason to fail: no data, no length, and lastly valid
    // arguments without a link. Each answers 0.
    EXPECT_EQ(Nav().OnSend(nullptr, 4), 0);
    EXPECT_EQ(Nav().OnSend(bytes, 0), 0);
    EXPECT_EQ(Nav().OnSend(bytes, 4), 0);  // no connection to send on
}

}  // namespace
}  // namespace lockstep
