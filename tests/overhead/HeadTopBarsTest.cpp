#include <cmath>

#include "Ludrack/world/GameObj.h"
#include "OverheadFixture.h"
#include "units/LocalHero.h"

namespace overheadtest {
namespace {

using Tessaryn::OverlayItem;

class HeadTopBars : public OverheadTest {};

// One frame of a local hero (id 10, camp 1) at the given life; the hero bar's items.
struct HeroFrame {
    std::vector<OverlayItem> items;
    float barX = 0;
    float Left(const char* name, size_t i = 0) const { return Named(items, name).at(i).area.left - barX; }
};

TEST_F(HeadTopBars, HeroBarFillsLightMarkerTrailAndSeparators)
{
    ref_ptr<CPlayer> hero = AddUnit(10, {0, 100, 0}, 1, 1, 1000, 1000);
    SetLocalHeroId(10);
    auto frame = [&](int life) {
        hero->SetInfo(2007, life);
        HeroFrame f;
        f.items = DrawBars();
        // The frame (slot 0) is at sx - 62; the bar at sx - 28.
        // The local hero is drawn twice a frame: in its group, then again on top.
        const auto box = Named(f.items, "NewBlood/BloodBox");
        EXPECT_EQ(box.size(), 2u);
        if (!box.empty()) f.barX = box[0].area.left + 62 - 28;
        return f;
    };

    HeroFrame full = frame(1000);
    ASSERT_EQ(Named(full.items, "NewBlood/BloodBlue").size(), 2u);
    EXPECT_EQ(Named(full.items, "NewBlood/BloodBlue")[0].area.width(), kBarWidth);
    EXPECT_TRUE(Named(full.items, "NewBlood/BloodBoxLight").empty()) << "no marker at full life";
    // Maximum life 1000: five segments, four marks spread over 106 pixels (c = 21, r = 1).
    const auto marks = Named(full.items, "NewBlood/BloodParting");
    ASSERT_EQ(marks.size(), 8u);
    const float expected[] = {21, 43, 64, 85};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(full.Left("NewBlood/BloodParting", i), expected[i]) << i;
    EXPECT_EQ(Named(full.items, "NewBlood/BloodBoxSelf").size(), 2u) << "friendly camp box";

    // A loss of 300 in one frame: fill 74, a white trail of 31 right of it.
    HeroFrame hit = frame(700);
    EXPECT_EQ(Named(hit.items, "NewBlood/BloodBlue")[0].area.width(), 74);
    ASSERT_EQ(Named(hit.items, "NewBlood/BloodWhite").size(), 2u);
    EXPECT_EQ(Named(hit.items, "NewBlood/BloodWhite")[0].area.width(), 31);
    EXPECT_EQ(hit.Left("NewBlood/BloodWhite"), 74);
    // The trail shrinks by one pixel per step of more than 40 ms, not in between.
    const int widths[] = {30, 30, 29, 28};
    const DWORD waits[] = {0, 20, 21, 41};
    for (size_t i = 0; i < 4; ++i) {
        s_uNow += waits[i];
        frame(700);
        EXPECT_EQ(m_pHeadTops->m_mapTrailWidth[10], widths[i]) << i;
    }
    // Healing of more than 10 clears it.
    frame(720);
    EXPECT_EQ(m_pHeadTops->m_mapTrailWidth[10], 0);

    // Half life: fill 53, the marker's left edge 50 pixels right of the bar.
    HeroFrame half = frame(500);
    EXPECT_EQ(Named(half.items, "NewBlood/BloodBlue")[0].area.width(), 53);
    ASSERT_EQ(Named(half.items, "NewBlood/BloodBoxLight").size(), 2u);
    EXPECT_EQ(half.Left("NewBlood/BloodBoxLight"), 50);
}

TEST_F(HeadTopBars, LevelAndHeroesWithoutALifeScale)
{
    ref_ptr<CPlayer> hero = AddUnit(10, {0, 100, 0}, 1, 1, 1000, 1000);
    SetLocalHeroId(10);
    auto levelX = [&](int level) {
        hero->SetInfo(2029, level);
        const auto texts = Named(DrawBars(), std::to_string(level));
        EXPECT_EQ(texts.size(), 2u) << level;
        return texts.empty() ? 0.0f : texts[0].area.left;
    };
    EXPECT_EQ(levelX(9) - levelX(10), 3.0f);
    // The longest level text is cut to its bounds.
    hero->SetInfo(2029, -2147483647 - 1);
    EXPECT_EQ(Named(DrawBars(), "-214748").size(), 2u) << "cut to seven characters";

    // Maximum life 0 (or below) gives no ratio: the hero's bar is not drawn, nothing divides,
    // and the damage trail seen from the frame before keeps a sound width.
    for (int maxLife : {0, -5}) {
        hero->SetInfo(2006, 1000);
        hero->SetInfo(2007, 900);
        DrawBars();
        hero->SetInfo(2006, maxLife);
        hero->SetInfo(2007, 100);
        const auto items = DrawBars();
        EXPECT_TRUE(Named(items, "NewBlood/BloodBlue").empty()) << maxLife;
        EXPECT_GE(m_pHeadTops->m_mapTrailWidth[10], 0) << maxLife;
        EXPECT_LE(m_pHeadTops->m_mapTrailWidth[10], kBarWidth) << maxLife;
        for (const OverlayItem& item : items) EXPECT_TRUE(std::isfinite(item.area.width())) << item.label();
    }
}

TEST_F(HeadTopBars, UnitsAreSortedByVisibilityStealthAndFog)
{
    auto unit = [](int kind, int camp, int stealth, int detected, bool visible) {
        ref_ptr<CPlayer> u(new CPlayer());
        u->SetInfo(2101, kind);
        u->SetInfo(1044, camp);
        u->SetInfo(1050, stealth);
        u->SetInfo(2138, detected);
        u->SetVisible(visible);
        return u;
    };
    using G = CHeadTopMgr::Group;
    constexpr int kFog = 3, kSeen = 2;
    struct Case {
        const char* name;
        int kind, camp, stealth, detected;
        bool visible;
        int fog;
        G group;
    } cases[] = {
        {"enemy creep in view", 2, 2, 0, 0, true, kSeen, G::kUnit},
        {"enemy creep in fog", 2, 2, 0, 0, true, kFog, G::kNone},
        {"enemy creep in fog, revealed (2138 = 1)", 2, 2, 0, 1, true, kFog, G::kUnit},
        {"own creep in fog", 2, 1, 0, 0, true, kFog, G::kNone},
        {"hidden creep", 2, 1, 0, 0, false, kSeen, G::kNone},
        {"stealthed enemy creep, undetected", 2, 2, 1, 0, true, kSeen, G::kNone},
        {"stealthed enemy hero, undetected", 1, 2, 1, 0, true, kSeen, G::kNone},
        {"stealthed enemy hero, detected", 1, 2, 1, 1, true, kSeen, G::kOtherHero},
        {"stealthed own hero", 1, 1, 1, 0, true, kSeen, G::kOwnHero},
        {"enemy hero in fog", 1, 2, 0, 0, true, kFog, G::kOtherHero},
        {"hidden hero", 1, 1, 0, 0, false, kSeen, G::kNone},
    };
    for (const Case& c : cases) {
        const ref_ptr<CPlayer> u = unit(c.kind, c.camp, c.stealth, c.detected, c.visible);
        EXPECT_EQ(CHeadTopMgr::GroupOf(*u, nullptr, 1, c.fog), c.group) << c.name;
    }
}

TEST_F(HeadTopBars, UmpireWithoutHeroSeesCampOneAsFriends)
{
    CGameObj::Instance()->m_nUmpireFlag = 1;
    AddUnit(1, {-10, 100, 0}, 2, 1, 50, 100);
    AddUnit(2, {10, 100, 0}, 2, 0, 50, 100);
    AddUnit(3, {0, 100, 0}, 1, 1, 500, 1000);
    auto items = DrawBars();
    EXPECT_EQ(Named(items, "NewBlood/Blood_SoldierGreen").size(), 1u);
    EXPECT_EQ(Named(items, "NewBlood/Blood_SoldierRed").size(), 1u);
    EXPECT_EQ(Named(items, "NewBlood/BloodBlue").size(), 1u);
    EXPECT_EQ(Named(items, "NewBlood/BloodBoxSelf").size(), 1u);

    // Without hero, umpire flag or observer game mode nothing is drawn.
    CGameObj::Instance()->m_nUmpireFlag = 0;
    EXPECT_TRUE(DrawBars().empty());
}

TEST_F(HeadTopBars, AttachedBarNeedsItsHost)
{
    AddUnit(10, {0, 100, 0}, 1, 1, 1000, 1000);
    SetLocalHeroId(10);
    ref_ptr<CPlayer> bar = AddUnit(20, {0, 100, 0}, 2003, 1, 50, 100);
    bar->SetInfo(2142, 4);
    bar->SetInfo(2140, 99);  // no such unit
    EXPECT_TRUE(Named(DrawBars(), "Blood/BloodWhite").empty());
    bar->SetInfo(2140, 10);
    const auto items = DrawBars();
    EXPECT_EQ(Named(items, "Blood/BloodWhite").size(), 1u);
    ASSERT_EQ(Named(items, "Blood/BloodGreen").size(), 1u);
    EXPECT_EQ(Named(items, "Blood/BloodGreen")[0].area.width(), 53);
    EXPECT_EQ(Named(items, "NewBlood/BloodParting").size(), 3u + 2 * 4u) << "its three marks and the hero's four, twice";
}

TEST_F(HeadTopBars, PointedHeroShowsNameAndTitleInCampColours)
{
    ref_ptr<CPlayer> hero = AddUnit(10, {0, 100, 0}, 1, 1, 1000, 1000);
    ref_ptr<CPlayer> enemy = AddUnit(11, {5, 100, 0}, 1, 2, 1000, 1000);
    SetLocalHeroId(10);
    hero->SetStringInfo(1408, "Ayla");
    enemy->SetStringInfo(1408, "Brum");
    enemy->SetStringInfo(1410, "Iron");
    enemy->SetStringInfo(1411, "Hand");
    m_pHeadTops->SetPointedUnitId(11);
    auto items = DrawBars();
    EXPECT_TRUE(Named(items, "Ayla").empty()) << "only the pointed hero";
    ASSERT_EQ(Named(items, "Brum").size(), 1u);
    EXPECT_EQ(Named(items, "Brum")[0].colour, 0xFFFF0000u);
    ASSERT_EQ(Named(items, "Iron Hand").size(), 1u);
    EXPECT_EQ(Named(items, "Iron Hand")[0].xScale, 0.5f);

    m_pHeadTops->SetPointedUnitId(10);
    items = DrawBars();
    ASSERT_EQ(Named(items, "Ayla").size(), 2u) << "the local hero, drawn again on top";
    EXPECT_EQ(Named(items, "Ayla")[0].colour, 0xFF00FF00u);

    // Names are off without the settings file's Switch.
    m_pHeadTops->m_nSwitch = 0;
    EXPECT_TRUE(Named(DrawBars(), "Ayla").empty());
}

}  // namespace
}  // namespace overheadtest
