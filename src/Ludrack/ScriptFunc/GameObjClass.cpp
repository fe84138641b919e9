// The registration of "CGameObj": its entries in the class's order, the lobby forwards as rows
// of LobbyMethod, and the four getters of the lobby's cached lists.
#include "Ludrack/ScriptFunc/GameObjClass.h"

#include <cstdint>

#include "Ludrack/ScriptFunc/LobbyForward.h"
#include "lobby/LobbyCacheRecords.h"
#include "lobby/LobbyState.h"
#include "script/ScriptBinding.h"

namespace {

using namespace gameobj_method;
using S = CLobbyState;
using lobbyarg::Boolean;
using lobbyarg::NonEmpty;
using lobbyarg::NonZero;
using lobbyarg::Number;
using lobbyarg::Secret;
using lobbyarg::Text;

// The name under which the entries are registered for scripts. The requests in kEntries point at
// methods of CLobbyState, not of the C++ class CGameObj, so a new lobby request needs its method
// there.
const char kClass[] = "CGameObj";

// The request of the kept team invitation: the method reads its text and leaves it unused.
constexpr int (S::*kAcceptKeptInvitation)() = &S::AcceptJoinTeam;

// Each row pairs the key a script reads with a lambda that makes a single push for it, so renaming
// a key breaks the scripts that use it. Unsigned ids have their own push: an id of 3000000000
// taken as a signed 32-bit number would come out as -1294967296. The ready flag is pushed as a
// boolean because Lua counts the number 0 as true, and a member who is not ready would then pass a
// plain test. The table is a template argument of LobbyListGetter, so it cannot become an
// automatic local variable.
const ScriptField<SLobbyTeamMember> kTeamMemberFields[] = {
    {"roleId", [](lua_State* L, const SLobbyTeamMember& m) { PushScriptUInt32(L, m.m_uRoleId); }},
    {"lookface", [](lua_State* L, const SLobbyTeamMember& m) { PushScriptUInt32(L, m.m_uLookface); }},
    {"rank", [](lua_State* L, const SLobbyTeamMember& m) { PushScriptInteger(L, m.m_nRank); }},
    {"score", [](lua_State* L, const SLobbyTeamMember& m) { PushScriptInteger(L, m.m_nScore); }},
    {"level", [](lua_State* L, const SLobbyTeamMember& m) { PushScriptInteger(L, m.m_nLevel); }},
    {"load", [](lua_State* L, const SLobbyTeamMember& m) { PushScriptInteger(L, m.m_nLoad); }},
    {"ready", [](lua_State* L, const SLobbyTeamMember& m) { luaex_pushboolean(L, m.m_bReady != 0 ? 1 : 0); }},
    {"pszName", [](lua_State* L, const SLobbyTeamMember& m) { luaex_pushstring(L, m.Name().c_str()); }},
};

// The keys id and spiritId come from two different members, the first unsigned and the second
// signed, so they must not be swapped or merged. GetOnQueryRoleSpirit is the entry that uses this
// table.
const ScriptField<SLobbySpirit> kSpiritFields[] = {
    {"id", [](lua_State* L, const SLobbySpirit& s) { PushScriptUInt32(L, s.m_uId); }},
    {"spiritId", [](lua_State* L, const SLobbySpirit& s) { PushScriptInteger(L, s.m_nSpiritId); }},
    {"pos", [](lua_State* L, const SLobbySpirit& s) { PushScriptInteger(L, s.m_nPos); }},
    {"exp", [](lua_State* L, const SLobbySpirit& s) { PushScriptInteger(L, s.m_nExp); }},
};

// The two names are passed as zero-terminated text without a length, so nothing after an embedded
// zero byte reaches the script. If a name getter returns a temporary string, it lives until the
// push has returned, which is why the call stays in one expression.
const ScriptField<SLobbyChannel> kChannelFields[] = {
    {"chanId", [](lua_State* L, const SLobbyChannel& c) { PushScriptInteger(L, c.m_nChanId); }},
    {"chanType", [](lua_State* L, const SLobbyChannel& c) { PushScriptInteger(L, c.m_nChanType); }},
    {"chanName", [](lua_State* L, const SLobbyChannel& c) { luaex_pushstring(L, c.ChanName().c_str()); }},
    {"ownerId", [](lua_State* L, const SLobbyChannel& c) { PushScriptUInt32(L, c.m_uOwnerId); }},
    {"ownerName", [](lua_State* L, const SLobbyChannel& c) { luaex_pushstring(L, c.OwnerName().c_str()); }},
    {"userLimit", [](lua_State* L, const SLobbyChannel& c) { PushScriptInteger(L, c.m_nUserLimit); }},
    {"userCount", [](lua_State* L, const SLobbyChannel& c) { PushScriptInteger(L, c.m_nUserCount); }},
};

// The roleId here and the ownerId of kChannelFields go through the same unsigned push, so a script
// can compare the two to find a channel's owner among its roles. Changing one push means changing
// the other.
const ScriptField<SLobbyChannelRole> kChannelRoleFields[] = {
    {"roleId", [](lua_State* L, const SLobbyChannelRole& r) { PushScriptUInt32(L, r.m_uRoleId); }},
    {"roleName", [](lua_State* L, const SLobbyChannelRole& r) { luaex_pushstring(L, r.RoleName().c_str()); }},
    {"status", [](lua_State* L, const SLobbyChannelRole& r) { PushScriptInteger(L, r.m_nStatus); }},
};

// A row is either a lobby request, a getter of a cached list with its field table, or a
// SCRIPT_ENTRY for a function defined elsewhere. In a request row the count, where one is given,
// equals the number of argument types after it: PlayerReportPlayer has 3 for NonZero, Number and
// Text. PlayerAcceptJoinTeam is the exception, with 1 and no type. Change the count and the types
// together with the method's parameters. The quoted names are what scripts call, and some differ
// from the method: PlayerPurseToEnter leads to PursueToEnter, so their spelling must stay.
const ScriptFuncEntry kEntries[] = {
    {"QueryRoleSpirit", LobbyMethod<&S::QueryRoleSpirit, kUncounted>},
    {"SearchSpiritArea", LobbyMethod<&S::SearchSpiritArea, 1, Number>},
    {"SearchSpiritAreaOneKey", LobbyMethod<&S::SearchSpiritAreaOneKey, kUncounted>},
    {"SellSpirit", LobbyMethod<&S::SellSpirit, 1, Number>},
    {"SellSpiritOneKey", LobbyMethod<&S::SellSpiritOneKey, kUncounted>},
    {"PickupSpirit", LobbyMethod<&S::PickupSpirit, 1, Number>},
    {"PickupSpiritOneKey", LobbyMethod<&S::PickupSpiritOneKey, kUncounted>},
    {"UnLockSpiritBagCell", LobbyMethod<&S::UnLockSpiritBagCell, 2, Number, Number>},
    {"EquipSpirit", LobbyMethod<&S::EquipSpirit, 3, Number, Number, Number>},
    {"UnEquipSpirit", LobbyMethod<&S::UnEquipSpirit, 2, Number, Number>},
    {"DevourSpirit", LobbyMethod<&S::DevourSpirit, 4, Number, Number, Number, Number>},
    {"DevourSpiritOneKey", LobbyMethod<&S::DevourSpiritOneKey, kUncounted>},
    {"FuseSpirit", LobbyMethod<&S::FuseSpirit, 1, Number>},
    {"ExchgGold", LobbyMethod<&S::ExchgGold, kUncounted>},
    {"CollectGift", LobbyMethod<&S::CollectGift, 1, Number>},
    {"GetOnQueryRoleSpirit", LobbyListGetter<&S::GetOnQueryRoleSpirit, kSpiritFields>},
    {"PlayerQueryRoleHero", LobbyMethod<&S::QueryRoleHero, kUncounted>},
    {"PlayerBuyHero", LobbyMethod<&S::BuyHero, kUncounted, Number, Number>},
    {"PlayerInstallItem", LobbyMethod<&S::InstallItem, kUncounted, Number, Number>},
    {"PlayerUninstallItem", LobbyMethod<&S::UninstallItem, kUncounted, Number, Number>},
    {"PlayerChangeItemPosition", LobbyMethod<&S::ChangeItemPosition, kUncounted, Number, Number>},
    {"PlayerQuerySoulItem", LobbyMethod<&S::QuerySoulItem, kUncounted>},
    // Its two numbers are read and go nowhere: the request sends nothing.
    {"PlayerIncSoulExp", LobbyMethod<&S::IncSoulExp, kUncounted>},
    {"PlayerLookUpUserByName", LobbyMethod<&S::LookUpUserByName, kUncounted, NonEmpty>},
    {"PlayerQueryRoleInfo", LobbyMethod<&S::QueryRoleInfo, kUncounted, Number>},
    SCRIPT_ENTRY(SetDecal),
    SCRIPT_ENTRY(GetGraphicPerformanceAvgFPS),
    SCRIPT_ENTRY(ReloadAniXMLData),
    SCRIPT_ENTRY(SetHitBoxRender),
    SCRIPT_ENTRY(GameServerPing),
    SCRIPT_ENTRY(GetGamePing),
    // An empty text is sent too.
    {"PlayerWorldTalk", LobbyMethod<&S::WorldTalk, kUncounted, Text>},
    {"PlayerDropStorageItem", LobbyMethod<&S::DropStorageItem, 2, NonZero, NonZero>},
    {"PlayerMergeStorageItem", LobbyMethod<&S::MergeStorageItem, 2, NonZero, NonZero>},
    {"PlayerInviteToEnter", LobbyMethod<&S::InviteToEnter, 1, NonZero>},
    {"PlayerPurseToEnter", LobbyMethod<&S::PursueToEnter, 1, NonZero>},
    {"PlayerEnterInviteRoom", LobbyMethod<&S::EnterInviteRoom, kUncounted>},
    SCRIPT_ENTRY(CheckFullCorner),
    {"PlayerReportPlayer", LobbyMethod<&S::ReportPlayer, 3, NonZero, Number, Text>},
    {"PlayerExchgGoldBatch", LobbyMethod<&S::ExchgGoldBatch, kUncounted>},
    // Open to every script: the platform checks the right.
    {"PlayerGmForbidTalk", LobbyMethod<&S::GmForbidTalk, 2, NonEmpty, Number>},
    // The room of the last pursue answer; none before one, then no request.
    {"PlayerJionPursueRoom", LobbyMethod<&S::EnterPursuedRoom, 1, Secret>},
    SCRIPT_ENTRY(Login_ChangeServer),
    SCRIPT_ENTRY(Login_RunThread),
    {"QLOBCreateChannel", LobbyMethod<&S::CreateChannel, 1, Text>},
    {"QLOBBreakChannel", LobbyMethod<&S::BreakChannel, kUncounted>},
    {"QLOBChangeChannel", LobbyMethod<&S::ChangeChannel, 2, Number, Number>},
    {"QLOBLeaveChannel", LobbyMethod<&S::LeaveChannel, 1, Number>},
    {"QLOBQueryChannelList", LobbyMethod<&S::QueryChannelList, 4, Number, Text, Number, Number>},
    {"QLOBQueryChannelRole", LobbyMethod<&S::QueryChannelRole, 1, Number>},
    {"QLOBChannelTalk", LobbyMethod<&S::ChannelTalk, 2, Number, Text>},
    {"QLOBGetQueryChannelList", LobbyListGetter<&S::QLOBGetQueryChannelList, kChannelFields>},
    {"QLOBGetQueryChannelRole", LobbyListGetter<&S::QLOBGetQueryChannelRole, kChannelRoleFields>},
    // Bound a second time, to the same functions.
    SCRIPT_ENTRY(Login_ChangeServer),
    SCRIPT_ENTRY(Login_RunThread),
    {"PlayerInviteJoinTeam", LobbyMethod<&S::InviteJoinTeam, 1, Number>},
    // The last invitation received, whatever text is given; none kept, no request.
    {"PlayerAcceptJoinTeam", LobbyMethod<kAcceptKeptInvitation, 1>},
    {"PlayerRefuseJoinTeam", LobbyMethod<&S::RefuseJoinTeam, 1, Number>},
    {"PlayerLeaveTeam", LobbyMethod<&S::LeaveTeam, kUncounted>},
    {"PlayerCreateTeam", LobbyMethod<&S::CreateTeam, 1, Number>},
    {"PlayerKickRoleTeam", LobbyMethod<&S::KickRoleTeam, 1, Number>},
    {"PlayerBeginTeamMatch", LobbyMethod<&S::BeginTeamMatch, kUncounted>},
    {"PlayerCancelTeamMatch", LobbyMethod<&S::CancelTeamMatch, kUncounted>},
    {"PlayerDisbandTeam", LobbyMethod<&S::CancelTeamMatch, kUncounted>},
    {"PlayerTeamTalk", LobbyMethod<&S::TeamTalk, 1, NonEmpty>},
    {"PlayerLoadTeamMap", LobbyMethod<&S::LoadTeamMap, 1, Number>},
    {"PlayerSetTeamReady", LobbyMethod<&S::SetTeamReady, 1, Boolean>},
    {"GetAcceptJoinTeamAck", LobbyListGetter<&S::GetAcceptJoinTeamAck, kTeamMemberFields>},
    SCRIPT_ENTRY(GetLoginServer),
    SCRIPT_ENTRY(SetShowBloodIntValue),
};

}  // namespace

// Hands out the same array that RegisterCGameObjClass registers, so a row added to kEntries shows
// up in both. The array has static lifetime, so the result stays usable after the call.
ScriptFuncTable GameObjClassEntries() { return kEntries; }

// Takes the array whole, without a separate count, so adding or removing a row needs no change
// here. It needs an open Lua state and must run before any script that uses CGameObj.
void RegisterCGameObjClass(lua_State* L) { RegisterScriptClass(L, kClass, "", ScriptEmptyFunction, kEntries); }
