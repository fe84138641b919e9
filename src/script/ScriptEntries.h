#pragma once
// The binding kit's tables: a script name with its function, and the registration of a script
// class from such a table. The globals' families and the classes' method lists are both tables
// of this kind.
#include <span>

#include "luaex.h"

struct ScriptFuncEntry {
    const char* m_pszName;
    lua_CFunction m_pFunction;
};
using ScriptFuncTable = std::span<const ScriptFuncEntry>;

// An entry whose script name is the C++ function's own name, so the name is written once.
#define SCRIPT_ENTRY(function) ScriptFuncEntry{#function, function}

// A script class: luaex_open, the user type, the global module, the class with its base and
// collector, then its methods in order (a later entry of the same name replaces the earlier),
// each with the class's value metatable as its upvalue for the one-comparison self test.
void RegisterScriptClass(lua_State* L, const char* className, const char* baseName, lua_CFunction collector,
                         ScriptFuncTable methods);
