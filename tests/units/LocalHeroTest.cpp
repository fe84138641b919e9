// The local hero and the control unit: found by the ids the scripts stored, which only a
// non-zero id replaces.
#include "UnitsFixture.h"
#include "units/LocalHero.h"

namespace unitstest {
namespace {

using LocalHero = UnitsTest;

TEST_F(LocalHero, StoredIdsFindRegisteredUnitsAndZeroKeepsTheLastOne)
{
    // Both ids follow the same rules, so one row of function pointers for each lets the same steps
    // run on both.
    struct Lookup {
        const char* name;
        void (*set)(uint32_t);
        uint32_t (*get)();
        ref_ptr<CPlayer> (*find)();
    };
    const Lookup lookups[] = {{"hero", SetLocalHeroId, GetLocalHeroId, GetHeroPlayer},
                              {"control", SetControlPlayerId, GetControlPlayerId, GetControlPlayer}};
    ref_ptr<CPlayer> seven = AddUnit(7, 0, 0);
    ref_ptr<CPlayer> high = AddUnit(0x80000001u, 0, 0);
    // Sign extension makes this unit's key 0xFFFFFFFF80000002. Storing 0x80000002 has to look up
    // 0x0000000080000002, which no unit has.
    AddUnit(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(0x80000002u))), 0, 0);
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.name);
        EXPECT_FALSE(l.find()) << "the stored id names no unit";
        l.set(7);
        EXPECT_EQ(l.find().get(), seven.get());
        l.set(0);
        EXPECT_EQ(l.get(), 7u);
        EXPECT_EQ(l.find().get(), seven.get()) << "0 is ignored";
        l.set(0x80000001u);
        EXPECT_EQ(l.find().get(), high.get()) << "widened with a zero upper half";
        l.set(0x80000002u);
        EXPECT_FALSE(l.find()) << "never widened with its sign";
        CPlayerMgr::GetInstance()->DelPlayer(7);
        l.set(7);
        EXPECT_FALSE(l.find()) << "no unit has the id any more";
        // The next row looks for unit 7 again. It can be put back because the local reference kept
        // it alive after the deletion.
        CPlayerMgr::GetInstance()->AddPlayer(7, seven.get());
    }
}

}  // namespace
}  // namespace unitstest
