// Battle records, tasks and rankings as the scripts see them: which results replace which list,
// the counts the events carry, and the war records kept for the role they belong to.
#include "LobbyFeatureFixture.h"

namespace {
using qlob::IZorvUserHandler;

// Sets just the mode, which the lookup goes by, and the game count, which tells two records of one
// mode apart.
qlob::SWarRecord War(int32_t mode, int32_t games)
{
    qlob::SWarRecord record;
    record.gameMode = mode;
    record.nTotalizeGame = games;
    return record;
}

qlob::SHistoryRecord Battle(uint32_t result)
{
    qlob::SHistoryRecord record;
    record.nGameResult = result;
    return record;
}
}  // namespace

TEST_F(LobbyFeatureFixture, HistoryAndHeroesAreKeptOnFailureWhileTheOtherListsAreReplaced)
{
    const qlob::SHistoryRecord battles[] = {Battle(1), Battle(2)};
    // Eleven different values let the check of values[10] below prove that the array was copied to
    // its last element.
    const qlob::SHeroUsage hero{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    const qlob::SScoreRecord score{-1, 2, 3};
    const qlob::STaskInfo tasks[] = {{1, 2, 3}, {4, 5, 6}};
    // The event and the stored list can disagree: the failed history tells a count of 1, yet the
    // two battles of the first row stay. Failed heroes likewise leave the one entry in place.
    ExpectRows({
        {"history", [&](IZorvUserHandler& h) { h.OnQueryZorvHistory(0, 0x80000000u, battles, 2); },
         "20183:0:2147483648:2"},
        {"failed history: kept, the new count told",
         [&](IZorvUserHandler& h) { h.OnQueryZorvHistory(1, 7, battles, 1); },
         "20183:1:7:1"},
        {"heroes", [&](IZorvUserHandler& h) { h.OnFrequecyHero(0, 7, -3, &hero, 1); }, "20065:0:7:-3:1"},
        {"failed heroes kept", [](IZorvUserHandler& h) { h.OnFrequecyHero(2, 7, 0, nullptr, 0); }, "20065:2:7:0:0"},
        {"score", [&](IZorvUserHandler& h) { h.OnQueryZorvScore(0, 8, &score, 1); }, "20184:0:8"},
        {"tasks", [&](IZorvUserHandler& h) { h.OnQueryRoleTask(tasks, 2); }, "20098"},
    });
    ASSERT_EQ(State().PlayerGetHistoryBattleInfo().size(), 2u);
    // The second battle has result 2, so the order of the library's array is kept as well as its
    // size.
    EXPECT_EQ(State().PlayerGetHistoryBattleInfo()[1].nGameResult, 2u);
    ASSERT_EQ(State().PlayerGetFreqUseHero().size(), 1u);
    EXPECT_EQ(State().PlayerGetFreqUseHero()[0].values[10], 11u);
    ASSERT_EQ(State().PlayerGetScoreInfo().size(), 1u);
    EXPECT_EQ(State().PlayerGetScoreInfo()[0].score, -1);
    ASSERT_EQ(State().GetOnQueryRoleTask().size(), 2u);
    EXPECT_EQ(State().GetOnQueryRoleTask()[1].taskValue, 6u);

    // Unlike history and heroes, these lists are replaced whatever the result says. A failed score
    // with no entries empties the scores, and a null task array counts as an empty one although
    // its count is 2.
    ExpectRows({
        {"failed score replaces", [](IZorvUserHandler& h) { h.OnQueryZorvScore(3, 8, nullptr, 0); }, "20184:3:8"},
        {"tasks missing with a count", [](IZorvUserHandler& h) { h.OnQueryRoleTask(nullptr, 2); }, "20098"},
    });
    EXPECT_TRUE(State().PlayerGetScoreInfo().empty());
    EXPECT_TRUE(State().GetOnQueryRoleTask().empty());
}

TEST_F(LobbyFeatureFixture, WarRecordsAreReadOnlyForTheRoleTheyBelongTo)
{
    // Mode 1 appears twice, with 10 and 30 games, so the lookup by mode has to choose.
    const qlob::SWarRecord records[] = {War(1, 10), War(2, 20), War(1, 30)};
    Deliver([&](IZorvUserHandler& h) { h.OnQueryBattleProfile(0, 0x80000005u, records, 3); });
    EXPECT_EQ(Calls(), "20031:0:2147483653:3");
    const qlob::SWarRecord* first = State().GetPlayerWarRecord(0x80000005u, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nTotalizeGame, 10);  // the first of two entries of the mode
    // A mode without a record gives null, so callers must test the pointer before they read it.
    EXPECT_EQ(State().GetPlayerWarRecord(0x80000005u, 3), nullptr);
    EXPECT_EQ(State().GetPlayerAllModeWarRecord(0x80000005u).size(), 3u);
    EXPECT_EQ(State().GetPlayerWarRecord(6, 1), nullptr);  // another role's records are not these
    EXPECT_TRUE(State().GetPlayerAllModeWarRecord(6).empty());

    // A failed profile is not ignored as a failed history is: it comes for role 6, and the three
    // records of role 0x80000005 are gone afterwards.
    Deliver([](IZorvUserHandler& h) { h.OnQueryBattleProfile(4, 6, nullptr, 0); });
    EXPECT_EQ(Calls(), "20031:4:6:0");
    EXPECT_TRUE(State().GetPlayerAllModeWarRecord(6).empty());
    EXPECT_TRUE(State().GetPlayerAllModeWarRecord(0x80000005u).empty());
}

TEST_F(LobbyFeatureFixture, ARankingReplacesOnlyItsOwnListAndCountsWhatTheLibrarySaid)
{
    const qlob::STopInfo ann{0x80000001u, u"Ann", 1, 900};
    const qlob::STopInfo anonymous{2, nullptr, 2, 800};
    // The null in the middle shows that a gap neither ends the copy nor leaves an empty entry
    // behind.
    const qlob::STopInfo* entries[] = {&ann, nullptr, &anonymous};
    // The events repeat the count the library gave: the ladder tells 3 although two entries are
    // stored. The wins arrive with result 1 and are stored all the same.
    ExpectRows({
        {"ladder", [&](IZorvUserHandler& h) { h.OnQueryLadderTops(0, 5, entries, 3); }, "20185:0:5:3"},
        {"mvp", [&](IZorvUserHandler& h) { h.OnQueryMVPTops(0, 6, entries, 1); }, "20186:0:6:1"},
        {"wins", [&](IZorvUserHandler& h) { h.OnQueryWinTops(1, 7, entries, 1); }, "20187:1:7:1"},
        {"games", [&](IZorvUserHandler& h) { h.OnQueryTotalGamesTops(0, 8, entries, 1); }, "20188:0:8:1"},
    });
    const auto& ladder = State().GetQueryLadderTops();
    ASSERT_EQ(ladder.size(), 2u);  // the null entry gave none
    EXPECT_EQ(ladder[0].m_uRoleId, 0x80000001u);
    EXPECT_EQ(ladder[0].m_strRoleName, "Ann");
    EXPECT_EQ(ladder[0].m_uScore, 900u);
    // A null name is stored as an empty string.
    EXPECT_EQ(ladder[1].m_strRoleName, "");
    EXPECT_EQ(ladder[1].m_uPlace, 2u);

    // Count 0 and a null array both empty their own list, and the event still tells the library's
    // count, 2 for the missing array.
    ExpectRows({
        {"ladder count 0", [&](IZorvUserHandler& h) { h.OnQueryLadderTops(2, 5, entries, 0); }, "20185:2:5:0"},
        {"mvp missing with a count", [](IZorvUserHandler& h) { h.OnQueryMVPTops(0, 6, nullptr, 2); }, "20186:0:6:2"},
    });
    EXPECT_TRUE(State().GetQueryLadderTops().empty());
    EXPECT_TRUE(State().GetQueryMVPTops().empty());
    // Wins and games keep their entry from the first table, since neither was delivered again.
    EXPECT_EQ(State().GetQueryWinTops().size(), 1u);
    EXPECT_EQ(State().GetQueryTotalGamesTops().size(), 1u);
}

TEST_F(LobbyFeatureFixture, TaskAndRecordNoticesForwardTheirValues)
{
    const qlob::SFourValues four[] = {{1, 2, 3, 0xFFFFFFFFu}};
    const uint32_t values[] = {7, 8};
    qlob::SSevenValues seven;
    // Fills in 1 to 7, so that 1:2:3:4 in the 20128 and 20129 rows proves that the first four are
    // sent and the last three left out.
    for (uint32_t i = 0; i < 7; ++i) seven.values[i] = i + 1;
    // OnEvent20127 serves two events: 20127 once per record with its four values, then 20104 once
    // per number. Without records just the second part remains. The 0xFFFFFFFF in the record
    // arrives as -1.
    ExpectRows({
        {"20127 and 20104", [&](IZorvUserHandler& h) { h.OnEvent20127(four, 1, values, 2); },
         "20127:1:2:3:-1 20104:7 20104:8"},
        {"20104 without records", [&](IZorvUserHandler& h) { h.OnEvent20127(nullptr, 0, values, 2); },
         "20104:7 20104:8"},
        {"20125", [&](IZorvUserHandler& h) { h.OnEvent20125(four); }, "20125:1:2:3:-1"},
        {"20125 without a record", [](IZorvUserHandler& h) { h.OnEvent20125(nullptr); }, ""},
        {"20128 first four", [&](IZorvUserHandler& h) { h.OnEvent20128(&seven, 1); }, "20128:1:2:3:4"},
        {"20129 first four", [&](IZorvUserHandler& h) { h.OnEvent20129(&seven, 1); }, "20129:1:2:3:4"},
        {"forwards", [](IZorvUserHandler& h) {
             // The numbers rise from call to call, so a swapped argument or a call out of order
             // changes the string.
             h.OnEvent20099(1, 2);
             h.OnEvent20100(3, 4);
             h.OnEvent20103(5);
             h.OnEvent20105(6, 7);
             h.OnEvent20122(8, 9);
             h.OnEvent20123(10, 11);
             h.OnEvent20124(12, 13, 14);
             h.OnEvent20126(15, 16, 17, 18);
         },
         "20099:1:2 20100:3:4 20103:5 20105:6:7 20122:8:9 20123:10:11 20124:12:13:14 20126:15:16:17:18"},
    });
}
