#pragma once
// The script classes of the unit registry and of the units. The start-up registers them once,
// "CPlayerMgr" first, then "CPlayer", before the script globals.
#include "luaex.h"

// "CPlayerMgr": values hold plain pointers to registries; collecting one frees nothing.
void RegisterCPlayerMgrClass(lua_State* L);
// Frees the registries that scripts made with New and did not delete (shutdown); script values
// still holding one then act as values without an object.
void DeleteScriptMadeRegistries();
// "CPlayer" on the engine's "CRole": each value holds one counted reference to its unit.
void RegisterCPlayerClass(lua_State* L);

