/*
 * Drives the cursor's hover step over real rendered units and checks what follows from it: the
 * hovered id, the outline, the circle effect, the cursor file and the script events. HoverAt moves
 * the mouse, renders, updates and pumps, in that order, and a second call at (10, 10) takes the
 * cursor off the unit. The fog state, the local hero and the unit's info values decide whether a
 * unit is highlighted and how. The last tests cover the outline flash, which shares the outline
 * with the hover.
 */
#include "Ludrack/view/CursorCtrl.h"
#include "Ludrack/shell/GameWnd.h"
#include "Ludrack/view/SkillCursorState.h"
#include "PickingFixture.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "fog/WarfogState.h"
#include "units/PlayerMgr.h"
#include "units/LocalHero.h"
#include "support/OpenFog.h"

namespace pickingtest {
namespace {

// Without a fog state the ground under the cursor counts as in fog; a fog state with its fog
// off shows every point.
constexpr bool kGroundVisible = true;
constexpr bool kGroundInFog = false;

// The unit the overhead display was told is under the cursor.
uint64_t Pointed() { return CHeadTopMgr::GetInstance()->m_nPointedUnitId; }

class Hover : public PickingTest {
protected:
    // The base goes first, because the circle and cursor files are written into the work folder it
    // creates.
    void SetUp() override
    {
        PickingTest::SetUp();
        LoadSelectCircles();
        for (const char* file : {"data/cursor/Skill.ani", "data/cursor/Normal_New.ani", "data/cursor/target.ani"})
            WriteWorkFile(file);
        // An id that no unit here has, so that a later 7 or 0 must have been written by the hover
        // step.
        CHeadTopMgr::GetInstance()->SetPointedUnitId(99);
    }
    void TearDown() override
    {
        // The fog state is global and the base does not reset it, so it would carry over into the
        // next test.
        SetWarfogState(nullptr);
        PickingTest::TearDown();
    }

    static void SetGround(bool visible)
    {
        if (visible)
            gctest::SetOpenFogState();
        else
            SetWarfogState(nullptr);
    }

    // The mouse at (x, y), one render and one hover step, the window's messages delivered.
    void HoverAt(int x, int y)
    {
        // The hover step reads the mouse position and the units drawn by the last render, so both
        // are brought up to date before it. The pump comes last, so that messages posted by the
        // step have been handled before a test looks at the cursor.
        g_nMouseX = x;
        g_nMouseY = y;
        Render();
        GetCursorController()->UpdateHover();
        Pump();
    }

    // The circle is a direct child of the unit that carries its effect name as user data. Children
    // without that tag are passed over.
    static bool HasCircle(const CPlayer* unit, const char* name)
    {
        for (int i = 0; i < unit->GetChildCount(); ++i) {
            const zeph::Any* tag = unit->GetChild(i)->GetUserData("effectName");
            if (tag && tag->getString() == name) return true;
        }
        return false;
    }

    static std::string CursorFile() { return win32layer::CursorFileName(GetCursor()); }
};

TEST_F(Hover, AnEnemyUnderTheCursorIsOutlinedAndReleasedWhenTheCursorLeaves)
{
    SetGround(kGroundVisible);
    // Far off to the side, so the hero gives the enemy a camp to differ from without being under
    // the cursor.
    ref_ptr<CPlayer> hero = AddUnit(10, {1000, 100, 0}, 1, 1);
    SetLocalHeroId(10);
    ref_ptr<CPlayer> enemy = AddUnit(7, {0, 100, 0}, 2, 4);

    HoverAt(320, 240);
    EXPECT_EQ(Pointed(), 7u);
    EXPECT_EQ(GetCursorController()->GetHoveredUnitId(), 7u);
    EXPECT_TRUE(enemy->IsEdgeEnabled());
    EXPECT_FLOAT_EQ(enemy->GetEdgeWidth(), 0.1f);
    EXPECT_FLOAT_EQ(enemy->GetEdgeColour().r, 0.9725f);
    EXPECT_TRUE(HasCircle(enemy.get(), "Common_choose02"));
    EXPECT_NE(CursorFile().find("target.ani"), std::string::npos);
    ASSERT_EQ(Fired().size(), 1u);
    // The unit stands at z = 0 and its box is 2 high, so the event's position is the top of the
    // box on the screen, cut to whole pixels.
    const zeph::Vector3 top = Screen(zeph::Vector3(0, 100, 2));
    EXPECT_EQ(Fired()[0].eventId, 10011);
    EXPECT_EQ(Fired()[0].ints, (std::vector<int>{7, static_cast<int>(top.x), static_cast<int>(top.y)}));

    // Staying on it changes nothing.
    HoverAt(321, 241);
    EXPECT_EQ(Fired().size(), 1u);

    // The unit is drawn at the middle of the screen, and this point lies well outside its pick
    // box.
    HoverAt(10, 10);
    EXPECT_EQ(Pointed(), 0u);
    EXPECT_EQ(GetCursorController()->GetHoveredUnitId(), 0u);
    EXPECT_FALSE(enemy->IsEdgeEnabled());
    EXPECT_FALSE(HasCircle(enemy.get(), "Common_choose02"));
    EXPECT_NE(CursorFile().find("Normal_New.ani"), std::string::npos);
    ASSERT_EQ(Fired().size(), 2u);
    EXPECT_EQ(Fired()[1].eventId, 10012);
}

TEST_F(Hover, AFriendGetsTheGreenOutlineAndAHeroKeepsAFaintOneInHeroEdgeMode)
{
    ref_ptr<CPlayer> hero = AddUnit(10, {0, 100, 0}, 1, 1);
    SetLocalHeroId(10);
    GetCursorController()->SetHeroEdgeMode(1);
    // Cleared first, so that a null cursor after the hover shows that none was set.
    SetCursor(nullptr);
    HoverAt(320, 240);  // friendly: the fog does not matter
    EXPECT_FLOAT_EQ(hero->GetEdgeColour().g, 0.6667f);
    EXPECT_TRUE(HasCircle(hero.get(), "Choose_Circle01"));
    EXPECT_EQ(GetCursor(), nullptr);  // no target cursor for a friend

    HoverAt(10, 10);
    // Leaving does not switch the outline off in this mode; it becomes thinner and mostly
    // transparent.
    EXPECT_TRUE(hero->IsEdgeEnabled());
    EXPECT_FLOAT_EQ(hero->GetEdgeWidth(), 0.04f);
    EXPECT_FLOAT_EQ(hero->GetEdgeColour().a, 0.3f);
}

TEST_F(Hover, FogStealthAndDeathKeepTheHighlightOff)
{
    // A key of 0 means that no info value is set. The last row separates two effects: the unit is
    // hovered and fires its event, yet gets no outline.
    struct Case {
        const char* what;
        int kind;
        bool fog;
        int key, value;
        bool highlighted;
    } cases[] = {
        {"enemy hero in fog", 1, kGroundInFog, 0, 0, false},
        {"kind 8 in fog", 8, kGroundInFog, 0, 0, true},
        {"dead", 2, kGroundVisible, 2007, 0, false},
        {"stealthed", 2, kGroundVisible, 1050, 1, false},
        {"stealth 2", 2, kGroundVisible, 1050, 2, false},
        {"untargetable", 2, kGroundVisible, 2108, 1, false},
        {"no outline", 2, kGroundVisible, 2146, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetGround(c.fog);
        ref_ptr<CPlayer> unit = AddUnit(5, {0, 100, 0}, c.kind, 4);
        if (c.key) unit->SetInfo(c.key, c.value);
        // Leaving a highlighted unit at the end of a round fires an event too, which would spoil
        // the next count.
        Fired().clear();
        HoverAt(320, 240);
        EXPECT_EQ(GetCursorController()->GetHoveredUnitId(), c.highlighted ? 5u : 0u);
        EXPECT_EQ(unit->IsEdgeEnabled(), c.highlighted && c.key != 2146);
        EXPECT_EQ(Fired().size(), c.highlighted ? 1u : 0u);
        HoverAt(10, 10);
        // The next round registers its own unit under id 5.
        CPlayerMgr::GetInstance()->DelPlayer(5);
    }
}

TEST_F(Hover, TheSkillCursorStaysUntilAnotherFileIsSet)
{
    SetGround(kGroundVisible);
    AddUnit(7, {0, 100, 0}, 2, 4);
    GetCursorController()->SetCursorFile("data/cursor/Skill.ani");
    Pump();
    HoverAt(320, 240);
    HoverAt(10, 10);
    EXPECT_NE(CursorFile().find("Skill.ani"), std::string::npos);
    // One event for entering and one for leaving: the skill cursor holds back the cursor change
    // but not the hover itself.
    EXPECT_EQ(Fired().size(), 2u);

    GetCursorController()->SetCursorFile("data\\cursor\\Normal_New.ani");
    HoverAt(320, 240);
    EXPECT_NE(CursorFile().find("target.ani"), std::string::npos);
}

TEST_F(Hover, TheOutlineFlashStepsEveryDrawnUnit)
{
    ref_ptr<CPlayer> unit = AddUnit(5, {0, 100, 0});
    unit->m_bEdgeFlash = 1;
    Render();
    UpdateEdgeFlashes();
    EXPECT_EQ(unit->m_nEdgeFlashStep, 1);
    // A hidden unit drops out of the drawn units at the next render, so the second update passes
    // it by and the step stays at 1.
    unit->SetVisible(false);
    Render();
    UpdateEdgeFlashes();
    EXPECT_EQ(unit->m_nEdgeFlashStep, 1);
}

TEST_F(Hover, TheHoveredUnitKeepsItsOutlineWhenItsFlashEnds)
{
    SetGround(kGroundVisible);
    ref_ptr<CPlayer> hovered = AddUnit(7, {0, 100, 0}, 2, 4);
    ref_ptr<CPlayer> other = AddUnit(8, {1000, 100, 0}, 2, 4);
    HoverAt(320, 240);
    ASSERT_EQ(GetCursorController()->GetHoveredUnitId(), 7u);
    for (CPlayer* unit : {hovered.get(), other.get()}) {
        unit->SetEdgeEnabled(true, false);
        unit->m_bEdgeFlash = 1;
        // From step 24 a single update ends the flash. Both units get the same outline and step,
        // so being hovered is what sets them apart.
        unit->m_nEdgeFlashStep = 24;
        unit->UpdateEdgeFlash();
        EXPECT_FALSE(unit->m_bEdgeFlash);
    }
    EXPECT_TRUE(hovered->IsEdgeEnabled());
    EXPECT_FALSE(other->IsEdgeEnabled());
}

}  // namespace
}  // namespace pickingtest
