/*
 * Registers one script class with its base and collector, then opens the class's module to add its
 * methods.
 */
#include "script/ScriptEntries.h"

void RegisterScriptClass(lua_State* L, const char* className, const char* baseName, lua_CFunction collector,
                         ScriptFuncTable methods)
{
    luaex_open(L);
    luaex_usertype(L, className);
    luaex_module(L, nullptr, 0);
    luaex_beginmodule(L, nullptr);
    luaex_cclass(L, className, className, baseName, collector);
    luaex_beginmodule(L, className);
    // The class name lets each method carry the metatable its self test compares.
    for (const ScriptFuncEntry& method : methods) luaex_method(L, className, method.m_pszName, method.m_pFunction);
    luaex_endmodule(L);
    luaex_endmodule(L);
}
