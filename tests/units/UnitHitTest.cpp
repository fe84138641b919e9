// The shared hit rule of skill effects: which units a hit box reports.
#include <gtest/gtest.h>

#include "UnitsFixture.h"
#include "units/LocalHero.h"
#include "units/UnitHitTest.h"

namespace unitstest {
namespace {

// One row of the table: a single unit, the filter it is tested under and whether it must be
// reported. Rows differ from the plain hit in few values, so a failing row points at one
// condition.
struct HitCase {
    const char* what;
    int kind;
    int life;
    int noHit;  // attribute 2500
    int camp;
    int campFilter;
    float x;  // the unit's box is 2 wide around x; the hit box spans x 0..2
    bool hit;
};

class UnitHitTest : public UnitsTest {};

TEST_F(UnitHitTest, FilterTable)
{
    // The hit box ends at x = 2 and a unit reaches 1 to each side. At x = 3 it starts exactly at 2
    // and still counts; at 3.01 it starts at 2.01 and does not.
    const zeph::AxisAlignedBox hitBox(zeph::Vector3(0, -1, 0), zeph::Vector3(2, 1, 15));
    const int localCamp = 1;
    const HitCase cases[] = {
        {"hero of another camp", 1, 10, 0, 2, 2, 1, true},
        {"simple unit", 2, 10, 0, 2, 2, 1, true},
        {"kind 3 is never hit", 3, 10, 0, 2, 2, 1, false},
        {"kind 0 is never hit", 0, 10, 0, 2, 2, 1, false},
        {"dead", 1, 0, 0, 2, 2, 1, false},
        {"negative life", 1, -5, 0, 2, 2, 1, false},
        {"excluded by 2500", 1, 10, 1, 2, 2, 1, false},
        {"own camp under filter 2", 1, 10, 0, 1, 2, 1, false},
        {"own camp under filter 1", 1, 10, 0, 1, 1, 1, true},
        {"other camp under filter 1", 1, 10, 0, 2, 1, 1, false},
        {"own camp under filter 0", 1, 10, 0, 1, 0, 1, true},
        {"other camp under filter 0", 1, 10, 0, 2, 0, 1, true},
        {"unknown filter admits none", 1, 10, 0, 2, 7, 1, false},
        {"boxes touching meet", 1, 10, 0, 2, 2, 3, true},
        {"boxes apart", 1, 10, 0, 2, 2, 3.01f, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        ref_ptr<CPlayer> unit = AddUnit(7, c.x, 0, 1.0f, c.life, c.camp);
        unit->SetInfo(2101, c.kind);
        unit->SetInfo(2500, c.noHit);
        // The owner is id 1, which is not registered here, so the rule for owners cannot hide unit
        // 7.
        const std::vector<uint64_t> hits = CollectUnitsHit(1, c.campFilter, localCamp, hitBox);
        EXPECT_EQ(hits.size(), c.hit ? 1u : 0u);
        // Id 7 is used again by the next row, so the unit must leave the registry first.
        CPlayerMgr::GetInstance()->DelPlayer(7);
    }
}

TEST_F(UnitHitTest, OwnerNeverHitAndOnlyTheOwnersClientReports)
{
    // An infinite box and a filter for any camp leave the owner rule as the only reason to drop
    // unit 1.
    const zeph::AxisAlignedBox everywhere(zeph::AxisAlignedBox::EXTENT_INFINITE);
    AddUnit(1, 0, 0)->SetInfo(2101, 1);
    AddUnit(2, 0, 0)->SetInfo(2101, 2);
    EXPECT_EQ(CollectUnitsHit(1, kHitAnyCamp, 0, everywhere), std::vector<uint64_t>{2});
    // A default-constructed box is empty and meets nothing, not even units at the origin.
    EXPECT_TRUE(CollectUnitsHit(1, kHitAnyCamp, 0, zeph::AxisAlignedBox()).empty());

    // The fixture sets a local hero id that no unit has, so nobody owns the effect until the id is
    // set below.
    EXPECT_FALSE(LocalHeroOwning(1));
    SetLocalHeroId(2);
    EXPECT_FALSE(LocalHeroOwning(1));
    EXPECT_TRUE(LocalHeroOwning(2));
}

}  // namespace
}  // namespace unitstest
