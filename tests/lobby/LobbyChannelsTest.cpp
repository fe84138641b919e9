// Channels as the scripts see them: the channel and member lists, their names kept in UTF-16,
// and the notices.
#include "LobbyFeatureFixture.h"

namespace {
using qlob::IZorvUserHandler;
}  // namespace

// A nonzero result does not protect the kept lists: result 1 still stores Bo, and result 3 with
// count 0 still empties the channels.
TEST_F(LobbyFeatureFixture, ChannelListsAreReplacedWhateverTheResultAndSkipNullEntries)
{
    std::u16string name = u"World";
    const qlob::SChannelInfo world{1, 2, name.c_str(), 0x80000000u, u"Ann", 100, 3};
    const qlob::SChannelInfo unnamed{5, 6, nullptr, 7, nullptr, 8, 9};
    const qlob::SChannelInfo* channels[] = {&world, nullptr, &unnamed};
    Deliver([&](IZorvUserHandler& h) { h.OnQueryChannelList(0, 42, channels, 3); });
    // The new text has the same length, so it lands in the buffer the entry was read from. A kept
    // pointer would now show XXXXX; the kept copy still shows World.
    name.assign(u"XXXXX");
    // The event reports the count as delivered, 3 with the null entry, while the kept list has 2.
    EXPECT_EQ(Calls(), "20160:0:3:42");  // result, count, value
    const auto& kept = State().QLOBGetQueryChannelList();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].m_strChanName, u"World");
    EXPECT_EQ(kept[0].ChanName(), "World");
    EXPECT_EQ(kept[0].OwnerName(), "Ann");
    EXPECT_EQ(kept[0].m_uOwnerId, 0x80000000u);
    EXPECT_EQ(kept[0].m_nUserCount, 3);
    EXPECT_EQ(kept[1].ChanName(), "");

    const qlob::SChannelRoleInfo member{0x80000009u, u"Bo", 2};
    const qlob::SChannelRoleInfo* members[] = {nullptr, &member};
    // Here too the null entry counts in the event: 2 reported, 1 kept.
    ExpectRows({
        {"members", [&](IZorvUserHandler& h) { h.OnQueryChannelRole(1, members, 2); }, "20161:1:2"},
    });
    ASSERT_EQ(State().QLOBGetQueryChannelRole().size(), 1u);
    EXPECT_EQ(State().QLOBGetQueryChannelRole()[0].m_uRoleId, 0x80000009u);
    EXPECT_EQ(State().QLOBGetQueryChannelRole()[0].RoleName(), "Bo");

    // The second row gives a count of 2 with no array, so the handler has to test the pointer
    // before it walks the entries.
    ExpectRows({
        {"failed list with count 0", [](IZorvUserHandler& h) { h.OnQueryChannelList(3, 1, nullptr, 0); },
         "20160:3:0:1"},
        {"members missing with a count", [](IZorvUserHandler& h) { h.OnQueryChannelRole(0, nullptr, 2); },
         "20161:0:2"},
    });
    EXPECT_TRUE(State().QLOBGetQueryChannelList().empty());
    EXPECT_TRUE(State().QLOBGetQueryChannelRole().empty());
}

TEST_F(LobbyFeatureFixture, ChannelNoticesForwardTheirValues)
{
    // The null text shows as nothing between two colons, and the large ids print unsigned:
    // 0x80000000 as 2147483648.
    const qlob::SChannelNotice notice{0x80000000u, u"t1", 2, 3, 4, nullptr, 0xFFFFFFFFu, u"t3", 5, 6};
    // A null notice fires no event, hence the empty text. The last row makes five calls in one
    // delivery, and their events come out in call order, joined by spaces.
    ExpectRows({
        {"20162", [&](IZorvUserHandler& h) { h.OnEvent20162(&notice); },
         "20162:2147483648:t1:2:3:4::4294967295:t3:5:6"},
        {"20162 null", [](IZorvUserHandler& h) { h.OnEvent20162(nullptr); }, ""},
        {"20164", [](IZorvUserHandler& h) { h.OnEvent20164(0x80000000u, -1, u"hey"); }, "20164:2147483648:-1:hey"},
        {"forwards", [](IZorvUserHandler& h) {
             h.OnEvent20156(1);
             h.OnEvent20157(2);
             h.OnEvent20158(3);
             h.OnEvent20159(4);
             h.OnEvent20163(5);
         },
         "20156:1 20157:2 20158:3 20159:4 20163:5"},
    });
}
