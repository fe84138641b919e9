// Skill targeting: the aimed point each frame, the indicators, the tints and the range circle.
#include <gtest/gtest.h>

#include <cmath>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/SkillCursorState.h"
#include "SkillEffectsFixture.h"
#include "types/Colour.h"
#include "units/LocalHero.h"
#include "Ludrack/skills/SkillRangeMgr.h"
#include "zeph_effect.h"

namespace unitstest {
namespace {

constexpr uint64_t kHero = 1;

// Each test gets a fresh range manager on top of the effects fixture. The local hero stands at
// (10, 0, 0), away from the aimed point (0, 0, 0), so a position taken from the wrong one of the
// two shows up.
class SkillRangeTest : public SkillEffectsTest {
protected:
    // The base set-up comes first because the effect definitions, the event recorder and the unit
    // registry used here rest on it. The effects must be defined before a test starts a mode that
    // shows one of them.
    void SetUp() override
    {
        SkillEffectsTest::SetUp();
        DefineEffects({"Common_range_Circular", "Common_range_Circular_s", "Common_range_Arrow", "Common_range_Sector"});
        // Reports arrive in the calls table as entries that begin with "aim", which is the text
        // the tests compare through Calls().
        RecordEvent(2101, "aim");
        AddUnit(kHero, 10, 0)->SetInfo(2101, 1);
        SetLocalHeroId(kHero);
        mgr = CSkillRangeMgr::GetInstance();
        // The circle node is made here, so GetRangeCircle() can be dereferenced even in tests that
        // have not shown a circle yet.
        mgr->CreateRangeCircleNodes();
    }
    void TearDown() override
    {
        // The manager goes before the base tear-down, while the units and the engine it worked
        // with still exist.
        CSkillRangeMgr::DestroyInstance();
        SkillEffectsTest::TearDown();
    }
    CSkillRangeMgr* mgr = nullptr;
};

TEST_F(SkillRangeTest, PointTargetingReportsTheAimEveryFrameAndItsZScaleCompounds)
{
    // The range of 270 comes back as the fourth number of each report, after the three coordinates
    // of the aimed point.
    mgr->StartSkillRange(kTargetPoint, 270.0f, 0, 0.0f, 1);
    EXPECT_EQ(GetSkillCursorState().m_nPickCampFilter, 1);
    mgr->UpdateSkillRange();
    mgr->UpdateSkillRange();
    // Neither a physics ray nor a terrain: the aimed point stays (0, 0, 0).
    EXPECT_EQ(Calls(), "aim:0:0:0:270:0:0 aim:0:0:0:270:0:0");
    zeph::CEffect* indicator = mgr->GetIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(gctest::EffectNameOf(indicator), "Common_range_Circular_s");
    EXPECT_EQ(indicator->GetRenderQueueID(), 60);
    // The x scale is the range over the point divisor: 270 / 2.7 = 100.
    EXPECT_FLOAT_EQ(indicator->GetScale().x, 100.0f);
    // The z scale is multiplied anew on each update instead of being set. Two updates give 0.01 *
    // 0.01 = 0.0001, so another UpdateSkillRange call above would change this number.
    EXPECT_FLOAT_EQ(indicator->GetScale().z, 0.0001f);

    // The click-range switch takes the indicator away; the aim is still reported.
    CGameObj::Instance()->m_bClickRangeEffect = true;
    // Emptying the table leaves only the reports of the next update to compare.
    ASSERT_TRUE(Lua("calls = {}"));
    mgr->UpdateSkillRange();
    EXPECT_EQ(Calls(), "aim:0:0:0:270:0:0");
    EXPECT_EQ(mgr->GetIndicator(), nullptr);
    EXPECT_EQ(gctest::RootEffectCount(), 0);

    mgr->EndSkillRange();
    // Ending the targeting puts the camp filter to 2, whatever the start had set; here it was 1.
    EXPECT_EQ(GetSkillCursorState().m_nPickCampFilter, 2);
    ASSERT_TRUE(Lua("calls = {}"));
    mgr->UpdateSkillRange();
    EXPECT_EQ(Calls(), "");
}

TEST_F(SkillRangeTest, TintsAreRestoredAtTheEndAndBeforeASecondStart)
{
    // The alpha of 0.5 differs from the opaque blue of the other unit, so the test can tell that
    // the tint changes r, g and b and leaves alpha alone.
    const zeph::ColourValue red(1, 0, 0, 0.5f);
    ref_ptr<CPlayer> a = AddUnit(5, 0, 0);
    ref_ptr<CPlayer> b = AddUnit(6, 0, 0);
    a->SetColor(red, false);
    b->SetColor(zeph::ColourValue(0, 0, 1, 1), false);
    auto tintedGreen = [](const CPlayer& unit) { return unit.GetColor().r == 0 && unit.GetColor().g == 1 && unit.GetColor().b == 0; };

    mgr->SetTintedUnits({5, 6, 77});  // 77 names no unit
    EXPECT_EQ(mgr->GetTintedIds(), (std::vector<uint64_t>{5, 6}));
    mgr->StartSkillRange(kTargetPoint, 100.0f, 0, 0.0f, 2);
    mgr->UpdateSkillRange();
    EXPECT_TRUE(tintedGreen(*a));
    EXPECT_FLOAT_EQ(a->GetColor().a, 0.5f);
    // The colour is back as soon as the targeting ends, with no further update needed.
    mgr->EndSkillRange();
    EXPECT_EQ(a->GetColor(), red);
    EXPECT_EQ(mgr->GetTintedIds().size(), 2u) << "the list is kept";

    // A new start in a mode that drops the list: the old tint does not stay.
    mgr->StartSkillRange(kTargetPoint, 100.0f, 0, 0.0f, 2);
    mgr->UpdateSkillRange();
    EXPECT_TRUE(tintedGreen(*b));
    // This start follows without an EndSkillRange call, so the manager itself has to undo the
    // green of the point mode before the list of ids is dropped. Otherwise the units could no
    // longer be found to restore them.
    mgr->StartSkillRange(kTargetArrow, 100.0f, 0, 0.0f, 2);
    mgr->UpdateSkillRange();
    EXPECT_TRUE(mgr->GetTintedIds().empty());
    EXPECT_EQ(b->GetColor(), zeph::ColourValue(0, 0, 1, 1));
    EXPECT_EQ(a->GetColor(), red);
}

TEST_F(SkillRangeTest, ArrowPointsFromTheHeroAndKeepsTheRangeCircleAway)
{
    mgr->StartSkillRange(kTargetArrow, 100.0f, 0, 0.0f, 2);
    mgr->SetRangeCircle(kHero, 2, 1, 2.2f, 0.042f);
    // A circle without a parent is not in the scene. The node itself lives on, and later calls
    // attach it again.
    EXPECT_EQ(mgr->GetRangeCircle()->GetParent(), nullptr) << "no circle under an arrow";
    mgr->UpdateSkillRange();
    zeph::CEffect* arrow = mgr->GetIndicator();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(gctest::EffectNameOf(arrow), "Common_range_Arrow");
    EXPECT_FLOAT_EQ(arrow->GetScale().x, 10.0f);
    EXPECT_FLOAT_EQ(arrow->GetScale().y, 0.2f);
    // The arrow sits at the hero and not at the aimed point.
    EXPECT_EQ(arrow->GetPos(), zeph::Vector3(10, 0, 0));
    // The effect's own forward direction is -y. Rotated from the hero at x = 10 towards the aim at
    // x = 0 it must become -x, hence the expected (-1, 0).
    const zeph::Vector3 facing = arrow->GetRotate() * zeph::Vector3(0, -1, 0);
    EXPECT_NEAR(facing.x, -1.0f, 1e-5);
    EXPECT_NEAR(facing.y, 0.0f, 1e-5);

    mgr->EndSkillRange();
    mgr->UpdateSkillRange();
    EXPECT_EQ(mgr->GetIndicator(), nullptr);
    mgr->SetRangeCircle(kHero, 2, 1, 17.0f, 0.0f);
    zeph::CEffect* circle = mgr->GetRangeCircle();
    EXPECT_NE(circle->GetParent(), nullptr);
    // The circle divisor is 8.5 by default, so a range of 17 gives 17 / 8.5 = 2.
    EXPECT_FLOAT_EQ(circle->GetScale().x, 2.0f);
    EXPECT_EQ(circle->GetRenderQueueID(), 60);

    // The circle follows its unit each frame, the hero when that unit is gone.
    AddUnit(8, 30, 40);
    mgr->SetRangeCircle(8, 2, 1, 17.0f, 0.0f);
    mgr->UpdateRangeCircle();
    EXPECT_EQ(circle->GetPos(), zeph::Vector3(30, 40, 0));
    CPlayerMgr::GetInstance()->DelPlayer(8);
    mgr->UpdateRangeCircle();
    EXPECT_EQ(circle->GetPos(), zeph::Vector3(10, 0, 0));
    // A unit id of 0 takes the circle out of the scene.
    mgr->SetRangeCircle(0, 0, 0, 0, 0);
    EXPECT_EQ(circle->GetParent(), nullptr);
}

TEST_F(SkillRangeTest, ADivisorOfZeroOrLessIsRefused)
{
    // The refused entries are 0, -1 and NaN, and their fields keep the defaults 8.5, 2.7 and 7.
    // NaN needs its own row because every ordered comparison with it is false, so a check for
    // "zero or less" alone would let it in.
    const float values[7] = {0.0f, -1.0f, 5.0f, 0.01f, NAN, 1.0f, 2.0f};
    mgr->SetDivisors(values);
    const SkillRangeDivisors& d = mgr->GetDivisors();
    EXPECT_EQ(d.m_fCircle, 8.5f);
    EXPECT_EQ(d.m_fPoint, 2.7f);
    EXPECT_EQ(d.m_fArrowLength, 5.0f);
    EXPECT_EQ(d.m_fSectorLength, 7.0f);
    EXPECT_EQ(d.m_fSector6Width, 2.0f);
    // Had the zero been stored, this scale would be 17 / 0, which is infinite.
    mgr->SetRangeCircle(kHero, 2, 1, 17.0f, 0.0f);
    EXPECT_TRUE(std::isfinite(mgr->GetRangeCircle()->GetScale().x));
}

}  // namespace
}  // namespace unitstest
