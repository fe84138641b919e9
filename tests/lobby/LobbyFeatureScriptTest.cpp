// The lobby's feature globals and the lobby methods of "CGameObj": what each call sends to the
// library, or that it sends nothing, and the getters' tables.
#include <map>
#include <string>
#include <vector>

#include "LobbyFeatureFixture.h"
#include "Ludrack/ScriptFunc/GameObjClass.h"

namespace {

struct ScriptCase {
    std::string call;
    std::string requests;  // as Requests() shows them
};

class LobbyFeatureScriptTest : public LobbyFeatureFixture {
protected:
    void SetUp() override
    {
        LobbyFeatureFixture::SetUp();
        RegisterCGameObjClass(L);
        Lua("g = GetGameObj()");
    }
    void ExpectCases(const std::vector<ScriptCase>& cases)
    {
        for (const ScriptCase& c : cases) {
            Lua(c.call);
            EXPECT_EQ(Requests(), c.requests) << c.call;
        }
    }
};

const qlob::SGuid kGuid = {0x0102A0B0u, 0x0304, 0x0506, {7, 8, 9, 10, 11, 12, 13, 14}};
const char kGuidText[] = "0102A0B0030405060708090A0B0C0D0E";

}  // namespace

TEST_F(LobbyFeatureScriptTest, GlobalsTestCountsAndTypesSkipZerosAndEmptyTextsAndConvertTheirValues)
{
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
        {"PlayerQueryRoleHeroSkinInfo() PlayerChangeRoleHeroSkin(8) PlayerBuyRoleHeroSkin(8, 9) PlayerBuyRoleHeroSkin(8)",
         "QueryHeroSkinInfo() ChangeHeroSkin(8) BuyHeroSkin(8,9)"},
    });
    // The forwards return no value, whether they sent or not.
    for (const char* call : {"RoleBuyNameplate(5, 1, 1)", "PlayerUplevHero(0)", "PlayerEnumarateFriends()",
                             "g:PlayerBuyHero()", "g:PlayerDropStorageItem(3, 0)"})
        EXPECT_EQ(Shown(call), "n=0") << call;
}

TEST_F(LobbyFeatureScriptTest, GameObjMethodsCountWithTheReceiverReadUntestedAndSkipAsTheirRowsSay)
{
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
        {"g:PlayerSetTeamReady(true) g:PlayerSetTeamReady(0) g:PlayerSetTeamReady()", "SetTeamReady(1) SetTeamReady(1)"},
        {"g:PlayerAcceptJoinTeam('x')", ""},
        {"g:PlayerReportPlayer(0, 1, 'x') g:PlayerReportPlayer(1, 2, 'bad') g:PlayerReportPlayer(1, 2)",
         "ReportPlayer(1,2,bad)"},
        {"g:PlayerGmForbidTalk('', 1) g:PlayerGmForbidTalk('Cy', 7)", "GmForbidTalk(Cy,7)"},
        {"g:PlayerIncSoulExp(1, 2) g:PlayerQuerySoulItem()", "QuerySoulItem()"},
        {"g:PlayerInstallItem(1, 2) g:PlayerUninstallItem(3, 4) g:PlayerChangeItemPosition(5, 6) g:PlayerQueryRoleHero()",
         "InstallItem(1,2) UninstallItem(3,4) ChangeItemPosition(5,6) QueryRoleHero()"},
        {"g:ExchgGold() g:PlayerExchgGoldBatch() g:CollectGift(8) g:CollectGift()",
         "ExchgGold() ExchgGoldBatch() CollectGift(8)"},
        {"g:PlayerInviteToEnter(0) g:PlayerPurseToEnter(0)", ""},
        {"g:PlayerInviteToEnter(7) g:PlayerPurseToEnter(4294967295)", "InviteToEnter(7) PursueToEnter(4294967295)"},
        // Before any pursue answer there is no room to enter.
        {"g:PlayerJionPursueRoom('pw')", ""},
    });
    EXPECT_EQ(Calls(), "");
}

TEST_F(LobbyFeatureScriptTest, KeptInvitationsAndPursuedRoomsAreEnteredOnlyOnceTheyArrived)
{
    Deliver([](qlob::IZorvUserHandler& h) { h.OnTeamInvitation(1, &kGuid, 2); });
    Deliver([](qlob::IZorvUserHandler& h) { h.OnPursueToEnter(&kGuid, u"room"); });
    Calls();
    ExpectCases({
        {"g:PlayerAcceptJoinTeam('whatever')", std::string("AcceptJoinTeam(") + kGuidText + ")"},
        {"g:PlayerAcceptJoinTeam()", ""},
        {"g:PlayerJionPursueRoom('')", ""},
        {"g:PlayerJionPursueRoom('pw')", std::string("EnterRoom(") + kGuidText + ",pw)"},
    });
}

TEST_F(LobbyFeatureScriptTest, TeamMemberGetterGivesEveryKeyAndAnEmptyTableForAnEmptyList)
{
    const std::string keys =
        "local t = g:GetAcceptJoinTeamAck() local out = {} for i, r in pairs(t) do local k = {} "
        "for key, v in pairs(r) do k[#k + 1] = key .. '=' .. tostring(v) end table.sort(k) "
        "out[#out + 1] = i .. '{' .. table.concat(k, ',') .. '}' end return #out, table.concat(out, ' ')";
    EXPECT_EQ(Shown("(function() " + keys + " end)()"), "n=2:0:");
    const qlob::STeamMemberInfo members[] = {{0x80000001u, 4001, -3, 2, 7, 50, 1, u"Ann"},
                                             {5, 6, 0, 0, 1, 0, 0, nullptr}};
    Deliver([&](qlob::IZorvUserHandler& h) { h.OnAcceptJoinTeamAck(0, 9, 1, members, 2); });
    EXPECT_EQ(Shown("(function() " + keys + " end)()"),
              "n=2:2:1{level=7,load=50,lookface=4001,pszName=Ann,rank=2,ready=true,roleId=2147483649,score=-3} "
              "2{level=1,load=0,lookface=6,pszName=,rank=0,ready=false,roleId=5,score=0}");
}

TEST(GameObjClass, SeventyEntriesBindSixtyEightNamesWithTheirSharedFunctions)
{
    const ScriptFuncTable entries = GameObjClassEntries();
    std::map<std::string, std::vector<lua_CFunction>> byName;
    for (const ScriptFuncEntry& entry : entries) byName[entry.m_pszName].push_back(entry.m_pFunction);
    ASSERT_EQ(entries.size(), 70u);
    EXPECT_EQ(byName.size(), 68u);
    for (const char* twice : {"Login_ChangeServer", "Login_RunThread"}) {
        ASSERT_EQ(byName[twice].size(), 2u) << twice;
        EXPECT_EQ(byName[twice][0], byName[twice][1]) << twice;
    }
    EXPECT_EQ(byName["PlayerDisbandTeam"].at(0), byName["PlayerCancelTeamMatch"].at(0));
    EXPECT_EQ(std::string(entries[0].m_pszName), "QueryRoleSpirit");
    EXPECT_EQ(std::string(entries[69].m_pszName), "SetShowBloodIntValue");
}
