#pragma once
// How the script globals and classes are bound to their names. Each family of globals is one
// file with one table of (name, function); RegisterScriptFunctions walks every family's table
// with one loop. Registering again binds every name to the same function.
#include <span>

#include "luaex.h"
#include "script/ScriptEntries.h"

// The registration holder: the state of the last registration. The globals never read it;
// they use the state the interpreter passes them.
class ScriptFunc {
public:
    lua_State* m_pLuaState = nullptr;
};

// Stores the state into the holder (when there is one), then binds every family's names.
void RegisterScriptFunctions(lua_State* L, ScriptFunc* holder);

// Every family's table, in registration order.
std::span<const ScriptFuncTable> ScriptFuncFamilies();

// The families (one file each).
ScriptFuncTable ScriptFuncEventEntries();    // script events, timers and time
ScriptFuncTable ScriptFuncUnitEntries();     // units and the local hero
ScriptFuncTable ScriptFuncNetworkEntries();  // battle network
ScriptFuncTable ScriptFuncGraphicsEntries(); // lights and post effects
ScriptFuncTable ScriptFuncRenderEntries();   // render device and quality
ScriptFuncTable ScriptFuncSoundEntries();    // sounds
ScriptFuncTable ScriptFuncShellEntries();    // the shell around the game
ScriptFuncTable ScriptFuncReplayEntries();   // replays and the time scale
ScriptFuncTable ScriptFuncFogEntries();      // fog of war
ScriptFuncTable ScriptFuncAIEntries();       // the local game against the computer
ScriptFuncTable ScriptFuncLobbyLoginEntries();  // account login, lobby session and role
ScriptFuncTable ScriptFuncLobbyRoomsEntries();  // lobby rooms and the battle start
ScriptFuncTable ScriptFuncLobbyFeaturesEntries();  // friends, matchmaking, store, heroes, tasks
ScriptFuncTable ScriptFuncLobbyRecordsEntries();   // battle records and rankings
ScriptFuncTable ScriptFuncMapEntries();      // map, terrain and navigation
ScriptFuncTable ScriptFuncInputEntries();    // input, cursor, camera and UI
ScriptFuncTable ScriptFuncEffectEntries();   // skill effects and hit processes
ScriptFuncTable ScriptFuncAimEntries();      // skill aiming, geometry and debugging
ScriptFuncTable ScriptFuncInertEntries();    // bound names that do nothing
