// Where and whether the overhead bars are drawn: own heroes, the anchor above a unit, the name's
// height, places that are no numbers, the separator span and the countdown of a hero's creep.
#include <array>
#include <cmath>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "Ludrack/view/ScreenPixel.h"
#include "OverheadFixture.h"
#include "units/LocalHero.h"
#include "zeph_camera.h"

namespace overheadtest {
namespace {

using Tessaryn::OverlayItem;
using HeadTopPlaces = OverheadTest;

TEST_F(HeadTopPlaces, HeroesOfTheViewersCampAreItsOwn)
{
    using G = CHeadTopMgr::Group;
    constexpr int kFog = 3, kSeen = 2;
    ref_ptr<CPlayer> owner(new CPlayer());
    owner->SetLook(7);
    struct Row {
        const char* what;
        int kind, camp, look;
        bool owned;
        int fog;
        G group;
    };
    const Row rows[] = {
        {"own hero in view", 1, 1, 0, false, kSeen, G::kOwnHero},
        {"own hero in fog", 1, 1, 0, false, kFog, G::kOwnHero},
        {"enemy hero in view", 1, 2, 0, false, kSeen, G::kOtherHero},
        {"own unit with its owner's look", 2, 1, 7, true, kSeen, G::kOwnHero},
        {"enemy unit with its owner's look", 2, 2, 7, true, kFog, G::kOtherHero},
        {"own unit with a look of its own", 2, 1, 3, true, kSeen, G::kUnit},
    };
    for (const Row& row : rows) {
        ref_ptr<CPlayer> u(new CPlayer());
        u->SetInfo(2101, row.kind);
        u->SetInfo(1044, row.camp);
        u->SetLook(row.look);
        u->SetVisible(true);
        EXPECT_EQ(CHeadTopMgr::GroupOf(*u, row.owned ? owner.get() : nullptr, 1, row.fog), row.group) << row.what;
    }
}

// A creep's bar frame sits at the screen point of its box top raised by its role's bar height.
TEST_F(HeadTopPlaces, TheBarHangsAboveTheUnitsBoxAtItsHeight)
{
    SetLocalHeroId(10);
    AddUnit(10, {-30, 100, 0}, 1, 1, 1000, 1000);
    ref_ptr<CPlayer> creep = AddUnit(20, {0, 100, 0}, 2, 1, 50, 100);
    for (float z : {0.0f, 4.0f, -3.0f}) {
        creep->SetPos(zeph::Vector3(0, 100, z));
        const auto frames = Named(DrawBars(), "NewBlood/BloodBox_Soldier");
        ASSERT_EQ(frames.size(), 1u) << z;
        const float barHeight = GetRoleInfoMgr()->GetBloodBarHeight(creep->GetInfoInt(1043));
        const zeph::Vector3 screen = zeph::GetCamera()->WorldToScreen(zeph::Vector3(0, 100, z + 2 + barHeight));
        const int sy = ScreenPixel(screen.y);
        EXPECT_EQ(frames[0].area.top, ScreenPixel(sy + m_pHeadTops->GetLayoutValue(8))) << z;
    }
}

TEST_F(HeadTopPlaces, UnitsAtPlacesThatAreNoNumbersGetNoBar)
{
    SetLocalHeroId(10);
    ref_ptr<CPlayer> hero = AddUnit(10, {0, 100, 0}, 1, 1, 1000, 1000);
    ref_ptr<CPlayer> creep = AddUnit(20, {5, 100, 0}, 2, 1, 50, 100);
    const float nan = std::nanf("");
    const zeph::Vector3 places[] = {{nan, 100, 0}, {0, nan, 0}, {0, 100, nan}, {INFINITY, 100, 0}};
    for (const zeph::Vector3& at : places) {
        creep->SetPos(at);
        const auto items = DrawBars();
        EXPECT_TRUE(Named(items, "NewBlood/BloodBox_Soldier").empty()) << at.x << " " << at.y << " " << at.z;
        EXPECT_EQ(Named(items, "NewBlood/BloodBlue").size(), 2u) << "the hero still has its bar";
        for (const OverlayItem& item : items) {
            EXPECT_TRUE(std::isfinite(item.area.left) && std::isfinite(item.area.top)) << item.label();
        }
    }
    hero->SetPos(zeph::Vector3(nan, 100, 0));
    creep->SetPos(zeph::Vector3(5, 100, 0));
    const auto items = DrawBars();
    EXPECT_TRUE(Named(items, "NewBlood/BloodBlue").empty());
    EXPECT_EQ(Named(items, "NewBlood/BloodBox_Soldier").size(), 1u);
}

TEST_F(HeadTopPlaces, ThePointedNameRisesByTheHeightOffset)
{
    SetLocalHeroId(10);
    ref_ptr<CPlayer> hero = AddUnit(10, {0, 100, 0}, 1, 1, 1000, 1000);
    hero->SetStringInfo(1408, "Ayla");
    m_pHeadTops->SetPointedUnitId(10);
    const auto top = [&](int offset) {
        m_pHeadTops->m_nBloodHeightOffset = offset;
        const auto items = DrawBars();
        const auto names = Named(items, "Ayla");
        const auto boxes = Named(items, "NewBlood/BloodBox");
        EXPECT_FALSE(names.empty() || boxes.empty()) << offset;
        return names.empty() || boxes.empty() ? 0.0f : names[0].area.top - boxes[0].area.top;
    };
    const float base = top(0);
    struct Row {
        int offset;
        float above;  // pixels above the name's place at offset 0
    };
    for (const Row row : {Row{24, 24}, Row{40, 40}, Row{-6, -6}})
        EXPECT_EQ(base - top(row.offset), row.above) << row.offset;
}

TEST_F(HeadTopPlaces, SeparatorsSpreadOverTheirSpanOrNoneWithoutOne)
{
    SetLocalHeroId(10);
    AddUnit(10, {0, 100, 0}, 1, 1, 1000, 1000);  // five segments of 200
    std::array<int, CHeadTopMgr::kLayoutValues> layout{};
    for (int n = 1; n <= CHeadTopMgr::kLayoutValues; ++n) layout[static_cast<size_t>(n - 1)] = m_pHeadTops->GetLayoutValue(n);
    struct Row {
        int span;
        size_t marks;  // the local hero is drawn twice
    };
    for (const Row row : {Row{0, 0}, Row{-3, 0}, Row{1, 0}, Row{3, 2 * 2}, Row{106, 2 * 4}}) {
        layout[8] = row.span;
        m_pHeadTops->SetLayoutValues(layout);
        EXPECT_EQ(Named(DrawBars(), "NewBlood/BloodParting").size(), row.marks) << row.span;
    }
}

// A friendly creep of a hero shows its countdown unless its attribute 2150 is 1.
TEST_F(HeadTopPlaces, AHerosCreepShowsItsCountdownUnlessItHasNone)
{
    SetLocalHeroId(10);
    AddUnit(10, {-30, 100, 0}, 1, 1, 1000, 1000);
    AddUnit(11, {30, 100, 0}, 2, 1, 100, 100);  // a creep that owns creeps
    ref_ptr<CPlayer> creep = AddUnit(20, {0, 100, 0}, 2, 1, 50, 100);
    creep->SetLook(5);  // not its owner's look, which would make it a hero
    struct Row {
        int owner, noCountdown, camp;
        size_t countdowns;
    };
    const Row rows[] = {
        {10, 0, 1, 1}, {10, 1, 1, 0}, {10, 2, 1, 1}, {10, -1, 1, 1},
        {11, 0, 1, 0},  // owned by a creep
        {0, 0, 1, 0},   // no owner
        {10, 0, 2, 0},  // an enemy's
    };
    for (const Row& row : rows) {
        creep->SetInfo(1049, row.owner);
        creep->SetInfo(2150, row.noCountdown);
        creep->SetInfo(1044, row.camp);
        // The countdown's box is a soldier's bar box beside the two creeps' own.
        EXPECT_EQ(Named(DrawBars(), "NewBlood/BloodBox_Soldier").size(), 2 + row.countdowns)
            << row.owner << " " << row.noCountdown << " " << row.camp;
    }
}

}  // namespace
}  // namespace overheadtest
