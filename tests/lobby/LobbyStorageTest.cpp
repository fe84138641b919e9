// Storage, the store, the altar and gold as the scripts see them: value orders, result codes,
// the keyed record list and the compose trace.
#include "LobbyFeatureFixture.h"
#include "win32_shell.h"

namespace {
using qlob::IZorvUserHandler;

// The fields a to d hold 1 to 4, so the order in the event can be read off directly: 5:3:4:2:1 is
// the key followed by c, d, b and a.
qlob::SKeyedRecord Keyed(uint32_t key)
{
    qlob::SKeyedRecord record;
    record.key = key;
    record.a = 1;
    record.b = 2;
    record.c = 3;
    record.d = 4;
    // This value does not fit in 32 bits, so cutting it on the way to Lua would change the printed
    // number.
    record.e = -5000000000LL;
    record.f = 6;
    return record;
}

// The keys are listed in stored order, which shows which entry was removed or dropped. Each key is
// followed by a space, hence the trailing one in "5 6 ".
std::string Keys(const CLobbyState& state)
{
    std::string out;
    for (uint32_t key : state.m_keyedRecords) out += std::to_string(key) + " ";
    return out;
}
}  // namespace

// The values inside each record differ, so the expected texts pin down the order of the arguments
// as well as their values.
TEST_F(LobbyFeatureFixture, StorageAndStoreResultsHandTheirValuesOverInTheirOrders)
{
    const qlob::SStorageItem items[] = {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}};
    const qlob::SValuePair pairs[] = {{1, 2}};
    const qlob::SValueTriple triples[] = {{1, 2, 3}};
    // The first value has its top bit set and reaches the scripts as -2147483648. Ware events keep
    // this signed form, unlike the spirit ids, which arrive positive.
    const qlob::SWareInfo ware{0x80000000u, 2, 3, 1};
    // The fourth value leads the event and the 99 does not appear in it at all: the scripts get
    // 4:1:2:3.
    const qlob::SWarePrice price{99, 1, 2, 4, 3};
    const qlob::SWarePurchase purchase{1, 2, 3, 4, 5};
    // Result codes outside the expected range are folded into one value: for OnUpLevHero both 9
    // and -1 become 5, for fragments -1 becomes 2, and for gems 5 becomes 2. The 7 is handed over
    // only with result 0. In 20086, 0x12345 keeps its low 16 bits, 0x2345 or 9029, while the final
    // -70000 passes uncut.
    ExpectRows({
        {"items: the third and fourth swapped", [&](IZorvUserHandler& h) { h.OnStorageItemList(items, 2); },
         "20056:1:2:4:3:5:6:7 20056:8:9:11:10:12:13:14"},
        {"item list missing with a count", [](IZorvUserHandler& h) { h.OnStorageItemList(nullptr, 2); }, ""},
        {"added item", [&](IZorvUserHandler& h) { h.OnAddStorageItem(items); }, "20076:1:2:4:3:5:6:7"},
        {"pairs second first", [&](IZorvUserHandler& h) { h.OnEvent20057(pairs, 1); }, "20057:2:1"},
        {"triples first third second", [&](IZorvUserHandler& h) { h.OnEvent20058(triples, 1); }, "20058:1:3:2"},
        {"up-level ok", [](IZorvUserHandler& h) { h.OnUpLevHero(0, 7); }, "20059:0:7"},
        {"up-level 3", [](IZorvUserHandler& h) { h.OnUpLevHero(3, 7); }, "20059:3"},
        {"up-level 9", [](IZorvUserHandler& h) { h.OnUpLevHero(9, 7); }, "20059:5"},
        {"up-level -1", [](IZorvUserHandler& h) { h.OnUpLevHero(-1, 7); }, "20059:5"},
        {"fragment", [](IZorvUserHandler& h) {
             h.OnComposeFragment(0);
             h.OnComposeFragment(1);
             h.OnComposeFragment(-1);
         },
         "20060:0 20060:1 20060:2"},
        {"gem", [](IZorvUserHandler& h) {
             h.OnComposeGem(1);
             h.OnComposeGem(5);
         },
         "20061:1 20061:2"},
        {"20086 low 16 bits, last value whole",
         [](IZorvUserHandler& h) { h.OnEvent20086(0x12345u, 0xFFFFFFFFu, 3, 4, 5, -70000); },
         "20086:9029:65535:3:4:5:-70000"},
        {"ware", [&](IZorvUserHandler& h) { h.OnEvent20073(&ware); }, "20073:-2147483648:2:3:1"},
        {"wares", [&](IZorvUserHandler& h) { h.OnEvent20062({ware, ware}); },
         "20062:-2147483648:2:3:1 20062:-2147483648:2:3:1"},
        {"price", [&](IZorvUserHandler& h) { h.OnQueryPrice(&price); }, "20074:4:1:2:3"},
        {"buy result 5 unchanged", [&](IZorvUserHandler& h) { h.OnBuyWare(&purchase); }, "20075:5:1:2:3:4"},
        {"null single records", [](IZorvUserHandler& h) {
             // A null record gives no event in any of these five calls. Event 20170 differs: it is
             // announced even for a null list.
             h.OnEvent20073(nullptr);
             h.OnQueryPrice(nullptr);
             h.OnBuyWare(nullptr);
             h.OnAddStorageItem(nullptr);
             h.OnEvent20079(nullptr);
         },
         ""},
        {"20170 empty", [](IZorvUserHandler& h) { h.OnEvent20170(nullptr, 0); }, "20170"},
        {"20170 missing with a count", [](IZorvUserHandler& h) { h.OnEvent20170(nullptr, 2); }, "20170"},
        {"forwards", [](IZorvUserHandler& h) {
             // The arguments are nearly all different, so a value sent under the wrong event
             // number or in the wrong place would change the text.
             h.OnEvent20054(1);
             h.OnEvent20055(2, 3);
             h.OnUpdateStorageItem(4, 5);
             h.OnEvent20081(6);
             h.OnUseStorageItem(2, 7, 8);
             h.OnEvent20144(9, 10, 11);
             h.OnEvent20064(12);
             h.OnEvent20130(13);
             h.OnEvent20131(14);
             h.OnEvent20136(15);
             h.OnEvent20137(16);
             h.OnEvent20132(17);
             h.OnExchgGold(18);
             h.OnEvent20133(19, 20, 21);
             h.OnEvent20134(22);
             h.OnEvent20135(23);
             h.OnEvent20148(24);
         },
         "20054:1 20055:2:3 20077:4:5 20081:6 20082:2:7:8 20144:9:10:11 20064:12 20130:13 20131:14 20136:15 "
         "20137:16 20132:17 20154:18 20133:19:20:21 20134:22 20135:23 20148:24"},
    });
}

// A key may be held more than once. A notice removes a single entry and is passed to the scripts
// only if an entry was there to remove.
TEST_F(LobbyFeatureFixture, KeyedRecordsAreKeptByKeyAndRemovedOnePerNotice)
{
    const qlob::SKeyedRecord records[] = {Keyed(5), Keyed(6)};
    // The key is the same as that of the first list record, so the state ends up holding 5 twice.
    const qlob::SKeyedRecord single = Keyed(5);
    ExpectRows({
        {"one", [&](IZorvUserHandler& h) { h.OnEvent20079(&single); }, "20079:5:3:4:2:1:-5000000000:6"},
        {"list", [&](IZorvUserHandler& h) { h.OnEvent20078(records, 2); },
         "20078:5:3:4:2:1:-5000000000:6 20078:6:3:4:2:1:-5000000000:6"},
        {"list missing with a count", [](IZorvUserHandler& h) { h.OnEvent20078(nullptr, 2); }, ""},
        {"key never delivered", [](IZorvUserHandler& h) { h.OnEvent20080(9); }, ""},
        {"first 5", [](IZorvUserHandler& h) { h.OnEvent20080(5); }, "20080:5"},
    });
    // The deliveries stored 5, then 5 and 6. The notice for key 9 found nothing, and the first
    // notice for 5 took one of the two, leaving 5 and 6.
    EXPECT_EQ(Keys(State()), "5 6 ");
    ExpectRows({
        {"second 5", [](IZorvUserHandler& h) { h.OnEvent20080(5); }, "20080:5"},
        {"no 5 left", [](IZorvUserHandler& h) { h.OnEvent20080(5); }, ""},
    });
    EXPECT_EQ(Keys(State()), "6 ");

    // With a limit of 2 and one key already held, the next two records exceed it by one.
    State().m_nMaxListEntries = 2;
    Deliver([&](IZorvUserHandler& h) { h.OnEvent20078(records, 2); });
    // The list grows from 6 to 6, 5, 6 and loses its front entry. Dropping the newest instead
    // would leave "6 5 ".
    EXPECT_EQ(Keys(State()), "5 6 ");  // the oldest key went
}

TEST_F(LobbyFeatureFixture, AComposedItemLeavesItsTraceInTheDebugOutput)
{
    // Output from earlier tests is cleared, so the last line can only come from this delivery.
    win32layer::ClearShellRecords();
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int
    // before the minus is applied.
    Deliver([](IZorvUserHandler& h) { h.OnComposeItem(4294967295u, -2147483647 - 1, 3); });
    // The same first value appears in two forms: the event hands it over signed, as -1, and the
    // trace prints it unsigned, as 4294967295.
    EXPECT_EQ(Calls(), "20152:-1:-2147483648:3");
    const std::vector<std::string> output = win32layer::DebugOutput();
    // This has to be an ASSERT, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), "★★★★★★★★★★★合成物品：4294967295, -2147483648, 3★★★★★★★★★★");
}
