#pragma once
// The world object's script class "CGameObj": the second half of the scripts' lobby requests
// (spirits, gold, heroes and items, storage, look-ups, talk, reports, room invitations, channels
// and teams), the getters of the cached spirits, team members, channels and channel members, and
// a few game-side functions. Its values are plain pointers to the world; no method reads its
// receiver, tests an argument's type or raises a script error.
#include "luaex.h"
#include "script/ScriptEntries.h"

// Registered once at start-up, after "CPlayerMgr" and "CPlayer" and before the globals.
void RegisterCGameObjClass(lua_State* L);

// The class's entries in registration order (a name given twice binds the same function).
ScriptFuncTable GameObjClassEntries();

// The game-side methods, bound by the class under their own names. Their files: the battle
// link's probes in the network family, the rest in GameObjGameMethods.cpp.
namespace gameobj_method {
int SetDecal(lua_State* L);
int GetGraphicPerformanceAvgFPS(lua_State* L);
int ReloadAniXMLData(lua_State* L);
int SetHitBoxRender(lua_State* L);
int GameServerPing(lua_State* L);
int GetGamePing(lua_State* L);
int CheckFullCorner(lua_State* L);
int Login_ChangeServer(lua_State* L);
int Login_RunThread(lua_State* L);
int GetLoginServer(lua_State* L);
int SetShowBloodIntValue(lua_State* L);
}  // namespace gameobj_method
