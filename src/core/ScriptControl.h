#pragma once
// The module's script manager on the game's Lua state, shared through ref_ptr.
#include "ScriptManager.h"
#include "types/Referenced.h"

class ScriptControl : public CReferenced, public ScriptManager {
public:
    explicit ScriptControl(lua_State* L);
    ~ScriptControl() override;
};
