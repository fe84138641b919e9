// Script globals of the battle records and the rankings: the queries, whose answers replace one
// cached list of the lobby state, and the getters that hand those lists to the scripts as tables.
// The keys are part of the interface and spelled as the scripts read them ("GameMode" and
// "gameMode" are two fields).
#include <cstdint>
#include <string>
#include <vector>

#include "Ludrack/ScriptFunc/LobbyForward.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "lobby/LobbyCacheRecords.h"
#include "lobby/LobbyState.h"
#include "qlob_records.h"
#include "script/ScriptBinding.h"

namespace {

using S = CLobbyState;
using lobbyarg::NonZero;
using lobbyarg::Number;

// The evaluation bits 0 to 7 as keys 1, 2, 4 ... 128 holding true; higher bits are ignored.
void PushEvaluation(lua_State* L, uint32_t bits)
{
    luaex_newtable(L);
    for (int bit = 0; bit < 8; ++bit) {
        if (!(bits & (1u << bit))) continue;
        luaex_pushinteger(L, 1 << bit);
        luaex_pushboolean(L, 1);
        luaex_settable(L, -3);
    }
}

using History = qlob::SHistoryRecord;
#define HISTORY_U32(key) {#key, [](lua_State* L, const History& h) { PushScriptUInt32(L, h.key); }}
#define HISTORY_INT(key) {#key, [](lua_State* L, const History& h) { PushScriptInteger(L, h.key); }}
const ScriptField<History> kHistoryFields[] = {
    HISTORY_U32(nGameResult), HISTORY_U32(nExp), HISTORY_U32(nGold), HISTORY_INT(score), HISTORY_INT(dwLook),
    HISTORY_INT(nType1), HISTORY_INT(nType2), HISTORY_INT(nType3), HISTORY_INT(nType4), HISTORY_INT(nType5),
    HISTORY_INT(nType6), HISTORY_INT(nKillHeroAmount), HISTORY_INT(nSecondaryAttackAmount),
    HISTORY_INT(nKillemplacementAmount), HISTORY_INT(nKillSoldiersAmount), HISTORY_INT(nKillBuildAmount),
    HISTORY_INT(nKillNeutralityAmount), HISTORY_U32(nMoney), HISTORY_INT(nSeriesKill), HISTORY_INT(nMoreKill),
    HISTORY_INT(nOutputDamage), HISTORY_INT(nOutputNormalDamage), HISTORY_INT(nOutputMagicDamage),
    HISTORY_INT(nSupportDamage), HISTORY_INT(nSupportNormalDamage), HISTORY_INT(nSupportMagicDamage),
    HISTORY_INT(nDieAmount),
    {"tEvaluate", [](lua_State* L, const History& h) { PushEvaluation(L, h.tEvaluate); }},
    HISTORY_INT(nMap), HISTORY_INT(GameMode), HISTORY_INT(nGameTime), HISTORY_INT(nEndTime), HISTORY_INT(gameMode),
};
#undef HISTORY_U32
#undef HISTORY_INT

// A war record as the getters hand it over: the record's fields, then the five keys it does not
// hold: the role id the script gave (unsigned or signed, as the getter says), three fixed values
// and the local role's name, whoever the role is.
struct WarRecordTable {
    const qlob::SWarRecord& record;
    uint32_t roleId;
    bool signedId;
};
#define WAR_INT(key) {#key, [](lua_State* L, const WarRecordTable& w) { PushScriptInteger(L, w.record.key); }}
const ScriptField<WarRecordTable> kWarRecordFields[] = {
    WAR_INT(ucLevel),
    {"escapeRate", [](lua_State* L, const WarRecordTable& w) { luaex_pushnumber(L, w.record.escapeRate); }},
    WAR_INT(dwRMB), WAR_INT(u64Exp), WAR_INT(nTotalizeGame), WAR_INT(nWinGame), WAR_INT(nKillHeroAmount),
    WAR_INT(nAssistAmount), WAR_INT(nKillEmplacementAmount), WAR_INT(nKillDogfaceAmount), WAR_INT(nMvpAmount),
    WAR_INT(nPdAmount), WAR_INT(nPjpAmount), WAR_INT(nYlAmount), WAR_INT(nXsAmount), WAR_INT(nPyAmount),
    WAR_INT(nFhAmount), WAR_INT(nDhAmount), WAR_INT(gameMode),
    {"id",
     [](lua_State* L, const WarRecordTable& w) {
         if (w.signedId) PushScriptInteger(L, static_cast<int32_t>(w.roleId));
         else PushScriptUInt32(L, w.roleId);
     }},
    {"ucAction", [](lua_State* L, const WarRecordTable&) { PushScriptInteger(L, 0); }},
    {"ucVipLev", [](lua_State* L, const WarRecordTable&) { PushScriptInteger(L, 1); }},
    {"dwLookFace", [](lua_State* L, const WarRecordTable&) { PushScriptInteger(L, 4001); }},
    {"szNick",
     [](lua_State* L, const WarRecordTable&) {
         luaex_pushstring(L, CLobbyState::Instance().m_localRole.m_strName.c_str());
     }},
};
#undef WAR_INT

using Score = qlob::SScoreRecord;
const ScriptField<Score> kScoreFields[] = {
    {"score", [](lua_State* L, const Score& s) { luaex_pushnumber(L, s.score); }},
    {"historyMaxScore", [](lua_State* L, const Score& s) { PushScriptInteger(L, s.historyMaxScore); }},
    {"gameMode", [](lua_State* L, const Score& s) { PushScriptInteger(L, s.gameMode); }},
};

// A ranking's fields after its value key, which each ranking names itself.
template <const char* ValueKey>
const ScriptField<SLobbyTopEntry> kTopFields[] = {
    {ValueKey, [](lua_State* L, const SLobbyTopEntry& e) { PushScriptInteger(L, static_cast<int32_t>(e.m_uScore)); }},
    {"roleId", [](lua_State* L, const SLobbyTopEntry& e) { PushScriptUInt32(L, e.m_uRoleId); }},
    {"roleName", [](lua_State* L, const SLobbyTopEntry& e) { luaex_pushstring(L, e.m_strRoleName.c_str()); }},
    {"place", [](lua_State* L, const SLobbyTopEntry& e) { PushScriptInteger(L, static_cast<int32_t>(e.m_uPlace)); }},
};
constexpr char kScoreKey[] = "score";
constexpr char kMvpKey[] = "mvp";
constexpr char kWinsKey[] = "wins";
constexpr char kTotalGamesKey[] = "totalGames";

// PlayerGetFreqUseHero() -> per most-used hero a plain array of its eleven values.
static int PlayerGetFreqUseHero(lua_State* L)
{
    ScriptResults out(L);
    out.Array(CLobbyState::Instance().PlayerGetFreqUseHero(), [](lua_State* state, const qlob::SHeroUsage& hero) {
        PushScriptArray(state, hero.values, PushScriptUInt32);
    });
    return out.Count();
}

// GetPlayerWarRecord(roleId, gameMode) -> the first record of the mode, or an empty table when
// the role has none of it; no value for role 0.
static int GetPlayerWarRecord(lua_State* L)
{
    ScriptArgs args(L);
    uint32_t roleId = 0;
    int32_t gameMode = 0;
    if (!args.Exactly(2) || !args.UInt32(roleId) || !args.Int32(gameMode) || roleId == 0) return 0;
    ScriptResults out(L);
    if (const qlob::SWarRecord* record = CLobbyState::Instance().GetPlayerWarRecord(roleId, gameMode)) {
        out.Record(WarRecordTable{*record, roleId, false}, kWarRecordFields);
    }
    else {
        luaex_newtable(L);  // no record of the mode, or none of the role's
        out.Pushed(1);
    }
    return out.Count();
}

// GetPlayerAllModeWarRecord(roleId) -> every record of the role, one per game mode; no value
// for role 0.
static int GetPlayerAllModeWarRecord(lua_State* L)
{
    ScriptArgs args(L);
    uint32_t roleId = 0;
    if (!args.Exactly(1) || !args.UInt32(roleId) || roleId == 0) return 0;
    std::vector<WarRecordTable> tables;
    for (const qlob::SWarRecord& record : CLobbyState::Instance().GetPlayerAllModeWarRecord(roleId))
        tables.push_back(WarRecordTable{record, roleId, true});
    ScriptResults out(L);
    out.RecordList(tables, kWarRecordFields);
    return out.Count();
}

const ScriptFuncEntry kEntries[] = {
    {"PlayerQueryBattleInfo", LobbyGlobal<&S::QueryBattleProfile, NonZero>},
    {"PlayerGetHistoryBattleInfo", LobbyListGetter<&S::PlayerGetHistoryBattleInfo, kHistoryFields>},
    SCRIPT_ENTRY(GetPlayerWarRecord),
    SCRIPT_ENTRY(GetPlayerAllModeWarRecord),
    {"PlayerQueryZorvHistory", LobbyGlobal<&S::QueryZorvHistory, Number>},
    {"PlayerFrequecyHero", LobbyGlobal<&S::FrequecyHero, Number, Number>},
    {"PlayerQueryZorvScore", LobbyGlobal<&S::QueryZorvScore, Number>},
    SCRIPT_ENTRY(PlayerGetFreqUseHero),
    {"PlayerGetScoreInfo", LobbyListGetter<&S::PlayerGetScoreInfo, kScoreFields>},
    {"PlayerQueryLadderTops", LobbyGlobal<&S::QueryLadderTops, Number>},
    {"PlayerQueryMVPTops", LobbyGlobal<&S::QueryMVPTops, Number>},
    {"PlayerQueryWinTops", LobbyGlobal<&S::QueryWinTops, Number>},
    {"PlayerQueryTotalGamesTops", LobbyGlobal<&S::QueryTotalGamesTops, Number>},
    {"GetQueryTotalGamesTops", LobbyListGetter<&S::GetQueryTotalGamesTops, kTopFields<kTotalGamesKey>>},
    {"GetQueryWinTops", LobbyListGetter<&S::GetQueryWinTops, kTopFields<kWinsKey>>},
    {"GetQueryMVPTops", LobbyListGetter<&S::GetQueryMVPTops, kTopFields<kMvpKey>>},
    {"GetQueryLadderTops", LobbyListGetter<&S::GetQueryLadderTops, kTopFields<kScoreKey>>},
};

}  // namespace

ScriptFuncTable ScriptFuncLobbyRecordsEntries() { return kEntries; }
