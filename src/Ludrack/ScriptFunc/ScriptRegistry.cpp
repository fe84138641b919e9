#include "Ludrack/ScriptFunc/ScriptRegistry.h"

std::span<const ScriptFuncTable> ScriptFuncFamilies()
{
    // Made on first use from the families' functions, so no table depends on the order in
    // which the files are initialised.
    static const ScriptFuncTable kFamilies[] = {
        ScriptFuncUnitEntries(),
        ScriptFuncEventEntries(),
        ScriptFuncNetworkEntries(),
        ScriptFuncGraphicsEntries(),
        ScriptFuncRenderEntries(),
        ScriptFuncSoundEntries(),
        ScriptFuncShellEntries(),
        ScriptFuncReplayEntries(),
        ScriptFuncFogEntries(),
        ScriptFuncAIEntries(),
        ScriptFuncLobbyLoginEntries(),
        ScriptFuncLobbyRoomsEntries(),
        ScriptFuncLobbyFeaturesEntries(),
        ScriptFuncLobbyRecordsEntries(),
        ScriptFuncMapEntries(),
        ScriptFuncInputEntries(),
        ScriptFuncEffectEntries(),
        ScriptFuncAimEntries(),
        ScriptFuncInertEntries(),
    };
    return kFamilies;
}

void RegisterScriptFunctions(lua_State* L, ScriptFunc* holder)
{
    if (holder) holder->m_pLuaState = L;
    for (const ScriptFuncTable& family : ScriptFuncFamilies()) {
        for (const ScriptFuncEntry& entry : family) {
            // The function first: the name set right after it takes that function.
            luaex_pushcfunction(L, entry.m_pFunction);
            luaex_setglobal(L, entry.m_pszName);
        }
    }
}
