#include <cmath>
#include <limits>

#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/view/Picking.h"
#include "PickingFixture.h"
#include "support/LevelGround.h"
#include "units/PlayerMgr.h"
#include "units/LocalHero.h"

namespace pickingtest {
namespace {

using Pick = PickingTest;

const zeph::Vector3 kUnset(7, 8, 9);

TEST_F(Pick, OnlyAUnitDrawnInFrontOfTheCameraIsPickedAtItsScreenPoint)
{
    ref_ptr<CPlayer> front = AddUnit(1, {0, 100, 0});
    AddUnit(2, {0, -100, 0});               // behind the camera
    AddUnit(3, {30, 100, 0})->SetVisible(false);  // not drawn
    Render();
    const zeph::Vector3 at = Screen(front->GetWorldPos());
    ASSERT_NEAR(at.x, 320.0f, 0.5f);
    ASSERT_NEAR(at.y, 240.0f, 0.5f);

    struct Case {
        int x, y;
        uint64_t expected;
    } cases[] = {
        {320, 240, 1}, {270, 190, 1}, {370, 290, 1},  // the default box reaches 50 pixels each way
        {369, 291, 0}, {269, 240, 0},
        {0, 0, 0},  // where the unit behind would land if its projection were used
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        uint64_t id = 99;
        zeph::Vector3 ground = kUnset;
        EXPECT_EQ(PickUnderScreenPoint(c.x, c.y, id, ground, 0, 0), c.expected != 0);
        EXPECT_EQ(id, c.expected);
        EXPECT_EQ(ground, kUnset);  // no physics hit and no terrain: the caller's point stays
    }

    // Hidden units are left out even when the point is on them.
    uint64_t id = 0;
    zeph::Vector3 ground;
    const zeph::Vector3 hidden = Screen(zeph::Vector3(30, 100, 0));
    front->SetVisible(false);
    Render();
    EXPECT_FALSE(PickUnderScreenPoint(static_cast<int>(hidden.x), static_cast<int>(hidden.y), id, ground, 0, 0));
}

TEST_F(Pick, HeroesWinOverOtherKindsAndTheNearestAnchorWinsAmongEquals)
{
    // One world unit is about 5 pixels at this distance.
    AddUnit(1, {0, 100, 0}, 2);    // a simple unit right under the point
    AddUnit(2, {6, 100, 0}, 1);    // a hero further away
    AddUnit(3, {-3, 100, 0}, 1);   // a nearer hero
    AddUnit(4, {0, 100, 0}, 2);    // same place as unit 1, later in the scene
    AddUnit(5, {2, 100, 0}, 2);
    Render();
    uint64_t id = 0;
    zeph::Vector3 ground;
    ASSERT_TRUE(PickUnderScreenPoint(320, 240, id, ground, 0, 0));
    EXPECT_EQ(id, 3u);

    CPlayerMgr::GetInstance()->DelPlayer(2);
    CPlayerMgr::GetInstance()->DelPlayer(3);
    Render();
    ASSERT_TRUE(PickUnderScreenPoint(320, 240, id, ground, 0, 0));
    EXPECT_EQ(id, 1u);  // the first of equals stays
    const zeph::Vector3 five = Screen(zeph::Vector3(2, 100, 0));
    ASSERT_TRUE(PickUnderScreenPoint(static_cast<int>(five.x), 240, id, ground, 0, 0));
    EXPECT_EQ(id, 5u);
}

TEST_F(Pick, TheCampFilterPrefersPassingUnitsAndFallsBackToAnyUnitUnderThePoint)
{
    ref_ptr<CPlayer> hero = AddUnit(10, {1000, 100, 0}, 1, 1);  // off the screen
    SetLocalHeroId(10);
    AddUnit(1, {0, 100, 0}, 2, 1);   // own camp, nearest
    AddUnit(2, {8, 100, 0}, 2, 2);   // other camp
    Render();
    struct Case {
        int filter;
        uint64_t expected;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {5, 1}};  // an unknown filter passes nothing: the fallback
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        uint64_t id = 0;
        zeph::Vector3 ground;
        EXPECT_TRUE(PickUnderScreenPoint(320, 240, id, ground, 0, c.filter));
        EXPECT_EQ(id, c.expected);
    }

    // Only own-camp units under the point: filter 2 still names one of them.
    CPlayerMgr::GetInstance()->DelPlayer(2);
    Render();
    uint64_t id = 0;
    zeph::Vector3 ground;
    EXPECT_TRUE(PickUnderScreenPoint(320, 240, id, ground, 0, 2));
    EXPECT_EQ(id, 1u);
}

TEST_F(Pick, AnAnchorAboveTheScreenCountsAsTheTopRowAndASocketMovesTheAnchor)
{
    ref_ptr<CPlayer> high = AddUnit(1, {0, 100, 90});
    Render();
    ASSERT_LT(Screen(high->GetWorldPos()).y, -60.0f);
    uint64_t id = 0;
    zeph::Vector3 ground;
    EXPECT_TRUE(PickUnderScreenPoint(320, 10, id, ground, 0, 0));
    EXPECT_EQ(id, 1u);

    // A hit-box socket puts the anchor on the socket; an unknown socket leaves it on the unit.
    high->SetPos(0, 100, 0);
    high->addSocket("chest", zeph::Vector3(60, 0, 0));
    high->SetHitBoxSocket("chest");
    Render();
    const zeph::Vector3 chest = Screen(zeph::Vector3(60, 100, 0));
    EXPECT_FALSE(PickUnderScreenPoint(320, 240, id, ground, 0, 0));
    EXPECT_TRUE(PickUnderScreenPoint(static_cast<int>(chest.x), 240, id, ground, 0, 0));
    high->SetHitBoxSocket("nowhere");
    EXPECT_TRUE(PickUnderScreenPoint(320, 240, id, ground, 0, 0));
}

TEST_F(Pick, TheGroundPointComesFromPhysicsThenTheTerrainThenStaysAsGiven)
{
    StandInPhysOper* physics = UseStandInPhysics();
    zeph::GetCamera()->SetPosition(zeph::Vector3(0, 0, 100));
    zeph::GetCamera()->LookAt(zeph::Vector3(0, 100, 0));
    uint64_t id = 0;
    zeph::Vector3 ground = kUnset;

    EXPECT_FALSE(PickUnderScreenPoint(320, 240, id, ground, 0, 0));
    EXPECT_EQ(ground, kUnset);
    gctest::SetLevelGround(0.0f);
    EXPECT_FALSE(PickUnderScreenPoint(320, 240, id, ground, 1, 0));
    EXPECT_NEAR(ground.x, 0.0f, 0.01f);
    EXPECT_NEAR(ground.y, 100.0f, 0.1f);
    EXPECT_NEAR(ground.z, 0.0f, 0.01f);
    physics->m_bHit = true;
    physics->m_vHit = zeph::Vector3(1, 2, 3);
    EXPECT_FALSE(PickUnderScreenPoint(320, 240, id, ground, 0, 0));
    EXPECT_EQ(ground, zeph::Vector3(1, 2, 3));

    ASSERT_EQ(physics->m_vCasts.size(), 3u);
    EXPECT_EQ(physics->m_vCasts[0].mask, 134u);
    EXPECT_EQ(physics->m_vCasts[1].mask, 2u);
    const StandInPhysOper::Cast& cast = physics->m_vCasts[2];
    EXPECT_EQ(cast.from, zeph::Vector3(0, 0, 100));
    EXPECT_NEAR(cast.from.distance(cast.to), 100000.0f, 1.0f);

    // Without any operator the terrain still answers.
    GetPhysOperGlobal().release();
    ground = kUnset;
    EXPECT_FALSE(PickUnderScreenPoint(320, 240, id, ground, 0, 0));
    EXPECT_NEAR(ground.y, 100.0f, 0.1f);
}

TEST_F(Pick, SnappingFollowsTheTerrainAndAcceptsOnlyAPhysicsHit)
{
    zeph::Vector3 point(5, 6, 7);
    EXPECT_TRUE(SnapPointToGround(point, true));  // no terrain: nothing to snap to
    EXPECT_EQ(point, zeph::Vector3(5, 6, 7));

    gctest::SetLevelGround(12.0f);
    StandInPhysOper* physics = UseStandInPhysics();
    struct Case {
        zeph::Vector3 at;
        bool requireVisible;
        bool hit;
        zeph::Vector3 hitPoint;
        bool expected;
        zeph::Vector3 result;
    } cases[] = {
        {{5, 100, 7}, false, false, {}, false, {5, 100, 12}},          // the least operator's answer
        {{5, 100, 7}, true, true, {5, 100, 20}, true, {5, 100, 20}},  // in view
        {{5, 100, 7}, false, true, {5, 100, 3}, true, {5, 100, 12}},  // never below the terrain
        {{5, -100, 7}, true, true, {5, -100, 20}, false, {5, -100, 12}},  // behind the camera
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at.y << " visible " << c.requireVisible << " hit " << c.hit);
        physics->m_vCasts.clear();
        physics->m_bHit = c.hit;
        physics->m_vHit = c.hitPoint;
        zeph::Vector3 p = c.at;
        EXPECT_EQ(SnapPointToGround(p, c.requireVisible), c.expected);
        EXPECT_EQ(p, c.result);
        if (c.expected || !c.requireVisible) {
            ASSERT_EQ(physics->m_vCasts.size(), 1u);
            EXPECT_EQ(physics->m_vCasts[0].from, zeph::Vector3(c.at.x, c.at.y, 112));
            EXPECT_EQ(physics->m_vCasts[0].to, zeph::Vector3(c.at.x, c.at.y, -100000));
            EXPECT_EQ(physics->m_vCasts[0].mask, 2u);
        }
    }

    GetPhysOperGlobal().release();
    zeph::Vector3 p(5, 100, 7);
    EXPECT_FALSE(SnapPointToGround(p, false));
    EXPECT_EQ(p, zeph::Vector3(5, 100, 12));
}

}  // namespace
}  // namespace pickingtest
