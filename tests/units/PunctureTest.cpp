// Piercing projectiles: the trail laid at a fixed step, the hit box on its newest effect, and the
// hits only the owner's own client reports.
#include <gtest/gtest.h>

#include "SkillEffectsFixture.h"
#include "units/LocalHero.h"
#include "Ludrack/skills/PunctureHittedProces.h"

namespace unitstest {
namespace {

constexpr uint64_t kOwner = 1;
constexpr uint64_t kEnemy = 2;

class PunctureTest : public SkillEffectsTest {
protected:
    void SetUp() override
    {
        SkillEffectsTest::SetUp();
        DefineEffects({"Trail"});
        RecordEvent(10030, "hit");
        AddUnit(kOwner, 0, 0, 0.5f, 100, 1)->SetInfo(2101, 1);
        SetLocalHeroId(kOwner);
    }
    ref_ptr<CPunctureHittedProces> Start(uint64_t owner, float step = 1.0f)
    {
        ref_ptr<CPunctureHittedProces> p(new CPunctureHittedProces());
        EXPECT_TRUE(p->Init(owner, 7, 8, "Trail", step, 0.1f, zeph::Vector3(0, 0, 0)));
        return p;
    }
};

TEST_F(PunctureTest, StepsLayTheTrail)
{
    struct Case {
        float moved;  // in steps of 1.0 along x
        int laid;
        float lastX;
        int hits;  // tests that found the enemy covering the whole path
    };
    const Case cases[] = {
        {0.4f, 0, 0.0f, 0},
        {0.5f, 1, 0.5f, 1},
        {1.0f, 1, 0.5f, 1},  // one step at most: the half step
        {3.2f, 4, 4.0f, 4},  // after the first three steps and once at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        ASSERT_TRUE(Lua("calls = {}"));
        AddUnit(kEnemy, 2.5f, 0, 3.0f, 100, 2)->SetInfo(2101, 2);
        ref_ptr<CPunctureHittedProces> p = Start(kOwner);
        p->Update(c.moved, 0, 0);
        EXPECT_EQ(gctest::RootEffectCount(), c.laid);
        EXPECT_FLOAT_EQ(p->GetLastPoint().x, c.lastX);
        for (int i = 0; i < c.laid; ++i) EXPECT_FLOAT_EQ(gctest::RootEffect(i)->GetPos().x, c.laid == 1 ? c.lastX : i + 1.0f);
        std::string expected;
        for (int i = 0; i < c.hits; ++i) expected += std::string(i ? " " : "") + "hit:1:2:7:8";
        EXPECT_EQ(Calls(), expected);
        zeph::GetSceneManager(0)->GetRootNode()->RemoveAllChildren();
        CPlayerMgr::GetInstance()->DelPlayer(kEnemy);
    }
}

TEST_F(PunctureTest, AJumpFarBeyondTheStepLaysACappedShareEachFrame)
{
    ref_ptr<CPunctureHittedProces> p = Start(kOwner, 0.01f);
    p->Update(1000, 0, 0);
    EXPECT_EQ(gctest::RootEffectCount(), CPunctureHittedProces::kMaxStepsPerFrame);
    EXPECT_NEAR(p->GetLastPoint().x, 0.01f * CPunctureHittedProces::kMaxStepsPerFrame, 1e-4);
    p->Update(1000, 0, 0);
    EXPECT_EQ(gctest::RootEffectCount(), 2 * CPunctureHittedProces::kMaxStepsPerFrame);
}

TEST_F(PunctureTest, AnotherPlayersProjectileLaysItsTrailButReportsNothing)
{
    AddUnit(3, 0, 0, 0.5f, 100, 2)->SetInfo(2101, 1);
    AddUnit(kEnemy, 2.5f, 0, 3.0f, 100, 1)->SetInfo(2101, 2);
    ref_ptr<CPunctureHittedProces> p = Start(3);
    p->Update(3.2f, 0, 0);
    EXPECT_EQ(gctest::RootEffectCount(), 4);
    EXPECT_EQ(Calls(), "");
}

TEST_F(PunctureTest, AStepOfZeroOrLessIsRefused)
{
    for (float step : {0.0f, -1.0f}) {
        ref_ptr<CPunctureHittedProces> p(new CPunctureHittedProces());
        EXPECT_FALSE(p->Init(kOwner, 0, 0, "Trail", step, 0.1f, zeph::Vector3(0, 0, 0)));
    }
}

}  // namespace
}  // namespace unitstest
