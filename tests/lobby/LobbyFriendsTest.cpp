// Friends, talk and reports as the scripts see them: the friend list and its statuses, talk,
// requests, the name list and the forwarding notices.
#include "LobbyFeatureFixture.h"
#include "support/LogCapture.h"

namespace {
using qlob::IZorvUserHandler;
using qlob::SFriendInfo;

SFriendInfo Friend(uint32_t id, const char16_t* name, uint8_t status, uint32_t value)
{
    SFriendInfo entry;
    entry.roleId = id;
    entry.name = name;
    entry.status = status;
    entry.value = value;
    return entry;
}

// The values sit at the sign edges: id 0x80000001 must reach the scripts unsigned, as 2147483649,
// while the value 0xFFFFFFFF must arrive signed, as -1.
const SFriendInfo kTwo[] = {Friend(0x80000001u, u"Ann", 1, 7), Friend(12, u"Bo", 0, 0xFFFFFFFFu)};

// Reads the stored list itself, so a test can compare it with the events. Each entry ends in a
// space, the last one too, as in "2:B 3:C ".
std::string FriendIds(const CLobbyState& state)
{
    std::string out;
    for (const SLobbyRoleInfo& f : state.m_friendList) out += std::to_string(f.m_uId) + ":" + f.m_strName + " ";
    return out;
}
}  // namespace

TEST_F(LobbyFeatureFixture, FriendListIsReplacedOnlyBySuccessAndEveryFriendIsAnnounced)
{
    // The rows share one state and build on each other. Ann and Bo from the first row must outlive
    // the failed list, or the status and talk rows would not find their names. A stranger's talk
    // is passed on with an empty name, while id 0 fires nothing.
    ExpectRows({
        {"list", [](IZorvUserHandler& h) { h.OnEnumerateFriends(0, kTwo, 2); },
         "20027:2147483649:Ann:1:7 20027:12:Bo:0:-1"},
        {"failed list keeps the old one", [](IZorvUserHandler& h) { h.OnEnumerateFriends(3, nullptr, 0); }, ""},
        {"status of a stranger: every friend, unchanged", [](IZorvUserHandler& h) { h.OnFriendStatus(99, 4); },
         "20035:2147483649:Ann:1 20035:12:Bo:0"},
        {"status of a friend", [](IZorvUserHandler& h) { h.OnFriendStatus(12, 2); },
         "20035:2147483649:Ann:1 20035:12:Bo:2"},
        {"talk from a friend", [](IZorvUserHandler& h) { h.OnFriendTalk(12, u"hi"); }, "20029:12:Bo:hi"},
        {"talk from a stranger", [](IZorvUserHandler& h) { h.OnFriendTalk(55, u"yo"); }, "20029:55::yo"},
        {"talk from id 0", [](IZorvUserHandler& h) { h.OnFriendTalk(0, u"yo"); }, ""},
        {"null array with a count", [](IZorvUserHandler& h) { h.OnEnumerateFriends(0, nullptr, 3); }, ""},
    });
    // The last row reported success with a null array and a count of 3, which fires no event but
    // still empties the list.
    EXPECT_TRUE(State().m_friendList.empty());
    // Nothing reads the calls between these two deliveries, so the string compared below covers
    // both, and its two events come from the first.
    Deliver([](IZorvUserHandler& h) { h.OnEnumerateFriends(0, kTwo, 2); });
    Deliver([](IZorvUserHandler& h) { h.OnEnumerateFriends(0, kTwo, 0); });
    EXPECT_EQ(Calls(), "20027:2147483649:Ann:1:7 20027:12:Bo:0:-1");  // count 0 empties it silently
    EXPECT_TRUE(State().m_friendList.empty());
    // Receiving a list or a status must not ask for the list again, or each answer would cause the
    // next request.
    EXPECT_EQ(Requests(), "");
}

TEST_F(LobbyFeatureFixture, FriendshipAnswersRefreshTheListAndNoticesForwardTheirValues)
{
    const qlob::SNameInfo found{u"Cy", 3};
    const qlob::SNameInfo* withNull[] = {&found, nullptr};
    // The success rows show no event because their effect is a request, which is checked after the
    // table. Of the failures of OnMakeFriend, 6 has an event of its own and 2 is silent. For
    // OnEvent20138 a null array with count 0 still fires an empty event, with count 2 it fires
    // none, and a null entry is skipped.
    ExpectRows({
        {"make ok refreshes", [](IZorvUserHandler& h) { h.OnMakeFriend(0, 9); }, ""},
        {"make 6", [](IZorvUserHandler& h) { h.OnMakeFriend(6, 9); }, "20165"},
        {"make other", [](IZorvUserHandler& h) { h.OnMakeFriend(2, 9); }, ""},
        {"accept ok refreshes", [](IZorvUserHandler& h) { h.OnAcceptToMakeFriend(0, 1, 2, 3); }, ""},
        {"answer ok refreshes", [](IZorvUserHandler& h) { h.OnMakeFriendResult(0, 1, 2); }, ""},
        {"answer refused", [](IZorvUserHandler& h) { h.OnMakeFriendResult(2, 1, 2); }, ""},
        {"break ok", [](IZorvUserHandler& h) { h.OnBreakFriend(0); }, "20139"},
        {"break failed", [](IZorvUserHandler& h) { h.OnBreakFriend(1); }, ""},
        {"request: top-bit id positive, value negative",
         [](IZorvUserHandler& h) { h.OnFriendRequest(0x80000000u, -5, u"Dee"); }, "20026:2147483648:Dee:-5"},
        {"request from id 0", [](IZorvUserHandler& h) { h.OnFriendRequest(0, 1, u"Dee"); }, ""},
        {"20028", [](IZorvUserHandler& h) { h.OnEvent20028(0xFFFFFFFFu); }, "20028:4294967295"},
        {"20028 for id 0", [](IZorvUserHandler& h) { h.OnEvent20028(0); }, ""},
        {"names, count 0", [](IZorvUserHandler& h) { h.OnEvent20138(nullptr, 0); }, "20138"},
        {"names with a null entry", [&](IZorvUserHandler& h) { h.OnEvent20138(withNull, 2); }, "20138:Cy:3"},
        {"names missing with a count", [](IZorvUserHandler& h) { h.OnEvent20138(nullptr, 2); }, ""},
        {"20142", [](IZorvUserHandler& h) { h.OnEvent20142(u"a", u"b"); }, "20142:a:b"},
        {"20142 first missing", [](IZorvUserHandler& h) { h.OnEvent20142(nullptr, u"b"); }, ""},
        {"20142 second missing", [](IZorvUserHandler& h) { h.OnEvent20142(u"a", nullptr); }, ""},
        {"20143 null text", [](IZorvUserHandler& h) { h.OnEvent20143(nullptr); }, "20143:"},
        {"forwards", [](IZorvUserHandler& h) {
             // Different numbers in each call make a swapped argument or a changed order show in
             // the joined string.
             h.OnEvent20046(-1);
             h.OnEvent20067(2);
             h.OnEvent20068(3);
             h.OnEvent20145(4, 5);
             h.OnEvent20096(6, 7, 8);
             h.OnGmForbidTalk(9);
             h.OnReportPlayer(1, 77);
         },
         "20046:-1 20067:2 20068:3 20145:4:5 20096:6:7:8 20155:9 20153:1:77"},
    });
    // One refresh each for the successful make, accept and answer; breaking a friendship fires
    // 20139 but asks for no list.
    EXPECT_EQ(Requests(), "EnumerateFriends() EnumerateFriends() EnumerateFriends()");
}

TEST_F(LobbyFeatureFixture, AFriendListKeepsItsNewestEntriesWithOneLogLinePerBurst)
{
    // A bound of 2 lets a list of three overflow by one.
    State().m_nMaxListEntries = 2;
    const SFriendInfo three[] = {Friend(1, u"A", 0, 0), Friend(2, u"B", 0, 0), Friend(3, u"C", 0, 0)};
    gctest::LogCapture log;
    Deliver([&](IZorvUserHandler& h) { h.OnEnumerateFriends(0, three, 3); });
    // The oldest entry gives way: 1, 2, 3 becomes 2, 3. The dropped friend is not announced
    // either, as the events below show.
    EXPECT_EQ(FriendIds(State()), "2:B 3:C ");
    EXPECT_EQ(Calls(), "20027:2:B:0:0 20027:3:C:0:0");
    Deliver([&](IZorvUserHandler& h) { h.OnEnumerateFriends(0, three, 3); });  // the same burst
    Deliver([&](IZorvUserHandler& h) { h.OnEnumerateFriends(0, three, 1); });  // fits: the burst is over
    EXPECT_EQ(FriendIds(State()), "1:A ");
    // The one-entry list before this fitted under the bound, so this overflow starts a second
    // burst.
    Deliver([&](IZorvUserHandler& h) { h.OnEnumerateFriends(0, three, 3); });
    const std::string text = log.Text();
    size_t lines = 0;
    // Each search starts one past the last hit, so a line is counted once. The comma in the text
    // keeps a bound such as 20 from matching.
    for (size_t at = text.find("friend list: at the bound of 2,"); at != std::string::npos;
         at = text.find("friend list: at the bound of 2,", at + 1))
        ++lines;
    // Three deliveries overflowed, but the first two belong to one burst, which leaves two lines.
    EXPECT_EQ(lines, 2u) << text;
}
