// The requests of friends, teams, storage, heroes, spirits, records and channels: refused
// without the platform objects, otherwise one call with the arguments in order and the
// library's answer as 1 or 0.
#include <functional>

#include "LobbyFixture.h"

namespace {

// One request and the text it must leave in the log. The same row is used three times: before the
// login, with the library accepting, and with the library refusing, so its call must not depend on
// what an earlier pass did.
struct RequestCase {
    const char* expected;  // as the layer records it; "" for a request that never calls
    // The int return lets the test compare with exactly 1 or 0; another nonzero answer from a
    // method would fail.
    std::function<int(CLobbyState&)> call;
};

// No two of its sixteen bytes are equal, so a swapped field or byte changes the text. The log
// writes the three integers with the high byte first and then the eight single bytes: 0102A0B0,
// 0304, 0506, 0708090A0B0C0D0E.
const qlob::SGuid kTeam = {0x0102A0B0u, 0x0304, 0x0506, {7, 8, 9, 10, 11, 12, 13, 14}};

// The table is built at the first call and then shared, so the reference stays valid for the rest
// of the run. The lambdas capture nothing and get the state as an argument, which lets one table
// serve whichever state a test has.
const std::vector<RequestCase>& Cases()
{
    using S = CLobbyState;
    // Most rows use different numbers for their arguments, so that an exchanged pair shows. This
    // layer does not filter values: empty text still gives WorldTalk(), and zeros still give
    // BuyHero(0,0). One method can lead to two library calls, as MakeOrBreakFriend does by its
    // flag. The rows with empty text, QueryWarePrice and IncSoulExp, must return 0 and send
    // nothing even when logged in. A new request method needs a row here to be covered by the
    // three passes.
    static const std::vector<RequestCase> cases = {
        // Friends, talk and reports.
        {"MakeFriend(4294967295)", [](S& s) { return s.MakeOrBreakFriend(0xFFFFFFFFu, true); }},
        {"BreakFriend(3)", [](S& s) { return s.MakeOrBreakFriend(3, false); }},
        {"MakeFriendByName(Ann)", [](S& s) { return s.MakeFriendByName("Ann"); }},
        {"LookUpUserByName(Bo)", [](S& s) { return s.LookUpUserByName("Bo"); }},
        {"AcceptToMakeFriend(5,1)", [](S& s) { return s.AnswerFriendRequest(5, true); }},
        {"AcceptToMakeFriend(5,0)", [](S& s) { return s.AnswerFriendRequest(5, false); }},
        {"EnumerateFriends()", [](S& s) { return s.EnumerateFriends(); }},
        {"FriendTalk(6,hi)", [](S& s) { return s.TalkToFriend(6, "hi"); }},
        {"WorldTalk()", [](S& s) { return s.WorldTalk(""); }},
        {"GmForbidTalk(Cy,7)", [](S& s) { return s.GmForbidTalk("Cy", 7); }},
        {"ReportPlayer(1,2,bad)", [](S& s) { return s.ReportPlayer(1, 2, "bad"); }},
        // Teams and matchmaking.
        {"JoinMatch(1)", [](S& s) { return s.JoinMatch(1); }},
        {"LeaveMatch()", [](S& s) { return s.LeaveMatch(); }},
        {"QueryMatchRoles()", [](S& s) { return s.QueryMatchRoles(); }},
        {"InviteJoinTeam(8)", [](S& s) { return s.InviteJoinTeam(8); }},
        {"AcceptJoinTeam(0102A0B0030405060708090A0B0C0D0E)", [](S& s) { return s.AcceptJoinTeam(&kTeam); }},
        {"RefuseJoinTeam(9)", [](S& s) { return s.RefuseJoinTeam(9); }},
        {"LeaveTeam()", [](S& s) { return s.LeaveTeam(); }},
        {"CreateTeam(10)", [](S& s) { return s.CreateTeam(10); }},
        {"KickRoleTeam(11)", [](S& s) { return s.KickRoleTeam(11); }},
        {"BeginTeamMatch()", [](S& s) { return s.BeginTeamMatch(); }},
        {"CancelTeamMatch()", [](S& s) { return s.CancelTeamMatch(); }},
        {"TeamTalk(go)", [](S& s) { return s.TeamTalk("go"); }},
        {"LoadTeamMap(12)", [](S& s) { return s.LoadTeamMap(12); }},
        {"SetTeamReady(1)", [](S& s) { return s.SetTeamReady(true); }},
        // Storage, store, items and gold.
        {"QueryRoleStorage()", [](S& s) { return s.QueryRoleStorage(); }},
        {"UseStorageItem(13)", [](S& s) { return s.UseStorageItem(13); }},
        {"DropStorageItem(14,15)", [](S& s) { return s.DropStorageItem(14, 15); }},
        {"MergeStorageItem(16,17)", [](S& s) { return s.MergeStorageItem(16, 17); }},
        {"QueryWares()", [](S& s) { return s.QueryWares(); }},
        {"", [](S& s) { return s.QueryWarePrice(); }},
        {"BuyWare(1,2,3,4)", [](S& s) { return s.BuyWare(1, 2, 3, 4); }},
        {"QueryRoleAltar()", [](S& s) { return s.QueryRoleAltar(); }},
        {"QueryRoleAltarItem()", [](S& s) { return s.QueryRoleAltarItem(); }},
        {"ComposeFragment(18)", [](S& s) { return s.ComposeFragment(18); }},
        {"ComposeGem(19)", [](S& s) { return s.ComposeGem(19); }},
        {"UplevHero(12,12,12)", [](S& s) { return s.UplevHero(12, 12, 12); }},
        {"ExchgGold()", [](S& s) { return s.ExchgGold(); }},
        {"ExchgGoldBatch()", [](S& s) { return s.ExchgGoldBatch(); }},
        {"CollectGift(20)", [](S& s) { return s.CollectGift(20); }},
        // Heroes, skins, talents and nameplates.
        {"QueryRoleNameplate()", [](S& s) { return s.QueryRoleNameplate(); }},
        {"ChangeNameplate(21)", [](S& s) { return s.ChangeNameplate(21); }},
        {"BuyNameplate(22,30,1)", [](S& s) { return s.BuyNameplate(22, 30, true); }},
        {"QueryRoleHero()", [](S& s) { return s.QueryRoleHero(); }},
        {"BuyHero(0,0)", [](S& s) { return s.BuyHero(0, 0); }},
        {"InstallItem(1,2)", [](S& s) { return s.InstallItem(1, 2); }},
        {"UninstallItem(3,4)", [](S& s) { return s.UninstallItem(3, 4); }},
        {"ChangeItemPosition(5,6)", [](S& s) { return s.ChangeItemPosition(5, 6); }},
        {"QuerySoulItem()", [](S& s) { return s.QuerySoulItem(); }},
        {"", [](S& s) { return s.IncSoulExp(); }},
        {"QueryRoleTalent()", [](S& s) { return s.QueryRoleTalent(); }},
        {"ChangeTalent(7,8)", [](S& s) { return s.ChangeTalent(7, 8); }},
        {"BuyTalent(9,10)", [](S& s) { return s.BuyTalent(9, 10); }},
        {"UplevTalent(11,12)", [](S& s) { return s.UplevTalent(11, 12); }},
        {"QueryHeroSkinInfo()", [](S& s) { return s.QueryHeroSkinInfo(); }},
        {"ChangeHeroSkin(13)", [](S& s) { return s.ChangeHeroSkin(13); }},
        {"BuyHeroSkin(14,15)", [](S& s) { return s.BuyHeroSkin(14, 15); }},
        // Spirits.
        {"QueryRoleSpirit()", [](S& s) { return s.QueryRoleSpirit(); }},
        {"SearchSpiritArea(1)", [](S& s) { return s.SearchSpiritArea(1); }},
        {"SearchSpiritAreaOneKey()", [](S& s) { return s.SearchSpiritAreaOneKey(); }},
        {"SellSpirit(2)", [](S& s) { return s.SellSpirit(2); }},
        {"SellSpiritOneKey()", [](S& s) { return s.SellSpiritOneKey(); }},
        {"PickupSpirit(3)", [](S& s) { return s.PickupSpirit(3); }},
        {"PickupSpiritOneKey()", [](S& s) { return s.PickupSpiritOneKey(); }},
        {"UnLockSpiritBagCell(4,5)", [](S& s) { return s.UnLockSpiritBagCell(4, 5); }},
        {"EquipSpirit(6,7,8)", [](S& s) { return s.EquipSpirit(6, 7, 8); }},
        {"UnEquipSpirit(9,10)", [](S& s) { return s.UnEquipSpirit(9, 10); }},
        {"DevourSpirit(1,2,3,4)", [](S& s) { return s.DevourSpirit(1, 2, 3, 4); }},
        {"DevourSpiritOneKey()", [](S& s) { return s.DevourSpiritOneKey(); }},
        {"FuseSpirit(5)", [](S& s) { return s.FuseSpirit(5); }},
        // Tasks, rankings and battle records.
        {"QueryBattleProfile(2147483648)", [](S& s) { return s.QueryBattleProfile(0x80000000u); }},
        {"QueryZorvHistory(1)", [](S& s) { return s.QueryZorvHistory(1); }},
        {"FrequecyHero(2,3)", [](S& s) { return s.FrequecyHero(2, 3); }},
        {"QueryZorvScore(4)", [](S& s) { return s.QueryZorvScore(4); }},
        {"QueryRoleTask()", [](S& s) { return s.QueryRoleTask(); }},
        {"AcceptTask(5)", [](S& s) { return s.AcceptTask(5); }},
        {"CommitTask(6)", [](S& s) { return s.CommitTask(6); }},
        {"QueryLadderTops(7)", [](S& s) { return s.QueryLadderTops(7); }},
        {"QueryMVPTops(8)", [](S& s) { return s.QueryMVPTops(8); }},
        {"QueryWinTops(9)", [](S& s) { return s.QueryWinTops(9); }},
        {"QueryTotalGamesTops(10)", [](S& s) { return s.QueryTotalGamesTops(10); }},
        {"RiseRank()", [](S& s) { return s.RiseRank(); }},
        // Channels.
        {"CreateChannel(Chat)", [](S& s) { return s.CreateChannel("Chat"); }},
        {"BreakChannel()", [](S& s) { return s.BreakChannel(); }},
        {"ChangeChannel(1,2)", [](S& s) { return s.ChangeChannel(1, 2); }},
        {"LeaveChannel(3)", [](S& s) { return s.LeaveChannel(3); }},
        {"QueryChannelList(4,room,5,6)", [](S& s) { return s.QueryChannelList(4, "room", 5, 6); }},
        {"QueryChannelRole(7)", [](S& s) { return s.QueryChannelRole(7); }},
        {"ChannelTalk(8,yo)", [](S& s) { return s.ChannelTalk(8, "yo"); }},
    };
    return cases;
}

}  // namespace

TEST_F(LobbyFixture, FeatureRequestsAreRefusedWithoutThePlatformObjectsAndForwardedInOrderWithThem)
{
    // Init() without a login leaves the state ready to be called but without the platform objects.
    State().Init();
    // The expected text doubles as the label of a failure, so a failing row can be found by name.
    for (const RequestCase& c : Cases()) EXPECT_EQ(c.call(State()), 0) << c.expected;
    // One check after the loop is enough, because the log gathers requests until it is read: a
    // single call that got through would show here.
    EXPECT_EQ(Requests(), "");

    // The log is not read between the login and the first row, so the first comparison also
    // requires that LogIn() leaves no request behind.
    LogIn();
    // A refusal by the library changes the return value but not the request: the same text is
    // expected in both rounds.
    for (bool accept : {true, false}) {
        qlob::test::SetAccept(accept);
        for (const RequestCase& c : Cases()) {
            // An empty expected text starts with its terminator, which marks a request that never
            // reaches the library.
            const bool calls = c.expected[0] != '\0';
            // The condition groups as (accept && calls) ? 1 : 0. LeaveMatch thus gives 1 in the
            // first round and 0 in the second, while QueryWarePrice gives 0 in both.
            EXPECT_EQ(c.call(State()), accept && calls ? 1 : 0) << c.expected;
            // Reading the log after each row empties it, so a row is compared with its own request
            // alone. A request sent twice would show as two texts and fail.
            EXPECT_EQ(Requests(), c.expected);
        }
    }
}

// Covers the state after a login whose social object was given up again, where the methods must
// notice the missing object instead of using the old one.
TEST_F(LobbyFixture, FriendRequestsAreRefusedOnceTheSocialObjectIsReleased)
{
    LogIn();
    // The release goes through the script global, the way a script would do it.
    Lua("ReleaseQlobZorvUser()");
    EXPECT_EQ(State().EnumerateFriends(), 0);
    EXPECT_EQ(State().WorldTalk("hi"), 0);
    // Matchmaking is refused as well, so the release reaches beyond the friend and talk requests.
    EXPECT_EQ(State().JoinMatch(1), 0);
    // Besides the three refused calls, the login and the release must also have left nothing in
    // the log.
    EXPECT_EQ(Requests(), "");
}
