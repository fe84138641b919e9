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

const char kClass[] = "CGameObj";

// The request of the kept team invitation: the method reads its text and leaves it unused.
constexpr int (S::*kAcceptKeptInvitation)() = &S::AcceptJoinTeam;

void PushU32(lua_State* L, uint32_t value) { luaex_pushnumber(L, static_cast<double>(value)); }
void PushInt(lua_State* L, int32_t value) { luaex_pushinteger(L, value); }

const ScriptField<SLobbyTeamMember> kTeamMemberFields[] = {
    {"roleId", [](lua_State* L, const SLobbyTeamMember& m) { PushU32(L, m.m_uRoleId); }},
    {"lookface", [](lua_State* L, const SLobbyTeamMember& m) { PushU32(L, m.m_uLookface); }},
    {"rank", [](lua_State* L, const SLobbyTeamMember& m) { PushInt(L, m.m_nRank); }},
    {"score", [](lua_State* L, const SLobbyTeamMember& m) { PushInt(L, m.m_nScore); }},
    {"level", [](lua_State* L, const SLobbyTeamMember& m) { PushInt(L, m.m_nLevel); }},
    {"load", [](lua_State* L, const SLobbyTeamMember& m) { PushInt(L, m.m_nLoad); }},
    {"ready", [](lua_State* L, const SLobbyTeamMember& m) { luaex_pushboolean(L, m.m_bReady != 0 ? 1 : 0); }},
    {"pszName", [](lua_State* L, const SLobbyTeamMember& m) { luaex_pushstring(L, m.Name().c_str()); }},
};

// A getter takes nothing and returns the list, an empty table for an empty list.
static int GetAcceptJoinTeamAck(lua_State* L)
{
    ScriptResults out(L);
    out.RecordList(CLobbyState::Instance().GetAcceptJoinTeamAck(), kTeamMemberFields);
    return out.Count();
}

const ScriptFuncEntry kEntries[] = {
    {"ExchgGold", LobbyMethod<&S::ExchgGold, kUncounted>},
    {"CollectGift", LobbyMethod<&S::CollectGift, 1, Number>},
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
    SCRIPT_ENTRY(GetAcceptJoinTeamAck),
    SCRIPT_ENTRY(GetLoginServer),
    SCRIPT_ENTRY(SetShowBloodIntValue),
};

}  // namespace

ScriptFuncTable GameObjClassEntries() { return kEntries; }

void RegisterCGameObjClass(lua_State* L) { RegisterScriptClass(L, kClass, "", ScriptEmptyFunction, kEntries); }
