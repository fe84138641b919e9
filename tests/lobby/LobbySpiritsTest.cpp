// Spirits as the scripts see them: the spirit list, searches, sales and devouring.
#include "LobbyFeatureFixture.h"

namespace {
using qlob::IZorvUserHandler;
}  // namespace

// Event 20106 only says that the list changed, so the values have to be checked in the cache.
TEST_F(LobbyFeatureFixture, TheSpiritListIsReplacedByEveryListAndAnnouncedWithoutArguments)
{
    // The first id has its top bit set and the second record is negative after its id, so a wrong
    // sign conversion in either direction shows.
    const qlob::SSpiritInfo spirits[] = {{0x80000000u, 1, 2, 3}, {9, -1, -2, -3}};
    Deliver([&](IZorvUserHandler& h) { h.OnQueryRoleSpirit(spirits, 2); });
    EXPECT_EQ(Calls(), "20106");
    const auto& kept = State().GetOnQueryRoleSpirit();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].m_uId, 0x80000000u);
    EXPECT_EQ(kept[1].m_nSpiritId, -1);
    EXPECT_EQ(kept[1].m_nExp, -3);
    // The array is still passed here, so the count alone decides: 0 empties the two kept entries,
    // and the scripts are told all the same.
    ExpectRows({
        {"count 0 empties it", [&](IZorvUserHandler& h) { h.OnQueryRoleSpirit(spirits, 0); }, "20106"},
    });
    EXPECT_TRUE(State().GetOnQueryRoleSpirit().empty());
    // A null list with a count of 4 must not be read. It is treated as an empty list and is still
    // announced.
    Deliver([](IZorvUserHandler& h) { h.OnQueryRoleSpirit(nullptr, 4); });
    EXPECT_TRUE(State().GetOnQueryRoleSpirit().empty());
    EXPECT_EQ(Calls(), "20106");
}

// An id such as 0x80000000 has to reach Lua as 2147483648, not as -2147483648.
TEST_F(LobbyFeatureFixture, SpiritResultsCarryTheirValuesAndTopBitIdsArrivePositive)
{
    const qlob::SSpiritSearch found[] = {{1, 2, 0x80000000u, 4, {}}, {5, 6, 7, 8, {}}};
    // The first id has its top bit set, so the lists of ids are covered as well: 0x80000001
    // arrives as 2147483649.
    const uint32_t ids[] = {0x80000001u, 2, 3};
    // As a signed number this id would read -1. Event 20116 puts it before 11, 12 and 13, whereas
    // 20117 puts it after them and before the list of ids.
    const qlob::SSpiritInfo spirit{0xFFFFFFFFu, 11, 12, 13};
    // The last argument of 20107 tells a single search (0) from a one-key search (1), and a
    // one-key search ends with 20108 and the count, even when that is 0. A null record gives no
    // event for a search, but devouring still reports its result with zeros in place of the
    // record. A null id list with a count adds no ids.
    ExpectRows({
        {"single search", [&](IZorvUserHandler& h) { h.OnSearchSpiritArea(found); }, "20107:1:2:2147483648:4:0"},
        {"single search without a record", [](IZorvUserHandler& h) { h.OnSearchSpiritArea(nullptr); }, ""},
        {"one-key search", [&](IZorvUserHandler& h) { h.OnSearchSpiritAreaOneKey(found, 2); },
         "20107:1:2:2147483648:4:1 20107:5:6:7:8:1 20108:2"},
        {"one-key search count 0", [&](IZorvUserHandler& h) { h.OnSearchSpiritAreaOneKey(found, 0); }, "20108:0"},
        {"sell", [](IZorvUserHandler& h) { h.OnSellSpirit(1, 0x80000000u); }, "20109:1:2147483648"},
        {"one-key sell of three", [&](IZorvUserHandler& h) { h.OnSellSpiritOneKey(0, ids, 3); },
         "20110:0:2147483649:2:3"},
        {"pick up", [](IZorvUserHandler& h) { h.OnPickupSpirit(2, 5); }, "20111:2:5"},
        {"one-key pick-up without ids", [](IZorvUserHandler& h) { h.OnPickupSpiritOneKey(3, nullptr, 2); },
         "20112:3"},
        {"unlock", [](IZorvUserHandler& h) { h.OnUnLockSpiritBagCell(1, 2, 3); }, "20113:1:2:3"},
        {"equip", [](IZorvUserHandler& h) { h.OnEquipSpirit(0, 0x80000000u, 3, 4); }, "20114:0:2147483648:3:4"},
        {"unequip", [](IZorvUserHandler& h) { h.OnUnEquipSpirit(0, 7, 3); }, "20115:0:7:3"},
        {"devour", [&](IZorvUserHandler& h) { h.OnDevourSpirit(-1, 0x80000000u, 3, 4, 5, &spirit); },
         "20116:-1:2147483648:3:4:5:4294967295:11:12:13"},
        {"devour without a record", [](IZorvUserHandler& h) { h.OnDevourSpirit(1, 2, 3, 4, 5, nullptr); },
         "20116:1:2:3:4:5:0:0:0:0"},
        {"one-key devour", [&](IZorvUserHandler& h) { h.OnDevourSpiritOneKey(1, &spirit, ids, 2); },
         "20117:1:11:12:13:4294967295:2147483649:2"},
        {"one-key devour without a record", [&](IZorvUserHandler& h) { h.OnDevourSpiritOneKey(1, nullptr, ids, 0); },
         "20117:1:0:0:0:0"},
        {"fuse", [](IZorvUserHandler& h) { h.OnFuseSpirit(1, -2, 0x80000000u); }, "20118:1:-2:2147483648"},
        {"forwards", [](IZorvUserHandler& h) {
             // Three results with different values in one delivery show that each goes to its own
             // event number.
             h.OnEvent20119(1);
             h.OnEvent20120(2);
             h.OnEvent20121(3);
         },
         "20119:1 20120:2 20121:3"},
    });
}
