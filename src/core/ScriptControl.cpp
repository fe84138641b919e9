#include "core/ScriptControl.h"

ScriptControl::ScriptControl(lua_State* L) : ScriptManager(L) {}

// Nothing of its own to release: only the ScriptManager part is torn down.
ScriptControl::~ScriptControl() = default;
