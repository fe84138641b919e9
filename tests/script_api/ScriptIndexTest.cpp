// The script interface: every global name the scripts may call, by family, spelled exactly as
// the scripts spell them (the misspellings are part of the interface). A name is registered only
// once its function does its whole job; the names not yet registered are listed, not failed.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "luaex.h"
#include "script/ScriptBinding.h"
#include "support/LuaTestState.h"

namespace {

// One group of script names under a title. The title is also the key looked up in BuiltFamilies(),
// so it must be spelled the same in both places. A title that differs there makes the family count
// as not built, and its unbound names are then only printed instead of failing the test.
struct IndexFamily {
    const char* family;
    std::vector<std::string> names;
};

// Gives the expected interface, written out by hand and independent of the registration tables, so
// that a name misspelled or added in those tables shows up as a difference. Adding or removing a
// script name means changing this list and the total of 339 checked in the first test.
const std::vector<IndexFamily>& ScriptIndex()
{
    // A function-local static is built on the first call and lives until the program ends, so
    // callers may keep references to the families while they loop.
    static const std::vector<IndexFamily> kIndex = {
    {"lobby login and role",
     {
      "GetAccountID", "LoginServer", "ReConnectServer", "ReleaseQlobZorvUser", "SetWebLogin",
      "IsWebLogin", "GetSelfNickName", "ChangeSelfQLOBNickName", "SetQLOBMessageHandle",
      "CreateQLOBRole", "ChangeQLOBRoleUnderwrite", "ChangeQLOBRoleTitle", "ChangeQLOBRole",
      "CheckQLOBRoleNickName", "QueryQLOBGameApp", "PlayerQueryRoleQlobState", "PlayerQuerySelfInfo"}},
    {"lobby rooms and battle start",
     {
      "PlayerCreateRoom", "PlayerEnumRooms", "PlayerStartGame", "PlayerGetRoomID", "PlayerGetRoomName",
      "PlayerGetRoomMaxUsers", "PlayerGetRoomCurrentUsers", "PlayerGetRoomOwnerID",
      "PlayerGetRoomOwnerLookface", "PlayerGetRoomPswdState", "PlayerGetRoomOwnerName",
      "PlayerGetRoomMap", "PlayerGetRoomJudgesCount", "PlayerGetRoomJudgeFlag", "PlayerGetRoomHeroMode",
      "PlayerGetRoomReqLev", "PlayerGetRoomReqEscRetio", "PlayerGetRoomDenyState",
      "GetRoomPlayerInfoByIndex", "PlayerJionRoom", "IsCurrentPlayerRoomOwner", "GetCurRoomOwnerID",
      "PlayerSetJudgeOption", "PlayerLeaveQlobRoom", "PlayerSelectCamp", "PlayerSendRoomTalkMsg",
      "PlayerKickRoomUsers", "PlayerOffLineRestore", "PlayerOffLineDenyRestore",
      "PlayerLoadMapComplete", "PlayerAddRobot", "PlayerGetRoomGameState", "PlayerSetGameReady",
      "PlayerGetRoomGuidString"}},
    {"lobby friends, matchmaking, store, heroes and tasks",
     {
      "PlayerMakeFriends", "PlayerMakeFriendsByName", "PlayerDeleteFriends", "PlayerAcceptFriendReq",
      "PlayerDenyFriendReq", "PlayerEnumarateFriends", "PlayerTalkToFriends", "PlayerJionMatch",
      "PlayerLeaveMatch", "PlayerQueryMatchRoles", "PlayerQueryStorage", "PlayerUseStorageItem",
      "PlayerQuerySpecialWares", "PlayerQueryWarePrice", "PlayerBuyWare", "PlayerQueryRoleAltar",
      "PlayerQueryRoleAltarItem", "PlayerComposeFragment", "PlayerComposeGem", "PlayerUplevHero",
      "PlayerQueryRoleTalent", "PlayerRoleChangeTalent", "PlayerRoleBuyTalent", "PlayerRoleUplevTalent",
      "QueryRoleNameplate", "RoleChangeNameplate", "RoleBuyNameplate", "PlayerQueryRoleHeroSkinInfo",
      "PlayerChangeRoleHeroSkin", "PlayerBuyRoleHeroSkin", "GetOnQueryRoleTask", "QueryRoleTask",
      "AcceptTask", "CommitTask", "PlayerRiseRank"}},
    {"lobby battle records and rankings",
     {
      "PlayerQueryBattleInfo", "PlayerGetHistoryBattleInfo", "GetPlayerWarRecord",
      "GetPlayerAllModeWarRecord", "PlayerQueryZorvHistory", "PlayerFrequecyHero",
      "PlayerQueryZorvScore", "PlayerGetFreqUseHero", "PlayerGetScoreInfo", "PlayerQueryLadderTops",
      "PlayerQueryMVPTops", "PlayerQueryWinTops", "PlayerQueryTotalGamesTops", "GetQueryTotalGamesTops",
      "GetQueryWinTops", "GetQueryMVPTops", "GetQueryLadderTops"}},
    {"map, terrain and navigation",
     {
      "IsValidPlace", "RtsMapDestroy", "RtsMapInit", "CreateTGrid", "DestroyTGrid", "GetPathNodePoint",
      "SetDayTimeFlag", "InitialiszeRoleInfoIniData", "GetMapHeight", "GetMapObjHeight",
      "GetMapGetWorldSize", "SetDefaultMapConvertPixValue", "InitGameData", "SmallMapPos2CameraPos_cpp",
      "MakeSmallMap", "CreateMap", "LeaveMap", "LoadMapQ7P", "DestoryMap", "LoadResource",
      "GetWaterFlag", "GetLoadMapProgress", "AddBKRes", "ReCreateTerrain"}},
    {"units",
     {
      "SetHeroIDTo", "SetControlPlayerIDTo", "SetChgColor", "SetChgScale", "GetPlayerCurCmdType",
      "SetPlayerRotateByPos", "GetPlayerBoundBox", "GetPlayerAmount", "AddPlayerJump", "GetPlayer",
      "SetHeroEdgeSwitch", "GetPlayerMgr", "GetInGameLoadModelProgress", "ClearGameLoadModelProgress",
      "GetGameObj"}},
    {"battle network",
     {
      "SeekToPointToLudrack", "SendTick", "DestroySocket", "IsNetAlive", "SendProtoBufMsg",
      "ShowDelayMsgInfo", "ExecuteMsg", "SetMsgProcess"}},
    {"script events, timers and time",
     {
      "RegisterSystemEvent", "CancelTimeoutEvent", "CallEvent", "ExecuteScriptPack",
      "UnRegisterSystemEvent", "LoadIniFile_cpp", "RegisterTimeoutEvent", "GetGameTime", "GetFPS",
      "GetRTSFrame", "SetServerTick", "SetUmpireFlag", "SetHaveStartedGameTime",
      "BackToPlatformClearData", "SetGameTimePause", "ClearGameTime", "TimeGet", "GameEndAndClearData",
      "SetGameFightingFlag"}},
    {"shell, replay, fog of war and ai",
     {
      "LudrackRestart", "LudrackClose", "MinOtherWin", "OpenURL", "GetWorkDir", "SetFocus",
      "SaveReplays", "GetGameMode", "SetReplaySpeed", "GetReplaySpeed", "GetReplayTime",
      "GetReplayEspTime", "GetGameVideoInfo", "EnableFog", "CheckPosIsInWarfog",
      "BulletOpenFogSetValue", "EffectOpenFogSetValue", "SetMapOpenFogPoint", "StartAIGame",
      "StopAIGame", "AIAddRtsObj", "AIDelRtsObj", "AISeekToPoint", "GetHeroCurPath"}},
    {"effects and hit processes",
     {
      "CatchEffect", "CatchEffectSetGoBack", "DeleteCatchEffect", "CatchEffectTest", "CatchEffectStop",
      "DeadlyConnectEffect", "AddZTXCSill01EffectZoom", "DelMoveNode", "StopMoveNode", "AddMoveNode",
      "RushHittedSkillSetValue", "EffectHittedSetValue", "BulletEffectHittedSetValue", "CreateEffect2",
      "SetEffectScaleY", "PunctureEffectHittedSetValue", "DelBulletEffect",
      "PunctureEffectHittedRemove", "AddContinueEffect"}},
    {"graphics, lighting and sound",
     {
      "SetEffProbeMask", "GetGraphicDetail", "GetSystemDisplaySettings", "ChangeSkyLight",
      "ChangeDirLight", "SetSceneColor", "SetSkyLight", "SetDirLight", "SetGlow",
      "SetWhiteoutAndGammaEnabled", "GetWhiteoutAndGammaEnabled", "SetWhiteoutAndGamma",
      "SetTextureTrilinearFilterSwitch", "SetShadowEnabled", "SetScreenGlow", "SetVerticalSynchro",
      "SetCloudSwitch", "SetFSAA", "SetFullScreen", "GetSkinLodIndex", "SetSkinLodIndex",
      "SetMLAAEnabled", "SetPostEffEnabled", "SetGrassEnabled", "SetTTF", "SetEntityLevel",
      "SetEffectLod", "FreeTick", "CreateBackgroundSound", "CreateObjectSound", "SetSoundListenerPos",
      "SoundMgrSetAllVolumn", "SetSimpleSkillVolume", "SetSimpleSkillSoundOpen"}},
    {"input, cursor, camera and ui",
     {
      "RectDrawSetTopPos", "RectDrawSetBottomPos", "GetMouseRectPlayerID", "SetCursorNew",
      "GetSystemMetrics", "GetMousePosition", "IsModifierDown", "MouseScreenToPos",
      "MouseScreenToGroundPos", "SetInputMethod", "GetMouseClickButton", "ResizeCursor",
      "ShowCursorIcon", "HideCursorIcon", "LimitCameraMove", "LimitCameraMoveSetParam",
      "CheckPosIsInFrustum", "GetCamera", "GetCameraEyeNode", "GetCameraAtNode", "PluginCameraSetPause",
      "SetCameraFollowNode", "AddImageString", "AddImageStringInPlayer", "ReloadWidget", "ShowBlood",
      "ReloadTessaryn", "DrawRect", "LoadUI", "SetGameTitleShow", "SetBloodParam"}},
    {"skill targeting, math, debug, editor and inert functions",
     {
      "StartSkill", "EndSkillRangeShow", "GetInSkillPlayer", "DrawSkillRangeCircle",
      "StopDrawSkillRangeCircle", "SetMouseClickRangeSkillEffectDisPlay", "SetSkillRangeCircleParam",
      "SetSkillCursorParam", "GetTargetPosByFaceToLength", "GetTargetPosByTwoPointAndDegreeAndLength",
      "GetTwoPointPosRotation", "GetTwoPointPosRotationByX", "GetTwoPointPosRotationByZ",
      "GetWorldRotateByPoint", "WorldRotate2RoleRotate", "RoleRotate2WorldRotate", "PtInPolygonARC",
      "BitTest", "SetIDShow", "outputString", "DrawHittedBoxSetValue", "EnablePhysRender",
      "ShowMousePos", "DebugInfo", "DebugMsg", "Profile", "LogMsg", "SysDetailLog", "GetEditorMgrObj",
      "InitialiszeModeEdit", "InitialiszeModeNormal", "ExportNodeXML", "AddStaticObstacle",
      "DelStaticObstacle", "CreateWarFog", "fullScreen", "ShowEffectToScreen", "ScreenShot",
      "DelPhyNode", "CreatePlayerPhyNode", "PathPlayerConnectEffect", "RemovePathPlayerConnectEffect",
      "SetPathPlayerSelectedEffect", "EditorModeSendMsg", "InsGameObjOnTimer", "AdjustGridHeight",
      "SetRangeAdjustBox", "SetAdjustPos", "SetAdjustFlag", "SaveHeightMap", "AddTree", "ExportUIXML",
      "LoadEditorMap", "ResetEffectData", "CreateSmallMap_cpp", "DestroySmallMap_cpp",
      "ShowSmallMap_cpp", "HideSmallMap_cpp", "SmallMapBegin_cpp", "ChangeGameScreenSize",
      "RefreshStaticWarFog", "SoundMgrSetAllVisible"}},
    };
    return kIndex;
}

// Bound under two registrations, both to the same function.
const char kTwiceRegistered[] = "IsNetAlive";

// Families that are built: each of their names must be bound, but for the ones listed with them
// (an inert name bound with the inert family, names waiting for their engine objects).
const std::map<std::string, std::set<std::string>>& BuiltFamilies()
{
    // The key is a family title and the value is the set of its names that may still be unbound.
    // An empty set means that every name of the family must be registered. A name in the set may
    // be bound as well, because the set is consulted only for names that are not found among the
    // registered ones.
    static const std::map<std::string, std::set<std::string>> kBuilt = {
        {"shell, replay, fog of war and ai", {}},
        {"lobby login and role", {}},
        {"lobby rooms and battle start", {}},
        {"lobby friends, matchmaking, store, heroes and tasks", {}},
        {"lobby battle records and rankings", {}},
        {"graphics, lighting and sound",
         {"SetEffProbeMask", "SetSoundListenerPos", "SetSimpleSkillVolume", "SetSimpleSkillSoundOpen"}},
    };
    return kBuilt;
}

// Flattens the families into one set for lookup by name. A name listed twice, in one family or in
// two, collapses into a single element, and the size check in the first test relies on this: 339
// listed names with one repeated would give 338.
std::set<std::string> IndexNames()
{
    std::set<std::string> names;
    for (const IndexFamily& family : ScriptIndex()) names.insert(family.names.begin(), family.names.end());
    return names;
}

}  // namespace

// Compares the registration tables with the index in both directions, without a Lua state. The
// first pass goes from the tables to the index and fails on unknown, null or wrongly repeated
// entries. The second goes from the index to the tables and fails only for families marked as
// built.
TEST(ScriptIndex, EveryRegisteredNameIsInTheIndexAndTheRestAreListed)
{
    const std::set<std::string> index = IndexNames();
    // This stops the test at once, since the comparisons and totals below mean little against a
    // wrong index.
    ASSERT_EQ(index.size(), 339u) << "the index itself has a duplicate or a missing name";

    std::map<std::string, lua_CFunction> registered;
    for (const ScriptFuncTable& table : ScriptFuncFamilies()) {
        for (const ScriptFuncEntry& entry : table) {
            // The null checks are assertions that end the test, because the name is turned into a
            // std::string on the following lines and a null pointer there is undefined behaviour.
            ASSERT_NE(entry.m_pszName, nullptr);
            ASSERT_NE(entry.m_pFunction, nullptr) << entry.m_pszName;
            EXPECT_TRUE(index.count(entry.m_pszName)) << "not a script name: '" << entry.m_pszName << "'";
            // When the name is already present, emplace leaves the map as it was and returns the
            // earlier entry. In that case it->second is the function of the first registration,
            // which the second one is compared with.
            auto [it, added] = registered.emplace(entry.m_pszName, entry.m_pFunction);
            if (!added) {
                // The conversion to std::string makes this compare the text. Two character
                // pointers would be compared by address.
                EXPECT_EQ(std::string(entry.m_pszName), kTwiceRegistered) << "registered twice";
                EXPECT_EQ(it->second, entry.m_pFunction) << entry.m_pszName << " bound to two functions";
            }
        }
    }

    // Counts the index names without a function, over all families. With no duplicate in the index
    // and no stray name in the tables, this and the number of registered names add up to 339.
    size_t pending = 0;
    for (const IndexFamily& family : ScriptIndex()) {
        std::string missing;
        // The title is converted to a std::string for the lookup. An end iterator means that the
        // family is not built yet, so its gaps are reported but do not fail.
        const auto built = BuiltFamilies().find(family.family);
        for (const std::string& name : family.names) {
            if (registered.count(name)) continue;
            if (built != BuiltFamilies().end()) {
                // An expectation rather than an assertion, so one run reports each unbound name of
                // a built family. Both a permitted gap and a failing one go on to the lines below
                // and are counted as pending.
                EXPECT_TRUE(built->second.count(name)) << family.family << " is built, but '" << name << "' is not bound";
            }
            // The separator goes in front of each name but the first, so two gaps read as "A, B"
            // with no trailing comma.
            missing += (missing.empty() ? "" : ", ") + name;
            ++pending;
        }
        if (!missing.empty()) std::cout << "[ pending  ] " << family.family << ": " << missing << "\n";
    }
    std::cout << "[ pending  ] " << registered.size() << " of " << index.size() << " script names registered, "
              << pending << " to build\n";
}

// Registers three times on one Lua state: with a holder, with none, and with a second holder.
// After the first and the last pass the holder must know the state, the Lua stack must be empty
// and each global must still lead to its table's function.
TEST(ScriptIndex, RegistrationBindsEachNameToItsFunctionAndASecondPassChangesNothing)
{
    lua_State* L = luaex_newstate();
    ScriptFunc first;
    RegisterScriptFunctions(L, &first);
    EXPECT_EQ(first.m_pLuaState, L);
    // Registration has to leave the stack balanced. It is repeated on the same state, so values
    // left behind would pile up with each pass.
    EXPECT_EQ(lua_gettop(L), 0);

    // Reads each global back and compares it with the table entry. lua_tocfunction gives null for
    // a global that is missing or is not a C function, so such a name fails the comparison. The
    // name registered twice passes for both of its entries only because they carry the same
    // function.
    auto expectBound = [L]() {
        for (const ScriptFuncTable& table : ScriptFuncFamilies()) {
            for (const ScriptFuncEntry& entry : table) {
                lua_getglobal(L, entry.m_pszName);
                EXPECT_EQ(lua_tocfunction(L, -1), entry.m_pFunction) << entry.m_pszName;
                // The pop matches the push by lua_getglobal. Without it the hundreds of lookups
                // would fill the Lua stack, which guarantees only a small number of free slots.
                lua_pop(L, 1);
            }
        }
    };
    expectBound();

    // The settings load registers again on the same state; a null holder is allowed.
    RegisterScriptFunctions(L, nullptr);
    // A fresh holder shows that the pass without one did not prevent a later holder from receiving
    // the state.
    ScriptFunc second;
    RegisterScriptFunctions(L, &second);
    EXPECT_EQ(second.m_pLuaState, L);
    EXPECT_EQ(lua_gettop(L), 0);
    expectBound();
    luaex_close(L);
}

// The names bound to do nothing: the thirty that share the one empty function, then those that
// read their arguments, the shared pairs and the one that gives no result.
const char* const kEmptyNames[] = {
    "AddStaticObstacle", "DelStaticObstacle", "CreateWarFog", "RefreshStaticWarFog", "fullScreen",
    "ChangeGameScreenSize", "ShowEffectToScreen", "ScreenShot", "DelPhyNode", "CreatePlayerPhyNode",
    "PathPlayerConnectEffect", "RemovePathPlayerConnectEffect", "SetPathPlayerSelectedEffect", "ResetEffectData",
    "EditorModeSendMsg", "InsGameObjOnTimer", "AdjustGridHeight", "SetRangeAdjustBox", "SetAdjustPos",
    "SetAdjustFlag", "SaveHeightMap", "AddTree", "ExportUIXML", "LoadEditorMap", "CreateSmallMap_cpp",
    "DestroySmallMap_cpp", "ShowSmallMap_cpp", "HideSmallMap_cpp", "SmallMapBegin_cpp", "SoundMgrSetAllVisible"};
// These names are not compared with ScriptEmptyFunction, since they have functions of their own.
// They are only called, to see that they give no result. Unlike the names above, they may still be
// unbound, and the call loop then passes over them.
const char* const kReadingNames[] = {"SetEffProbeMask", "StopMoveNode", "AddMoveNode", "ReloadWidget", "DebugInfo",
                                     "ReloadTessaryn", "ShowCursorIcon", "DebugMsg", "LogMsg", "HideCursorIcon",
                                     "InitialiszeModeNormal", "GetEditorMgrObj"};

// Checks the inert names in two steps: first by function pointer, for the names that share a
// function, and then by calling each bound name with several kinds of arguments and looking at the
// number of results.
TEST(ScriptIndex, EachInertNameTakesAnythingAndReturnsNothing)
{
    lua_State* L = luaex_newstate();
    luaL_openlibs(L);
    ScriptFunc holder;
    RegisterScriptFunctions(L, &holder);
    std::string error;
    // Loads the helper script before any expression is evaluated. A failure here ends the test,
    // because the later EvalShown calls would have nothing to work with.
    ASSERT_TRUE(gctest::RunLua(L, gctest::kLuaShow, error)) << error;
    // Returns the C function behind a global, or null when the name is unbound. The function
    // pointer is not tied to the stack slot, so it stays usable after the pop.
    auto bound = [L](const char* name) {
        lua_getglobal(L, name);
        lua_CFunction f = lua_tocfunction(L, -1);
        lua_pop(L, 1);
        return f;
    };
    // No name is skipped here: an unbound one gives null, which differs from the empty function,
    // so all thirty must be registered.
    for (const char* name : kEmptyNames) EXPECT_EQ(bound(name), &ScriptEmptyFunction) << name;
    // Each pair must lead to one function. The comparison also holds while both names of a pair
    // are unbound, since null equals null, and fails when only one of them is bound.
    EXPECT_EQ(bound("LogMsg"), bound("DebugMsg"));
    EXPECT_EQ(bound("InitialiszeModeNormal"), bound("HideCursorIcon"));
    EXPECT_EQ(bound("RoleRotate2WorldRotate"), bound("WorldRotate2RoleRotate"));

    std::vector<const char*> names(std::begin(kEmptyNames), std::end(kEmptyNames));
    names.insert(names.end(), std::begin(kReadingNames), std::end(kReadingNames));
    for (const char* name : names) {
        // Calling an unbound name would raise a Lua error for a nil value, not show a result
        // count, so it is left out.
        if (!bound(name)) continue;  // its family is not built yet
        // The lists cover no arguments, numbers, texts and a mix with a table, a nil and a
        // boolean. For AddTree the second one gives the call "AddTree(1, 2)".
        for (const char* arguments : {"", "1, 2", "'a', 'b'", "{}, nil, true, 'x', 5"}) {
            // A function that claimed a result without pushing one would hand back its last
            // argument.
            const std::string call = std::string(name) + "(" + arguments + ")";
            // The expected text stands for zero results. The call and the error text are both
            // added to the failure message, so a raised error can be told apart from an unwanted
            // result.
            EXPECT_EQ(gctest::EvalShown(L, call, error), "n=0") << call << error;
        }
    }
    luaex_close(L);
}
