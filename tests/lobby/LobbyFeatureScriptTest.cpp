// The lobby's feature globals and the lobby methods of "CGameObj": what each call sends to the
// library, or that it sends nothing, and the getters' tables.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "LobbyFeatureFixture.h"
#include "Ludrack/ScriptFunc/GameObjClass.h"

namespace {

// A piece of Lua and the requests it must cause. The Lua may hold several calls in a row; the
// expected text then lists those that were sent, in order and joined by spaces. A skipped call
// leaves no trace: of PlayerDenyFriendReq(5) and PlayerDenyFriendReq(0) just the first one shows.
struct ScriptCase {
    std::string call;
    std::string requests;  // as Requests() shows them
};

// Adds the CGameObj class, its object and a table printer to the logged-in fixture. Requests are
// compared through the log and getters through their dumped tables, so a missing, surplus or
// renamed key fails a test just as a wrong value does.
class LobbyFeatureScriptTest : public LobbyFeatureFixture {
protected:
    void SetUp() override
    {
        LobbyFeatureFixture::SetUp();
        RegisterCGameObjClass(L);
        // Kept in a global because a local would end with this piece of Lua, and the later rows
        // are run separately.
        Lua("g = GetGameObj()");
        // A table as text, its keys sorted: "{key=value,...}".
        Lua("function dump(v) if type(v) ~= 'table' then return tostring(v) end local keys = {} "
            "for k in pairs(v) do keys[#keys + 1] = k end "
            "table.sort(keys, function(a, b) return tostring(a) < tostring(b) end) local parts = {} "
            "for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. dump(v[k]) end "
            "return '{' .. table.concat(parts, ',') .. '}' end");
    }
    // The getter's one value as text.
    std::string Dumped(const std::string& call) { return Shown("dump(" + call + ")"); }
    // The rows share one Lua state and one lobby state, so what was kept before a row is still
    // there when it runs. Reading the log after each row keeps their requests apart.
    void ExpectCases(const std::vector<ScriptCase>& cases)
    {
        for (const ScriptCase& c : cases) {
            Lua(c.call);
            EXPECT_EQ(Requests(), c.requests) << c.call;
        }
    }
};

// The two constants are the same GUID, as the library delivers it and as the log writes it, and
// have to be changed together.
const qlob::SGuid kGuid = {0x0102A0B0u, 0x0304, 0x0506, {7, 8, 9, 10, 11, 12, 13, 14}};
const char kGuidText[] = "0102A0B0030405060708090A0B0C0D0E";

}  // namespace

// Covers the global functions. Most want an exact number of arguments and drop the call when an id
// is 0 or a text is empty, so the expected text is often shorter than the Lua beside it.
TEST_F(LobbyFeatureScriptTest, GlobalsTestCountsAndTypesSkipZerosAndEmptyTextsAndConvertTheirValues)
{
    // Which argument may be 0 differs by function: PlayerRoleChangeTalent(0, 2) is sent and (3, 0)
    // is not, while PlayerRoleBuyTalent(4, 0) is sent and (0, 1) is not. RoleBuyNameplate turns
    // its third argument into another number, 1 into 7 and 2 into 30, and its second into a flag
    // by way of an integer, so 0.5 becomes 0. PlayerJionMatch tests the count but not the type, so
    // a table is sent as 0. PlayerUplevHero sends its one argument three times.
    ExpectCases({
        {"RoleBuyNameplate(5, 1, 1)", "BuyNameplate(5,7,1)"},
        {"RoleBuyNameplate(5, 1, 2)", "BuyNameplate(5,30,1)"},
        {"RoleBuyNameplate(5, 1, 3)", "BuyNameplate(5,365000,1)"},
        {"RoleBuyNameplate(5, 1, 4)", "BuyNameplate(5,0,1)"},
        {"RoleBuyNameplate(5, 0.5, 1)", "BuyNameplate(5,7,0)"},
        {"RoleBuyNameplate(5, 1)", ""},
        {"PlayerUplevHero(12)", "UplevHero(12,12,12)"},
        {"PlayerUplevHero(0)", ""},
        {"PlayerJionMatch({})", "JoinMatch(0)"},
        {"PlayerJionMatch(3)", "JoinMatch(3)"},
        {"PlayerJionMatch()", ""},
        {"PlayerJionMatch(1, 2)", ""},
        {"PlayerTalkToFriends(0, 'hi')", ""},
        {"PlayerTalkToFriends(6, '')", ""},
        {"PlayerTalkToFriends(6, 'hi', 1)", ""},
        {"PlayerTalkToFriends(6, 'hi')", "FriendTalk(6,hi)"},
        // Ids of 2^31 and above pass unchanged, as do their negative spellings.
        {"PlayerMakeFriends(2147483648) PlayerMakeFriends(-1) PlayerMakeFriends(0) PlayerMakeFriends('x')",
         "MakeFriend(2147483648) MakeFriend(4294967295)"},
        {"PlayerDeleteFriends(3) PlayerAcceptFriendReq(4) PlayerDenyFriendReq(5) PlayerDenyFriendReq(0)",
         "BreakFriend(3) AcceptToMakeFriend(4,1) AcceptToMakeFriend(5,0)"},
        {"PlayerMakeFriendsByName('') PlayerMakeFriendsByName('Ann')", "MakeFriendByName(Ann)"},
        // Without arguments nothing is counted: surplus ones are ignored.
        {"PlayerEnumarateFriends(1, 2) PlayerLeaveMatch() PlayerQueryMatchRoles()",
         "EnumerateFriends() LeaveMatch() QueryMatchRoles()"},
        {"PlayerQueryStorage() PlayerQuerySpecialWares() PlayerQueryRoleAltar() PlayerQueryRoleAltarItem()",
         "QueryRoleStorage() QueryWares() QueryRoleAltar() QueryRoleAltarItem()"},
        {"PlayerUseStorageItem(0) PlayerUseStorageItem(9)", "UseStorageItem(9)"},
        {"PlayerQueryWarePrice(1, 2, 3)", ""},
        {"PlayerBuyWare(0, 1, 2, 3) PlayerBuyWare(1, 2, 3, 4)", "BuyWare(1,2,3,4)"},
        {"PlayerComposeFragment(0) PlayerComposeFragment(2) PlayerComposeGem(0) PlayerComposeGem(3)",
         "ComposeFragment(2) ComposeGem(3)"},
        {"PlayerRoleChangeTalent(3, 0) PlayerRoleChangeTalent(0, 2)", "ChangeTalent(0,2)"},
        {"PlayerRoleBuyTalent(0, 1) PlayerRoleBuyTalent(4, 0) PlayerRoleUplevTalent(0, 1) PlayerRoleUplevTalent(5, 6)",
         "BuyTalent(4,0) UplevTalent(5,6)"},
        {"PlayerQueryRoleTalent() QueryRoleNameplate() RoleChangeNameplate(7) RoleChangeNameplate()",
         "QueryRoleTalent() QueryRoleNameplate() ChangeNameplate(7)"},
        {"PlayerQueryRoleHeroSkinInfo() PlayerChangeRoleHeroSkin(8) PlayerBuyRoleHeroSkin(8, 9) "
         "PlayerBuyRoleHeroSkin(8)",
         "QueryHeroSkinInfo() ChangeHeroSkin(8) BuyHeroSkin(8,9)"},
    });
    // The forwards return no value, whether they sent or not.
    for (const char* call : {"RoleBuyNameplate(5, 1, 1)", "PlayerUplevHero(0)", "PlayerEnumarateFriends()",
                             "g:PlayerBuyHero()", "g:PlayerDropStorageItem(3, 0)"})
        EXPECT_EQ(Shown(call), "n=0") << call;
}

// Covers the methods called on g. The colon passes g as the first argument, so a count made in C++
// is one higher than the arguments written in the row; with a dot, the first written argument
// takes that place.
TEST_F(LobbyFeatureScriptTest, GameObjMethodsCountWithTheReceiverReadUntestedAndSkipAsTheirRowsSay)
{
    // Zeros and empty texts are handled per method: PlayerBuyHero() sends two zeros and
    // PlayerWorldTalk('') sends an empty text, while PlayerDropStorageItem(3, 0) and
    // PlayerLookUpUserByName('') send nothing. PlayerSetTeamReady(0) sends 1 because 0 counts as
    // true in Lua, and without an argument it sends nothing. PlayerDisbandTeam sends
    // CancelTeamMatch since both names share one function. PlayerAcceptJoinTeam sends nothing
    // here, as no invitation has arrived yet.
    ExpectCases({
        {"g:PlayerBuyHero()", "BuyHero(0,0)"},
        {"g:PlayerBuyHero(1, 2, 3)", "BuyHero(1,2)"},
        {"g:PlayerDropStorageItem(3, 0) g:PlayerDropStorageItem(3)", ""},
        {"g:PlayerDropStorageItem(3, 4) g:PlayerMergeStorageItem(0, 4) g:PlayerMergeStorageItem(5, 6)",
         "DropStorageItem(3,4) MergeStorageItem(5,6)"},
        {"g:PlayerLookUpUserByName('')", ""},
        {"g:PlayerWorldTalk('')", "WorldTalk()"},
        {"g:PlayerLookUpUserByName('Bo') g:PlayerWorldTalk('hi')", "LookUpUserByName(Bo) WorldTalk(hi)"},
        // The receiver is not tested, and no argument's type is: a wrong one reads as 0 or "".
        {"g.PlayerWorldTalk(1, 'dot')", "WorldTalk(dot)"},
        {"g:PlayerDropStorageItem('a', {}) g:PlayerQueryRoleInfo({})", "QueryRoleInfo(0)"},
        {"g:PlayerDisbandTeam() g:PlayerCancelTeamMatch() g:PlayerBeginTeamMatch() g:PlayerLeaveTeam()",
         "CancelTeamMatch() CancelTeamMatch() BeginTeamMatch() LeaveTeam()"},
        {"g:PlayerInviteJoinTeam(4) g:PlayerRefuseJoinTeam(5) g:PlayerCreateTeam(6) g:PlayerKickRoleTeam(7)",
         "InviteJoinTeam(4) RefuseJoinTeam(5) CreateTeam(6) KickRoleTeam(7)"},
        {"g:PlayerTeamTalk('') g:PlayerTeamTalk('go') g:PlayerLoadTeamMap(2) g:PlayerLoadTeamMap()",
         "TeamTalk(go) LoadTeamMap(2)"},
        {"g:PlayerSetTeamReady(true) g:PlayerSetTeamReady(0) g:PlayerSetTeamReady()",
         "SetTeamReady(1) SetTeamReady(1)"},
        {"g:PlayerAcceptJoinTeam('x')", ""},
        {"g:PlayerReportPlayer(0, 1, 'x') g:PlayerReportPlayer(1, 2, 'bad') g:PlayerReportPlayer(1, 2)",
         "ReportPlayer(1,2,bad)"},
        {"g:PlayerGmForbidTalk('', 1) g:PlayerGmForbidTalk('Cy', 7)", "GmForbidTalk(Cy,7)"},
        {"g:PlayerIncSoulExp(1, 2) g:PlayerQuerySoulItem()", "QuerySoulItem()"},
        {"g:PlayerInstallItem(1, 2) g:PlayerUninstallItem(3, 4) g:PlayerChangeItemPosition(5, 6) "
         "g:PlayerQueryRoleHero()",
         "InstallItem(1,2) UninstallItem(3,4) ChangeItemPosition(5,6) QueryRoleHero()"},
        {"g:ExchgGold() g:PlayerExchgGoldBatch() g:CollectGift(8) g:CollectGift()",
         "ExchgGold() ExchgGoldBatch() CollectGift(8)"},
        {"g:PlayerInviteToEnter(0) g:PlayerPurseToEnter(0)", ""},
        {"g:PlayerInviteToEnter(7) g:PlayerPurseToEnter(4294967295)", "InviteToEnter(7) PursueToEnter(4294967295)"},
        // Before any pursue answer there is no room to enter.
        {"g:PlayerJionPursueRoom('pw')", ""},
    });
    // No answer was delivered in this test, so sending the requests must not have fired an event
    // by itself.
    EXPECT_EQ(Calls(), "");
}

// The counterpart of the rows above that sent nothing: once the answers have arrived, the same two
// methods use the GUIDs kept from them.
TEST_F(LobbyFeatureScriptTest, KeptInvitationsAndPursuedRoomsAreEnteredOnlyOnceTheyArrived)
{
    Deliver([](qlob::IZorvUserHandler& h) { h.OnTeamInvitation(1, &kGuid, 2); });
    Deliver([](qlob::IZorvUserHandler& h) { h.OnPursueToEnter(&kGuid, u"room"); });
    // Reading drops the events of the two deliveries, which are not the subject here.
    Calls();
    // The text given to PlayerAcceptJoinTeam is not what gets sent: 'whatever' still leads to the
    // GUID of the invitation. Leaving the argument out sends nothing. For the pursued room an
    // empty password is dropped, and the following row shows that the room is still kept after
    // that.
    ExpectCases({
        {"g:PlayerAcceptJoinTeam('whatever')", std::string("AcceptJoinTeam(") + kGuidText + ")"},
        {"g:PlayerAcceptJoinTeam()", ""},
        {"g:PlayerJionPursueRoom('')", ""},
        {"g:PlayerJionPursueRoom('pw')", std::string("EnterRoom(") + kGuidText + "," + Mark("pw") + ")"},
    });
}

// A getter with nothing to give still returns a table, so a script can walk the result without
// testing for nil first.
TEST_F(LobbyFeatureScriptTest, EveryGetterGivesAnEmptyTableForAnEmptyList)
{
    // The text before the colon is the number of returned values: n=1:{} is one empty table,
    // whereas n=0 would mean that nothing was returned.
    for (const char* call : {"GetOnQueryRoleTask()", "PlayerGetHistoryBattleInfo()", "PlayerGetFreqUseHero()",
                             "PlayerGetScoreInfo()", "GetQueryLadderTops()", "GetQueryMVPTops()", "GetQueryWinTops()",
                             "GetQueryTotalGamesTops()", "GetPlayerAllModeWarRecord(5)", "GetPlayerWarRecord(5, 1)",
                             "g:GetOnQueryRoleSpirit()", "g:GetAcceptJoinTeamAck()", "g:QLOBGetQueryChannelList()",
                             "g:QLOBGetQueryChannelRole()"})
        EXPECT_EQ(Dumped(call), "n=1:{}") << call;
}

// Delivers one answer for each list and reads it back through its getter. The values are picked to
// show signedness: numbers with the top bit set come out either large and positive or negative,
// depending on the field.
TEST_F(LobbyFeatureScriptTest, GettersHandTheirListsOverWithTheirKeys)
{
    // The third field is delivered as 0xFFFFFFFF and read back as taskValue=-1, so it is handed to
    // the script as a signed number.
    const qlob::STaskInfo tasks[] = {{1, 2, 0xFFFFFFFFu}};
    Deliver([&](qlob::IZorvUserHandler& h) { h.OnQueryRoleTask(tasks, 1); });
    EXPECT_EQ(Dumped("GetOnQueryRoleTask()"), "n=1:{1={task=1,taskValue=-1,taskflag=2}}");

    qlob::SHistoryRecord history;
    // The record must be exactly 33 words of 4 bytes, or the copy below would miss fields or run
    // past the end. When a field is added, this stops the build until the words and the expected
    // text are extended too.
    static_assert(sizeof(history) == 33 * 4);
    uint32_t words[33];
    // Word i holds i + 1, so a value in the dump tells the place of its field: nExp=2 is the
    // second word and gameMode=33 the last. Two fields read in the wrong order would show at once.
    for (uint32_t i = 0; i < 33; ++i) words[i] = i + 1;
    words[0] = 0xFFFFFFFFu;  // unsigned: positive
    words[3] = 0xFFFFFFFEu;  // signed: negative
    // The keys are the values of the set bits and not their positions: 5 is 1 + 4, which gives
    // keys 1 and 4.
    words[27] = 5;           // bits 0 and 2: keys 1 and 4
    std::memcpy(&history, words, sizeof(words));
    Deliver([&](qlob::IZorvUserHandler& h) { h.OnQueryZorvHistory(0, 7, &history, 1); });
    // GameMode and gameMode are two separate keys, from words 30 and 33. The same kind of bit
    // pattern is read in two ways: nGameResult stays 4294967295, while score becomes -2.
    EXPECT_EQ(Dumped("PlayerGetHistoryBattleInfo()"),
              "n=1:{1={GameMode=30,dwLook=5,gameMode=33,nDieAmount=27,nEndTime=32,nExp=2,nGameResult=4294967295,"
              "nGameTime=31,nGold=3,nKillBuildAmount=16,nKillHeroAmount=12,nKillNeutralityAmount=17,"
              "nKillSoldiersAmount=15,nKillemplacementAmount=14,nMap=29,nMoney=18,nMoreKill=20,"
              "nOutputDamage=21,nOutputMagicDamage=23,nOutputNormalDamage=22,nSecondaryAttackAmount=13,"
              "nSeriesKill=19,nSupportDamage=24,nSupportMagicDamage=26,nSupportNormalDamage=25,nType1=6,"
              "nType2=7,nType3=8,nType4=9,nType5=10,nType6=11,score=-2,tEvaluate={1=true,4=true}}}");
    // 256 sets bit 8 alone, for which the getter makes no key, so the table is there but empty.
    // The other fields keep their values.
    history.tEvaluate = 256;
    Deliver([&](qlob::IZorvUserHandler& h) { h.OnQueryZorvHistory(0, 7, &history, 1); });
    // Index 1 is the new record, because the second answer has replaced the first.
    EXPECT_EQ(Shown("dump(PlayerGetHistoryBattleInfo()[1].tEvaluate)"), "n=1:{}");

    qlob::SHeroUsage hero;
    // Each value equals its index in the C++ array, which starts at 0, while the Lua keys start at
    // 1: values[9] is found under key 10.
    for (uint32_t i = 0; i < 11; ++i) hero.values[i] = i == 0 ? 0xFFFFFFFFu : i;
    Deliver([&](qlob::IZorvUserHandler& h) { h.OnFrequecyHero(0, 7, 1, &hero, 1); });
    // dump() sorts the keys as text, which puts 10 and 11 between 1 and 2.
    EXPECT_EQ(Dumped("PlayerGetFreqUseHero()"), "n=1:{1={1=4294967295,10=9,11=10,2=1,3=2,4=3,5=4,6=5,7=6,8=7,9=8}}");

    // The first number is negative to show that score is handed over signed.
    const qlob::SScoreRecord scores[] = {{-4, 90, 2}};
    Deliver([&](qlob::IZorvUserHandler& h) { h.OnQueryZorvScore(0, 7, scores, 1); });
    EXPECT_EQ(Dumped("PlayerGetScoreInfo()"), "n=1:{1={gameMode=2,historyMaxScore=90,score=-4}}");

    const qlob::STopInfo first{0x80000000u, u"Ann", 1, 300}, second{9, nullptr, 2, 200};
    const qlob::STopInfo* const tops[] = {&first, &second};
    // The same two entries go to four rankings in one delivery. The getters below must each find
    // their own list filled and give the last number under their own key.
    Deliver([&](qlob::IZorvUserHandler& h) {
        h.OnQueryLadderTops(0, 1, tops, 2);
        h.OnQueryMVPTops(0, 1, tops, 2);
        h.OnQueryWinTops(0, 1, tops, 2);
        h.OnQueryTotalGamesTops(0, 1, tops, 2);
    });
    // Each ranking names its value; an entry without a name has the empty one.
    const std::string entries = "place=1,roleId=2147483648,roleName=Ann";
    const std::string unnamed = "place=2,roleId=9,roleName=";
    EXPECT_EQ(Dumped("GetQueryLadderTops()"), "n=1:{1={" + entries + ",score=300},2={" + unnamed + ",score=200}}");
    // The value stands first here because mvp sorts before place; score, wins and totalGames sort
    // after roleName.
    EXPECT_EQ(Dumped("GetQueryMVPTops()"), "n=1:{1={mvp=300," + entries + "},2={mvp=200," + unnamed + "}}");
    EXPECT_EQ(Dumped("GetQueryWinTops()"), "n=1:{1={" + entries + ",wins=300},2={" + unnamed + ",wins=200}}");
    EXPECT_EQ(Dumped("GetQueryTotalGamesTops()"),
              "n=1:{1={" + entries + ",totalGames=300},2={" + unnamed + ",totalGames=200}}");

    // Two neighbouring fields differ in sign: the id 0xFFFFFFF0 must come out as 4294967280 and
    // spiritId as -1.
    const qlob::SSpiritInfo spirits[] = {{0xFFFFFFF0u, -1, 3, 40}};
    Deliver([&](qlob::IZorvUserHandler& h) { h.OnQueryRoleSpirit(spirits, 1); });
    // The surplus arguments 1 and 2 are ignored and do not select an entry.
    EXPECT_EQ(Dumped("g:GetOnQueryRoleSpirit(1, 2)"), "n=1:{1={exp=40,id=4294967280,pos=3,spiritId=-1}}");

    const qlob::SChannelInfo channel{4, 2, u"Main", 0x80000001u, u"Bo", 50, 3};
    const qlob::SChannelInfo* const channels[] = {&channel};
    const qlob::SChannelRoleInfo member{0x90000000u, u"Cy", 1};
    const qlob::SChannelRoleInfo* const members[] = {&member};
    // Both answers arrive in one delivery and are kept apart. The ids lie above the signed range
    // and must stay positive: 0x80000001 reads as 2147483649 and 0x90000000 as 2415919104.
    Deliver([&](qlob::IZorvUserHandler& h) {
        h.OnQueryChannelList(0, 1, channels, 1);
        h.OnQueryChannelRole(0, members, 1);
    });
    EXPECT_EQ(Dumped("g:QLOBGetQueryChannelList()"),
              "n=1:{1={chanId=4,chanName=Main,chanType=2,ownerId=2147483649,ownerName=Bo,userCount=3,userLimit=50}}");
    EXPECT_EQ(Dumped("g:QLOBGetQueryChannelRole()"), "n=1:{1={roleId=2415919104,roleName=Cy,status=1}}");

    // The flag 1 must reach the script as the boolean true. This matters in Lua, where the number
    // 0 would also count as true.
    const qlob::STeamMemberInfo team[] = {{0x80000001u, 4001, -3, 2, 7, 50, 1, u"Ann"}};
    Deliver([&](qlob::IZorvUserHandler& h) { h.OnAcceptJoinTeamAck(0, 9, 1, team, 1); });
    EXPECT_EQ(Dumped("g:GetAcceptJoinTeamAck()"),
              "n=1:{1={level=7,load=50,lookface=4001,pszName=Ann,rank=2,ready=true,roleId=2147483649,score=-3}}");
}

// Covers the two war record getters: one gives a single record by role and mode, the other the
// whole list of a role.
TEST_F(LobbyFeatureScriptTest, WarRecordsAreTheAnsweredRolesOnlyAndTheFirstOfTheirMode)
{
    // The records set up below carry no name; szNick in the dump is this one, taken from the local
    // role.
    State().m_localRole.m_strName = "Me";
    // The fields not set below are expected as 0 in the dump, which relies on the struct giving
    // its members default values, since the array itself has no initializer.
    qlob::SWarRecord records[3];
    records[0].gameMode = 1;
    records[0].ucLevel = 12;
    // 0.25 has an exact binary form, so it prints the same after the step from float to Lua's
    // number. A value such as 0.1 would show extra digits.
    records[0].escapeRate = 0.25f;
    records[0].dwRMB = -7;
    records[1].gameMode = 2;
    records[1].nWinGame = 5;
    records[2].gameMode = 2;  // a second record of mode 2 is never the one given
    records[2].nWinGame = 6;
    // An id above the signed range, so that a signed and an unsigned reading of it can be told
    // apart.
    const uint32_t role = 0x80000005u;
    Deliver([&](qlob::IZorvUserHandler& h) { h.OnQueryBattleProfile(0, role, records, 3); });
    const std::string id = std::to_string(role);
    EXPECT_EQ(Dumped("GetPlayerWarRecord(" + id + ", 1)"),
              "n=1:{dwLookFace=4001,dwRMB=-7,escapeRate=0.25,gameMode=1,id=2147483653,nAssistAmount=0,"
              "nDhAmount=0,nFhAmount=0,nKillDogfaceAmount=0,nKillEmplacementAmount=0,nKillHeroAmount=0,"
              "nMvpAmount=0,nPdAmount=0,nPjpAmount=0,nPyAmount=0,nTotalizeGame=0,nWinGame=0,nXsAmount=0,"
              "nYlAmount=0,szNick=Me,u64Exp=0,ucAction=0,ucLevel=12,ucVipLev=1}");
    EXPECT_EQ(Shown("GetPlayerWarRecord(" + id + ", 2).nWinGame"), "n=1:5");
    // A known role without a record of that mode gets an empty table, but role 0 or a missing mode
    // gets no value at all, as the two lines below show.
    EXPECT_EQ(Dumped("GetPlayerWarRecord(" + id + ", 3)"), "n=1:{}");
    EXPECT_EQ(Shown("GetPlayerWarRecord(0, 1)"), "n=0");
    EXPECT_EQ(Shown("GetPlayerWarRecord(" + id + ")"), "n=0");
    // The same id, signed, and every mode in order.
    EXPECT_EQ(Shown("#GetPlayerAllModeWarRecord(" + id + ")"), "n=1:3");
    // 2147483653 minus 2^32 is -2147483643. The two getters thus give different numbers for one
    // role, so a script cannot compare their ids directly.
    EXPECT_EQ(Shown("GetPlayerAllModeWarRecord(" + id + ")[1].id"), "n=1:-2147483643");
    // Entry 3 is the second record of mode 2, which the getter by mode passes over but the whole
    // list includes.
    EXPECT_EQ(Shown("GetPlayerAllModeWarRecord(" + id + ")[3].nWinGame"), "n=1:6");
    EXPECT_EQ(Shown("GetPlayerAllModeWarRecord(0)"), "n=0");
    // The records belong to the role of the answer: another role has none of them.
    EXPECT_EQ(Dumped("GetPlayerWarRecord(8, 1)"), "n=1:{}");
    EXPECT_EQ(Dumped("GetPlayerAllModeWarRecord(8)"), "n=1:{}");
}

// Runs the functions not covered above, mostly with plain values, and adds calls with a wrong
// number of arguments among them.
TEST_F(LobbyFeatureScriptTest, RecordQueriesAndTheRemainingForwardsSendWhatTheyAreGiven)
{
    // Functions that take arguments drop a call with the wrong count: g:SellSpirit(1, 2),
    // PlayerFrequecyHero(2) and CommitTask() leave nothing. QueryRoleTask(1) is sent, as a
    // function without arguments does not count them. QLOBChannelTalk(5, '') sends its empty text,
    // unlike the friend and team talk, so the comma in ChannelTalk(5,) is meant to end the list.
    ExpectCases({
        {"PlayerQueryBattleInfo(0) PlayerQueryBattleInfo(2147483648)", "QueryBattleProfile(2147483648)"},
        {"PlayerQueryZorvHistory(1) PlayerFrequecyHero(2, 3) PlayerFrequecyHero(2) PlayerQueryZorvScore(4)",
         "QueryZorvHistory(1) FrequecyHero(2,3) QueryZorvScore(4)"},
        {"PlayerQueryLadderTops(1) PlayerQueryMVPTops(2) PlayerQueryWinTops(3) PlayerQueryTotalGamesTops(4)",
         "QueryLadderTops(1) QueryMVPTops(2) QueryWinTops(3) QueryTotalGamesTops(4)"},
        {"QueryRoleTask(1) AcceptTask(5) CommitTask(6) CommitTask() PlayerRiseRank()",
         "QueryRoleTask() AcceptTask(5) CommitTask(6) RiseRank()"},
        {"g:SellSpirit(1, 2) g:SellSpirit(3)", "SellSpirit(3)"},
        {"g:QueryRoleSpirit() g:SearchSpiritArea(1) g:SearchSpiritAreaOneKey() g:SellSpiritOneKey()",
         "QueryRoleSpirit() SearchSpiritArea(1) SearchSpiritAreaOneKey() SellSpiritOneKey()"},
        {"g:PickupSpirit(2) g:PickupSpiritOneKey() g:UnLockSpiritBagCell(1, 2) g:EquipSpirit(1, 2, 3)",
         "PickupSpirit(2) PickupSpiritOneKey() UnLockSpiritBagCell(1,2) EquipSpirit(1,2,3)"},
        {"g:UnEquipSpirit(1, 2) g:DevourSpirit(1, 2, 3, 4) g:DevourSpirit(1) g:DevourSpiritOneKey() g:FuseSpirit(5)",
         "UnEquipSpirit(1,2) DevourSpirit(1,2,3,4) DevourSpiritOneKey() FuseSpirit(5)"},
        {"g:QLOBCreateChannel('c') g:QLOBBreakChannel() g:QLOBChangeChannel(1, 2) g:QLOBLeaveChannel(3)",
         "CreateChannel(c) BreakChannel() ChangeChannel(1,2) LeaveChannel(3)"},
        {"g:QLOBQueryChannelList(1, 'x', 2, 3) g:QLOBQueryChannelList(1, 'x') g:QLOBQueryChannelRole(4)",
         "QueryChannelList(1,x,2,3) QueryChannelRole(4)"},
        {"g:QLOBChannelTalk(5, '') g:QLOBChannelTalk(5)", "ChannelTalk(5,)"},
    });
}

// Needs no fixture, because it reads the table of names and functions directly and calls none of
// them.
TEST(GameObjClass, SeventyEntriesBindSixtyEightNamesWithTheirSharedFunctions)
{
    const ScriptFuncTable entries = GameObjClassEntries();
    // Grouping by name brings repeated entries together: 70 entries with two names listed twice
    // make 68 names.
    std::map<std::string, std::vector<lua_CFunction>> byName;
    for (const ScriptFuncEntry& entry : entries) byName[entry.m_pszName].push_back(entry.m_pFunction);
    ASSERT_EQ(entries.size(), 70u);
    EXPECT_EQ(byName.size(), 68u);
    // With both entries of a name bound to the same function, it does not matter which of them is
    // registered last.
    for (const char* twice : {"Login_ChangeServer", "Login_RunThread"}) {
        ASSERT_EQ(byName[twice].size(), 2u) << twice;
        EXPECT_EQ(byName[twice][0], byName[twice][1]) << twice;
    }
    // The shared function is why PlayerDisbandTeam sends CancelTeamMatch in the rows above.
    // Looking up an absent name in the map adds an empty list, and at(0) then throws instead of
    // reading past its end.
    EXPECT_EQ(byName["PlayerDisbandTeam"].at(0), byName["PlayerCancelTeamMatch"].at(0));
    EXPECT_EQ(std::string(entries[0].m_pszName), "QueryRoleSpirit");
    // Index 69 is valid because the test stops earlier unless there are exactly 70 entries.
    // Together with the check of entry 0 it fixes both ends of the table, so reordering or
    // appending entries means updating these lines.
    EXPECT_EQ(std::string(entries[69].m_pszName), "SetShowBloodIntValue");
}
