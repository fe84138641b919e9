/*
 * Declares the object pair behind each login and the helpers its requests share. A ZorvUserImpl
 * holds its SocialImpl by value, and SocialImpl refers back to it to reach the handler when Pump
 * delivers. A request turns its arguments into text with N, F, T, GuidText or SecretArg and passes
 * them with its name to Record, whose return value is the answer the caller gets at once. Results
 * come later, through the handler, when the live social object is pumped. The scripted families
 * receive those same strings, so a change of argument order or format reaches them as well as the
 * tests.
 */
#pragma once
// The library's objects: one user object and its social object per login. Requests are
// recorded; the scripted lobby (when on) queues the answer of the requests the sample makes.
#include <string>
#include <vector>

#include "qlob.h"
#include "qlob_test.h"

namespace qlob {

// Records a request (while a test asks for the record) and returns the library's answer.
bool Record(const char* op, std::vector<std::string> args);
std::string Utf8(const char16_t* text);
// A password as the record shows it: a mark, never the text (see test::SecretMark).
std::string SecretArg(const char16_t* text);
// Writes the digits in upper case without separators, so the default scripted team reads
// 7EA30001000100020908070605040302; a null pointer gives the word null.
std::string GuidText(const SGuid* guid);
// A request's arguments as recorded: numbers in decimal, floats as %g, texts as UTF-8 or "null".
std::string N(long long value);
// %g keeps six significant digits, so 0.5 is recorded as 0.5, 1.0 as 1 and 1234567 as 1.23457e+06;
// a test compares with that text.
std::string F(float value);
// Keeps null and empty apart, which Utf8 alone would not: null gives the word null, an empty text
// gives an empty string.
std::string T(const char16_t* text);

// The name is enough for the reference in SocialImpl, while ZorvUserImpl needs SocialImpl complete
// to hold it by value; this fixes the order of the two classes.
class ZorvUserImpl;

// Carries the friend and talk requests and also controls the login's life. Pump and Release act on
// the shared state, the others only record and answer. It lives inside its user object, so a
// successful Release may destroy it before the call returns.
class SocialImpl final : public IZorvSocial {
public:
    explicit SocialImpl(ZorvUserImpl& user) : m_user(user) {}
    ~SocialImpl() = default;
    // Returns false only when called from inside Pump, where results are still being delivered
    // through this object. After true the caller must treat the social object as gone, although
    // the last login's objects are kept until a later login or ShutdownQuorl.
    bool Release() override;
    bool Pump() override;
    bool MakeFriend(uint32_t roleId) override;
    bool MakeFriendByName(const char16_t* name) override;
    bool LookUpUserByName(const char16_t* name) override;
    bool BreakFriend(uint32_t roleId) override;
    bool AcceptToMakeFriend(uint32_t roleId, bool accept) override;
    bool EnumerateFriends() override;
    bool FriendTalk(uint32_t roleId, const char16_t* text) override;
    bool WorldTalk(const char16_t* text) override;
    bool GmForbidTalk(const char16_t* text, uint32_t value) override;
    bool QueryValidGames() override;
    bool LoginGameApp(const SGameAppId* app) override;

    // Set by Release and never set back. It is public because LoginZorvUser reads it to decide
    // whether the last login's objects can go.
    bool m_bReleased = false;

private:
    ZorvUserImpl& m_user;
};

// Held through unique_ptr in the library state, so its address stays put while other logins come
// and go; the pointer given to the caller and the references between the two objects depend on
// that.
class ZorvUserImpl final : public CZorvUser {
public:
    explicit ZorvUserImpl(IZorvUserHandler& handler);
    ~ZorvUserImpl();
    bool Restore() override;
    bool DenyRestore() override;
    // Records its name with an empty argument list, so a call to it shows up in the record and
    // gets the usual answer.
    bool Unused2() override { return Record("Unused2", {}); }
    bool CreateRoom(const char16_t* name, const char16_t* password, int32_t a, int32_t b, bool c, int32_t d, int32_t e, int32_t f, float g, uint16_t h) override;
    bool EnterRoom(const SGuid* room, const char16_t* password) override;
    bool LeaveRoom() override;
    bool EnumRooms(uint16_t selector, int32_t first, int32_t last) override;
    bool EnumerateRoomUsers() override;
    bool Kick(uint32_t userId) override;
    bool InviteToEnter(uint32_t roleId) override;
    bool PursueToEnter(uint32_t roleId) override;
    bool SetReady(bool ready) override;
    bool StartGame() override;
    bool RoomTalk(const char16_t* text) override;
    bool Unused14() override { return Record("Unused14", {}); }
    bool SetJudgeOption(bool flag) override;
    bool SelectCamp(int32_t camp) override;
    bool QueryBattleProfile(uint32_t roleId) override;
    bool QueryZorvHistory(uint32_t a) override;
    bool FrequecyHero(uint32_t a, uint32_t b) override;
    bool QueryZorvScore(uint32_t a) override;
    bool CreateRole(const char16_t* name, int32_t a, int32_t b) override;
    bool ChangeUnderwrite(const char16_t* text) override;
    bool ChangeTitle(uint32_t title) override;
    bool EnumTitles() override;
    bool JoinMatch(uint32_t a) override;
    bool LeaveMatch() override;
    bool QueryMatchRoles() override;
    bool InviteJoinTeam(uint32_t roleId) override;
    bool AcceptJoinTeam(const SGuid* team) override;
    bool RefuseJoinTeam(uint32_t a) override;
    bool LeaveTeam() override;
    bool CreateTeam(uint32_t a) override;
    bool KickRoleTeam(uint32_t roleId) override;
    bool BeginTeamMatch() override;
    bool CancelTeamMatch() override;
    bool Unused36() override { return Record("Unused36", {}); }
    bool TeamTalk(const char16_t* text) override;
    bool LoadTeamMap(uint32_t a) override;
    bool SetTeamReady(bool ready) override;
    bool QuerySelfInfo() override;
    bool QueryRoleInfo(uint32_t roleId) override;
    bool ChangeSelfNickName(const char16_t* name) override;
    bool CheckNickName(const char16_t* name) override;
    bool GetRoleState() override;
    bool QueryRoleStorage() override;
    bool UseStorageItem(uint32_t item) override;
    bool DropStorageItem(uint32_t a, uint32_t b) override;
    bool MergeStorageItem(uint32_t a, uint32_t b) override;
    bool QueryRoleQlobState() override;
    bool QueryWares() override;
    bool Unused51() override { return Record("Unused51", {}); }
    bool BuyWare(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
    bool QueryRoleAltar() override;
    bool QueryRoleAltarItem() override;
    bool ComposeFragment(uint32_t a) override;
    bool ComposeGem(uint32_t a) override;
    bool UplevHero(uint32_t a, uint32_t b, uint32_t c) override;
    bool QueryRoleNameplate() override;
    bool ChangeNameplate(uint32_t a) override;
    bool BuyNameplate(uint32_t a, uint32_t b, bool flag) override;
    bool LoadMapComplete(int32_t value) override;
    bool AddRobot(const SGuid* room, int32_t value) override;
    bool QueryRoleTask() override;
    bool AcceptTask(uint32_t a) override;
    bool CommitTask(uint32_t a) override;
    bool QueryRoleHero() override;
    bool BuyHero(uint32_t a, uint32_t b) override;
    bool InstallItem(uint32_t a, uint32_t b) override;
    bool UninstallItem(uint32_t a, uint32_t b) override;
    bool ChangeItemPosition(uint32_t a, uint32_t b) override;
    bool QuerySoulItem() override;
    bool Unused72() override { return Record("Unused72", {}); }
    bool QueryRoleTalent() override;
    bool ChangeTalent(uint32_t a, uint32_t position) override;
    bool BuyTalent(uint32_t a, uint32_t b) override;
    bool UplevTalent(uint32_t a, uint32_t b) override;
    bool QueryHeroSkinInfo() override;
    bool ChangeHeroSkin(uint32_t a) override;
    bool BuyHeroSkin(uint32_t a, uint32_t b) override;
    bool QueryLadderTops(uint32_t a) override;
    bool QueryMVPTops(uint32_t a) override;
    bool QueryWinTops(uint32_t a) override;
    bool QueryTotalGamesTops(uint32_t a) override;
    bool RiseRank() override;
    bool QueryRoleSpirit() override;
    bool SearchSpiritArea(uint32_t a) override;
    bool SearchSpiritAreaOneKey() override;
    bool SellSpirit(uint32_t a) override;
    bool SellSpiritOneKey() override;
    bool PickupSpirit(uint32_t a) override;
    bool PickupSpiritOneKey() override;
    bool UnLockSpiritBagCell(uint32_t a, uint32_t b) override;
    bool EquipSpirit(uint32_t a, uint32_t b, uint32_t c) override;
    bool UnEquipSpirit(uint32_t a, uint32_t b) override;
    bool DevourSpirit(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
    bool DevourSpiritOneKey() override;
    bool FuseSpirit(uint32_t a) override;
    bool ExchgGold() override;
    bool ExchgGoldBatch() override;
    bool CollectGift(uint32_t a) override;
    bool ReportPlayer(uint32_t a, uint32_t b, const char16_t* text) override;
    bool CreateChannel(const char16_t* name) override;
    bool BreakChannel() override;
    bool ChangeChannel(uint32_t a, uint32_t b) override;
    bool LeaveChannel(uint32_t a) override;
    bool QueryChannelList(uint32_t a, const char16_t* text, uint32_t c, uint32_t d) override;
    bool QueryChannelRole(uint32_t a) override;
    bool ChannelTalk(uint32_t a, const char16_t* text) override;

    // A reference only, not owned: the handler must outlive each Pump of this login.
    IZorvUserHandler& m_handler;
    SocialImpl m_social;
};

// The scripted lobby's answers to the requests it serves (nothing when it is off).
void ScriptAnswer(const char* op, const std::vector<std::string>& args);
void ScriptLoginAnswer();
// The answers of each family of the scripted lobby; true when the request is one it serves.
using ScriptedFamily = bool (*)(const std::string& op, const std::vector<std::string>& args,
                                const test::ScriptedLobby& lobby);
// Arguments come as Record got them, by position: for FriendTalk, index 0 is the role id in
// decimal and index 1 the text.
bool ScriptFriendsAnswer(const std::string& op, const std::vector<std::string>& args, const test::ScriptedLobby& lobby);
bool ScriptTeamsAnswer(const std::string& op, const std::vector<std::string>& args, const test::ScriptedLobby& lobby);
bool ScriptStorageAnswer(const std::string& op, const std::vector<std::string>& args, const test::ScriptedLobby& lobby);
bool ScriptSpiritsAnswer(const std::string& op, const std::vector<std::string>& args, const test::ScriptedLobby& lobby);
bool ScriptRecordsAnswer(const std::string& op, const std::vector<std::string>& args, const test::ScriptedLobby& lobby);
bool ScriptChannelsAnswer(const std::string& op, const std::vector<std::string>& args, const test::ScriptedLobby& lobby);
// CreateRoom and EnterRoom pass the password as its mark, so it can only be compared with the
// SecretMark of a known text.
bool ScriptRoomsAnswer(const std::string& op, const std::vector<std::string>& args, const test::ScriptedLobby& lobby);
// The scripted texts are ASCII.
std::u16string Wide(const std::string& text);
// A recorded number argument, 0 when it is missing or no number.
uint32_t ArgNumber(const std::vector<std::string>& args, size_t index);

}  // namespace qlob
