// Script globals of the lobby's friends, matchmaking, storage and store, hero levels, talents,
// nameplates and skins, and tasks: requests whose results come back as lobby events, and the
// getter of the cached task list. Teams, spirits and channels are methods of "CGameObj".
#include <cstdint>

#include "Ludrack/ScriptFunc/LobbyForward.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "lobby/LobbyState.h"
#include "script/ScriptBinding.h"

namespace {

using S = CLobbyState;
using lobbyarg::AnyNumber;
using lobbyarg::Flag;
using lobbyarg::NonEmpty;
using lobbyarg::NonZero;
using lobbyarg::Number;

int MakeFriend(S& state, uint32_t roleId) { return state.MakeOrBreakFriend(roleId, true); }
int BreakFriend(S& state, uint32_t roleId) { return state.MakeOrBreakFriend(roleId, false); }
int AcceptFriend(S& state, uint32_t roleId) { return state.AnswerFriendRequest(roleId, true); }
int DenyFriend(S& state, uint32_t roleId) { return state.AnswerFriendRequest(roleId, false); }
// The price query sends nothing, whatever it is given.
int WarePrice(S& state, uint32_t, uint32_t, uint32_t) { return state.QueryWarePrice(); }
// One hero id stands for each of the request's three values.
int UplevHero(S& state, uint32_t hero) { return state.UplevHero(hero, hero, hero); }

// The script gives nameplate, flag and term code; the request takes nameplate, days and flag.
int BuyNameplate(S& state, uint32_t nameplate, bool flag, uint32_t term)
{
    uint32_t days = 0;
    switch (term) {
    case 1: days = 7; break;
    case 2: days = 30; break;
    case 3: days = 365000; break;
    default: break;
    }
    return state.BuyNameplate(nameplate, days, flag);
}

// Each field of a task as a signed 32-bit integer.
using Task = qlob::STaskInfo;
const ScriptField<Task> kTaskFields[] = {
    {"task", [](lua_State* L, const Task& t) { PushScriptInteger(L, static_cast<int32_t>(t.task)); }},
    {"taskflag", [](lua_State* L, const Task& t) { PushScriptInteger(L, static_cast<int32_t>(t.taskflag)); }},
    {"taskValue", [](lua_State* L, const Task& t) { PushScriptInteger(L, static_cast<int32_t>(t.taskValue)); }},
};

const ScriptFuncEntry kEntries[] = {
    // Friends and talk.
    {"PlayerMakeFriends", LobbyGlobal<MakeFriend, NonZero>},
    {"PlayerMakeFriendsByName", LobbyGlobal<&S::MakeFriendByName, NonEmpty>},
    {"PlayerDeleteFriends", LobbyGlobal<BreakFriend, NonZero>},
    {"PlayerAcceptFriendReq", LobbyGlobal<AcceptFriend, NonZero>},
    {"PlayerDenyFriendReq", LobbyGlobal<DenyFriend, NonZero>},
    {"PlayerEnumarateFriends", LobbyGlobal<&S::EnumerateFriends>},
    {"PlayerTalkToFriends", LobbyGlobal<&S::TalkToFriend, NonZero, NonEmpty>},
    // Matchmaking.
    {"PlayerJionMatch", LobbyGlobal<&S::JoinMatch, AnyNumber>},
    {"PlayerLeaveMatch", LobbyGlobal<&S::LeaveMatch>},
    {"PlayerQueryMatchRoles", LobbyGlobal<&S::QueryMatchRoles>},
    // Storage, the store and the altar.
    {"PlayerQueryStorage", LobbyGlobal<&S::QueryRoleStorage>},
    {"PlayerUseStorageItem", LobbyGlobal<&S::UseStorageItem, NonZero>},
    {"PlayerQuerySpecialWares", LobbyGlobal<&S::QueryWares>},
    {"PlayerQueryWarePrice", LobbyGlobal<WarePrice, NonZero, Number, Number>},
    {"PlayerBuyWare", LobbyGlobal<&S::BuyWare, NonZero, Number, Number, Number>},
    {"PlayerQueryRoleAltar", LobbyGlobal<&S::QueryRoleAltar>},
    {"PlayerQueryRoleAltarItem", LobbyGlobal<&S::QueryRoleAltarItem>},
    {"PlayerComposeFragment", LobbyGlobal<&S::ComposeFragment, NonZero>},
    {"PlayerComposeGem", LobbyGlobal<&S::ComposeGem, NonZero>},
    {"PlayerUplevHero", LobbyGlobal<UplevHero, NonZero>},
    // Talents, nameplates and skins.
    {"PlayerQueryRoleTalent", LobbyGlobal<&S::QueryRoleTalent>},
    {"PlayerRoleChangeTalent", LobbyGlobal<&S::ChangeTalent, Number, NonZero>},
    {"PlayerRoleBuyTalent", LobbyGlobal<&S::BuyTalent, NonZero, Number>},
    {"PlayerRoleUplevTalent", LobbyGlobal<&S::UplevTalent, NonZero, Number>},
    {"QueryRoleNameplate", LobbyGlobal<&S::QueryRoleNameplate>},
    {"RoleChangeNameplate", LobbyGlobal<&S::ChangeNameplate, Number>},
    {"RoleBuyNameplate", LobbyGlobal<BuyNameplate, Number, Flag, Number>},
    {"PlayerQueryRoleHeroSkinInfo", LobbyGlobal<&S::QueryHeroSkinInfo>},
    {"PlayerChangeRoleHeroSkin", LobbyGlobal<&S::ChangeHeroSkin, Number>},
    {"PlayerBuyRoleHeroSkin", LobbyGlobal<&S::BuyHeroSkin, Number, Number>},
    // Tasks.
    // The task list of the last answer, an empty table before one.
    {"GetOnQueryRoleTask", LobbyListGetter<&S::GetOnQueryRoleTask, kTaskFields>},
    {"QueryRoleTask", LobbyGlobal<&S::QueryRoleTask>},
    {"AcceptTask", LobbyGlobal<&S::AcceptTask, Number>},
    {"CommitTask", LobbyGlobal<&S::CommitTask, Number>},
    {"PlayerRiseRank", LobbyGlobal<&S::RiseRank>},
};

}  // namespace

ScriptFuncTable ScriptFuncLobbyFeaturesEntries() { return kEntries; }
