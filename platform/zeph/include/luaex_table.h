#pragma once
// The engine's setters for building message tables field by field. Each works on the table on
// the stack top with raw access, so a metatable cannot run script code or raise from here.
// A repeated field is a list sub-table whose key "nNum" counts its elements; each append
// places the n-th element at index n and sets "nNum" to n.
#include <lua.hpp>
#include <cstddef>

void luaex_setfield_number(lua_State* L, const char* name, double value);
// The text may hold zero bytes; size is its length.
void luaex_setfield_string(lua_State* L, const char* name, const char* text, size_t size);
void luaex_setfield_boolean(lua_State* L, const char* name, int value);

// Append to the list sub-table of that name in the table on the stack top; the sub-table is
// created (with "nNum" 0) when the name holds no table.
void luaex_setfield_repeated_number(lua_State* L, const char* name, double value);
void luaex_setfield_repeated_string(lua_State* L, const char* name, const char* text, size_t size);
void luaex_setfield_repeated_boolean(lua_State* L, const char* name, int value);
// Appends the table on the stack top to the list sub-table of that name in the table below
// it, and pops it.
void luaex_setfield_repeated_messgetype(lua_State* L, const char* name);

// Stores the value on the stack top under the name in the table below it, and pops it.
void luaex_setfield(lua_State* L, const char* name);
// A new list sub-table with "nNum" 0 under the name in the table on the stack top.
void luaex_setfield_emptylist(lua_State* L, const char* name);
