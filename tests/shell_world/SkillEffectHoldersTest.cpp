// The world's repeating status effects and projectile hit boxes, on a driven clock.
#include <cstdlib>

#include "Ludrack/skills/BulletHitProcess.h"
#include "Ludrack/skills/ContinueEffectMgr.h"
#include "Ludrack/world/GameObj.h"
#include "WorldFixture.h"
#include "fog/WarfogMgr.h"
#include "Ludrack/shell/MainTick.h"
#include "support/BoxedUnit.h"
#include "support/LevelGround.h"
#include "support/TestEffects.h"
#include "units/LocalHero.h"
#include "Ludrack/skills/PunctureHittedProces.h"
#include "windows.h"

namespace worldtest {
namespace {

// The clock is a function without captures, so the time it returns has to live outside the
// fixture.
DWORD s_now = 0;

class SkillEffectHolders : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        s_now = 100000;
        Win32SetTestClock([] { return s_now; });
        StartEngine(true);
        // The names have to match those the code under test asks for, since an effect is made by
        // name.
        gctest::DefineTestEffects(m_strWork, {"Common_SpeedReduction_ap_1", "Common_SpeedReduction_ap_2",
                                              "Common_SpeedReduction_ap_3", "Common_SpeedReduction_ap_4",
                                              "Common_SpeedReduction_ad", "hero_20_r_skill_db", "Bolt"});
        // No test adds a unit with this id, so there is no local hero until a test names one.
        SetLocalHeroId(0xFFFFFFFFu);
    }
    // The effect manager, the fog and the effect table outlive a single test unless emptied here.
    // The test clock is taken away so that later tests see the real one.
    void TearDown() override
    {
        SetCurrentTerrain(nullptr);
        GetContinueEffectMgr()->Clear();
        CWarfogMgr::DestroyInstance();
        DestroyEffectConfig();
        Win32SetTestClock(nullptr);
        WorldTest::TearDown();
    }
    // One frame of the manager; the effects it spawned this frame.
    static int Spawned()
    {
        // Marks of earlier frames can still hang under the root, so the result is the difference
        // and not the count.
        const int before = gctest::RootEffectCount();
        GetContinueEffectMgr()->Update();
        return gctest::RootEffectCount() - before;
    }
};

// Each on raises a count and each off lowers it: 1, 2, then 1, so the effect still runs after the
// third call.
TEST_F(SkillEffectHolders, OnOnOffKeepsSpawningAndAThirdOffDrops)
{
    gctest::AddBoxedUnit(5, zeph::Vector3(3, 4, 0), 1, 2, 100);
    CContinueEffectMgr* mgr = GetContinueEffectMgr();
    mgr->AddEffect(5, 2, 1000, 0, true);
    mgr->AddEffect(5, 2, 1000, 0, true);
    mgr->AddEffect(5, 2, 1000, 0, false);
    EXPECT_EQ(Spawned(), 1);
    zeph::CNode* mark = gctest::RootEffect(0);
    EXPECT_EQ(gctest::EffectNameOf(mark), "Common_SpeedReduction_ad");
    EXPECT_EQ(mark->GetPos(), zeph::Vector3(3, 4, 0));
    mgr->AddEffect(5, 2, 1000, 0, false);
    // The last off brings the count to 0, but the unit stays listed until the next update removes
    // it.
    EXPECT_EQ(mgr->UnitCount(), 1u);
    Spawned();
    EXPECT_EQ(mgr->UnitCount(), 0u);

    // Off for a kind the unit lacks starts it.
    mgr->AddEffect(5, 3, 1000, 0, false);
    ASSERT_NE(mgr->FindKinds(5), nullptr);
    EXPECT_EQ(mgr->FindKinds(5)->at(3).m_nCount, 1);
    // The request for a missing unit is dropped at once and leaves no entry behind.
    mgr->AddEffect(6, 3, 1000, 0, true);  // no such unit
    EXPECT_EQ(mgr->FindKinds(6), nullptr);
}

TEST_F(SkillEffectHolders, IntervalSpacingHoldsAcrossTheClocksSignAndWrap)
{
    gctest::AddBoxedUnit(5, zeph::Vector3(0, 0, 0), 1, 2, 100);
    // Adding 1000 to 0x7FFFFFFF crosses into values that are negative when signed, and adding it
    // to 0xFFFFFFFF wraps to 999. The elapsed time is right only as an unsigned difference: 999 -
    // 0xFFFFFFFF gives 1000.
    for (DWORD start : {DWORD(100000), DWORD(0x7FFFFFFFu), DWORD(0xFFFFFFFFu)}) {
        SCOPED_TRACE(start);
        // The last spawn time of the previous round goes too, so the first update spawns again.
        GetContinueEffectMgr()->Clear();
        s_now = start;
        GetContinueEffectMgr()->AddEffect(5, 1, 1000, 0, true);
        EXPECT_EQ(Spawned(), 1);  // the first update spawns
        s_now = start + 1000;
        EXPECT_EQ(Spawned(), 0);  // strictly more than the interval
        s_now = start + 1001;
        EXPECT_EQ(Spawned(), 1);
        // This is 1500 after the start but only 499 after the last spawn, and the interval counts
        // from the last spawn.
        s_now = start + 1500;
        EXPECT_EQ(Spawned(), 0);
    }
}

TEST_F(SkillEffectHolders, StealthHidesTheMarks)
{
    struct Case {
        int stealth;
        int detected;
        int camp;  // the local hero is of camp 1
        bool shows;
    };
    // Stealth 1 hides a unit from the other camp until it is detected. With stealth 2 the mark
    // stays hidden even for the own camp, detected or not.
    const Case cases[] = {
        {0, 0, 2, true}, {1, 0, 2, false}, {1, 0, 1, true}, {1, 1, 2, true}, {2, 0, 1, false}, {2, 1, 1, false},
    };
    gctest::AddBoxedUnit(9, zeph::Vector3(0, 0, 0), 1, 1, 100);
    SetLocalHeroId(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stealth << " " << c.detected << " " << c.camp);
        ref_ptr<CPlayer> unit = gctest::AddBoxedUnit(5, zeph::Vector3(0, 0, 0), 1, c.camp, 100);
        unit->SetInfo(1050, c.stealth);
        unit->SetInfo(2138, c.detected);
        GetContinueEffectMgr()->AddEffect(5, 2, 1000, 0, true);
        EXPECT_EQ(Spawned(), c.shows ? 1 : 0);
        // Without this the count and last spawn time would carry over, and the next case would not
        // spawn on its first update.
        GetContinueEffectMgr()->Clear();
        CPlayerMgr::GetInstance()->DelPlayer(5);
    }
}

TEST_F(SkillEffectHolders, ProjectileHitBoxFollowsItsEffectAndOnlyAnEffectBecomesAVisionSource)
{
    CGameObj* world = CGameObj::Instance();
    gctest::AddBoxedUnit(5, zeph::Vector3(0, 0, 0), 1, 1, 100);
    zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();

    // Not an effect: refused, and nothing registered with the fog.
    ref_ptr<zeph::CNode> plain = zeph::CreateNode();
    // A refusal is -1, and the unit 5 exists here, so the node is what is refused.
    EXPECT_EQ(world->AddBulletHit(5, plain.get(), 1, 0, 2.0f, 0, 0, 0), -1);
    EXPECT_EQ(world->AddBulletHit(5, nullptr, 1, 0, 2.0f, 0, 0, 0), -1);
    EXPECT_EQ(world->AddBulletHit(6, nullptr, 1, 0, 2.0f, 0, 0, 0), -1);
    EXPECT_EQ(CWarfogMgr::GetInstance()->EffectSourceCount(), 0u);

    ref_ptr<zeph::CEffect> bolt = CreateEffectByName("Bolt");
    ASSERT_TRUE(bolt);
    root->AddChild(bolt.get());
    bolt->SetPos(10, 0, 20);
    ASSERT_EQ(world->AddBulletHit(5, bolt.get(), 1, 0, 2.0f, 0, 0, 0), 1);
    ASSERT_EQ(world->m_mapBulletHits[5].size(), 1u);
    zeph::CNode* box = world->m_mapBulletHits[5].front()->GetHitNode();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParent(), bolt.get());
    // The box hangs under the effect at 10, 0, 20. It reaches 2 to each side in x and y, and in z
    // from 10 before the effect to 5 past it.
    const zeph::AxisAlignedBox hit = box->GetWorldBoundingBox();
    EXPECT_EQ(hit.getMinimum(), zeph::Vector3(8, -2, 10));
    EXPECT_EQ(hit.getMaximum(), zeph::Vector3(12, 2, 25));

    // A process whose unit went is not ended by its step.
    ref_ptr<CBulletHitProcess> orphan(new CBulletHitProcess());
    EXPECT_TRUE(orphan->Start(5, 2, 1.0f, 0, 0, 0, 0, CreateEffectByName("Bolt").get()));
    CPlayerMgr::GetInstance()->DelPlayer(5);
    EXPECT_FALSE(orphan->Update());
    gctest::AddBoxedUnit(5, zeph::Vector3(0, 0, 0), 1, 1, 100);

    EXPECT_FALSE(world->m_mapBulletHits[5].front()->Update());
    // Taking the effect out of the scene is what ends the process: the same call gave false just
    // before and gives true after.
    root->RemoveChild(bolt.get());
    EXPECT_TRUE(world->m_mapBulletHits[5].front()->Update());
    world->m_mapBulletHits.clear();
    // A vision source is still registered after the map of hit boxes has been cleared.
    EXPECT_EQ(CWarfogMgr::GetInstance()->EffectSourceCount(), 1u);
}

// The frame update of the world is called directly, first for a puncture and then for a projectile
// hit box.
TEST_F(SkillEffectHolders, TheWorldStepsItsProjectilesEachFrame)
{
    gctest::SetLevelGround(0.0f);
    CGameObj* world = CGameObj::Instance();
    ref_ptr<CPlayer> runner = gctest::AddBoxedUnit(5, zeph::Vector3(0, 0, 0), 1, 1, 100);
    EXPECT_EQ(world->AddPunctureHit(6, 0, 0, "Bolt", 1.0f, 0.5f, zeph::Vector3(0, 0, 0)), -1) << "no such unit";
    EXPECT_EQ(world->AddPunctureHit(5, 0, 0, "Bolt", 0.0f, 0.5f, zeph::Vector3(0, 0, 0)), -1) << "step 0";
    EXPECT_EQ(world->AddPunctureHit(5, 0, 0, "Bolt", 1.0f, 0.5f, zeph::Vector3(0, 0, 0)), 0);
    // The unit itself carries a mark while its puncture runs.
    EXPECT_EQ(runner->GetInfoInt(2202), 1);
    gctest::AddBoxedUnit(7, zeph::Vector3(50, 0, 0), 1, 1, 100);
    EXPECT_EQ(world->AddPunctureHit(7, 0, 0, "Bolt", 1.0f, 0.5f, zeph::Vector3(50, 0, 0)), 1);

    // The world moves the puncture with its unit; a stop of type 20 ends it.
    runner->SetPos(3.2f, 0, 0);
    world->UpdateWorld();
    const CPunctureHittedProces* puncture = world->m_mapPunctures.at(5).get();
    // The unit is at 3.2 and the step is 1.0, so the last point lies at the next whole step, 4.0.
    EXPECT_FLOAT_EQ(puncture->GetLastPoint().x, 4.0f);
    world->m_RtsMapCallBack.OnUnitStop(5, 4.0f, 0.0f, 0.0f, 20);
    EXPECT_EQ(world->m_mapPunctures.count(5), 0u);

    // Projectile hit boxes: one stopped by the scripts leaves on the next frame.
    ref_ptr<zeph::CEffect> bolt = CreateEffectByName("Bolt");
    zeph::GetSceneManager(0)->GetRootNode()->AddChild(bolt.get());
    ASSERT_EQ(world->AddBulletHit(5, bolt.get(), 1, 0, 1.0f, 0, 0, 0), 1);
    // The world takes the frame time from this global, and the elapsed time of the hit box grows
    // by it: 0 + 40 = 40.
    g_uFrameTime = 40;
    world->UpdateWorld();
    ASSERT_EQ(world->m_mapBulletHits.at(5).size(), 1u);
    EXPECT_FLOAT_EQ(world->m_mapBulletHits.at(5).front()->m_fElapsed, 40.0f);
    // The call only asks for the stop. The next update takes the hit box out, and the unit's key
    // goes from the map as well.
    world->DelBulletEffect(5);
    world->UpdateWorld();
    EXPECT_EQ(world->m_mapBulletHits.count(5), 0u);
    // The global is shared with other tests, so it goes back to 0.
    g_uFrameTime = 0;
}

}  // namespace
}  // namespace worldtest
