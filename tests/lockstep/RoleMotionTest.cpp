// The world's per-frame unit motion: the glide toward the navigation library's reported
// positions, kept on the ground, and the scripts' jumps.
#include <cstdint>

#include "LockstepFixture.h"
#include "Ludrack/world/GameObj.h"
#include "units/PlayerMgr.h"

namespace lockstep {
namespace {

class RoleMotionTest : public LockstepTest {
protected:
    CGameObj* World() { return CGameObj::Instance(); }
};

TEST_F(RoleMotionTest, AUnitGlidesAQuarterOfTheRemainingWayEachFrameOnTheGround)
{
    gctest::SetLevelGround(0.75f);
    ref_ptr<RecordingPlayer> unit = AddUnit(3, 0, 0, 5.0f);
    World()->SetMoveTarget(3, 8, 0, 0);
    const float expected[] = {2.0f, 3.5f, 4.625f};
    for (float x : expected) {
        World()->UpdateRoleMotion();
        EXPECT_FLOAT_EQ(unit->GetPos().x, x);
        EXPECT_FLOAT_EQ(unit->GetPos().y, 0.0f);
        EXPECT_FLOAT_EQ(unit->GetPos().z, 0.75f);
    }
    // Once stopped the unit stays where it is, and its target is kept.
    World()->ClearMoveTarget(3);
    World()->UpdateRoleMotion();
    EXPECT_FLOAT_EQ(unit->GetPos().x, 4.625f);
    EXPECT_EQ(World()->m_mapMoveTarget.count(3), 1u);
    World()->DelMoveTarget(3);
    EXPECT_EQ(World()->m_mapMoveTarget.count(3), 0u);
}

TEST_F(RoleMotionTest, AUnitKeepingItsHeightDoesNotDropToTheGround)
{
    gctest::SetLevelGround(1.0f);
    ref_ptr<RecordingPlayer> high = AddUnit(1, 0, 0, 6.0f);
    ref_ptr<RecordingPlayer> low = AddUnit(2, 0, 0, 0.0f);
    high->SetInfo(2205, 1);
    low->SetInfo(2205, 1);
    World()->SetMoveTarget(1, 4, 4, 0);
    World()->SetMoveTarget(2, 4, 4, 0);
    World()->UpdateRoleMotion();
    // Its z follows the target's a quarter of the way, but never below where it stood.
    EXPECT_FLOAT_EQ(high->GetPos().z, 6.0f);
    EXPECT_FLOAT_EQ(high->GetPos().x, 1.0f);
    EXPECT_FLOAT_EQ(low->GetPos().z, 1.0f);
}

TEST_F(RoleMotionTest, WithoutTerrainNothingMovesAndNoJumpEnds)
{
    ref_ptr<RecordingPlayer> unit = AddUnit(3, 0, 0);
    World()->SetMoveTarget(3, 8, 0, 0);
    World()->AddPlayerJump(3, 8.0f, 100);
    SetCurrentTerrain(nullptr);
    Advance(500);
    World()->UpdateRoleMotion();
    EXPECT_EQ(unit->GetPos().x, 0.0f);
    EXPECT_EQ(unit->GetPos().z, 0.0f);
    EXPECT_EQ(unit->GetInfoInt(2143), 1);
    EXPECT_EQ(World()->m_mapJump.count(3), 1u);
}

TEST_F(RoleMotionTest, AJumpRisesOnItsArcAndLandsOnTheGroundAfterItsDuration)
{
    gctest::SetLevelGround(1.0f);
    ref_ptr<RecordingPlayer> unit = AddUnit(3, 0, 0, 1.0f);
    World()->AddPlayerJump(3, 8.0f, 1000);
    EXPECT_EQ(unit->GetInfoInt(2143), 1);
    World()->AddPlayerJump(3, 100.0f, 5000);  // already in the air: ignored
    EXPECT_EQ(World()->m_mapJump.at(3).m_fSpeed, 8.0f);

    World()->SetMoveTarget(3, 8, 0, 0);
    gctest::SetLevelGround(0.0f);  // the start height stays the one under the unit at the start
    struct Step {
        uint32_t at;  // ms after the start
        float x, z;
    };
    const Step steps[] = {
        {0, 0.0f, 1.0f},        // nothing evaluated yet
        {250, 2.0f, 2.5f},      // 8 x 0.25 - 8 x 0.0625
        {500, 3.5f, 3.0f},      // the top: 2 above the start
        {1000, 4.625f, 1.0f},   // back at the start height
    };
    const uint32_t start = s_uNow.load();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        SetNow(start + s.at);
        World()->UpdateRoleMotion();
        EXPECT_FLOAT_EQ(unit->GetPos().x, s.x);
        EXPECT_NEAR(unit->GetPos().z, s.z, 1e-5);
        EXPECT_EQ(unit->GetInfoInt(2143), 1);
    }
    EXPECT_EQ(World()->m_mapJump.at(3).m_uLastElapsed, 1000u);

    gctest::SetLevelGround(0.5f);
    SetNow(start + 1001);
    World()->UpdateRoleMotion();
    EXPECT_FLOAT_EQ(unit->GetPos().x, 5.46875f);  // landed, the glide takes over in the same frame
    EXPECT_FLOAT_EQ(unit->GetPos().z, 0.5f);
    EXPECT_EQ(unit->GetInfoInt(2143), 0);
    EXPECT_EQ(World()->m_mapJump.count(3), 0u);

    World()->UpdateRoleMotion();
    EXPECT_FLOAT_EQ(unit->GetPos().x, 6.1015625f);
}

TEST_F(RoleMotionTest, AJumpClearedBySomeoneElseWaitsUntilItsUnitIsGone)
{
    ref_ptr<RecordingPlayer> unit = AddUnit(3, 0, 0, 0.0f);
    World()->AddPlayerJump(4, 8.0f, 1000);  // no such unit
    EXPECT_EQ(World()->m_mapJump.count(4), 0u);
    World()->AddPlayerJump(3, 8.0f, 1000);
    unit->SetInfo(2143, 0);
    Advance(2000);
    World()->UpdateRoleMotion();
    EXPECT_EQ(World()->m_mapJump.count(3), 1u);
    EXPECT_EQ(unit->GetPos().z, 0.0f);

    CPlayerMgr::GetInstance()->DelPlayer(3);
    World()->UpdateRoleMotion();
    EXPECT_EQ(World()->m_mapJump.count(3), 0u);
}

}  // namespace
}  // namespace lockstep
