#pragma once
// The scripts' side for the targets that reach them: a real Lua state with every script global
// registered, the world object (and so the battle link's message parser) made, and a handler
// for every battle message and replay event that reads the whole table and every argument it is
// given, as a script would.
struct lua_State;

namespace fuzz {

// Once per process (after StartHarness); later calls give the same state.
lua_State* StartScriptWorld();

// Runs a chunk on the state; a script error is a finding (the chunks are the targets' own).
void RunScript(lua_State* L, const char* chunk);

}  // namespace fuzz
