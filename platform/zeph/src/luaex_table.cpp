/*
 * Writes named fields and counted lists into the Lua table a caller has on the stack. The plain
 * setters expect that table on top; luaex_setfield and luaex_setfield_repeated_messgetype expect a
 * value above it and consume that value. TopTable checks the place first, PushList finds or makes
 * a list, and AppendTopToList adds to it. Afterwards the table is on top again.
 */
#include "luaex_table.h"

namespace {

// Each list keeps its length under this key, beside its elements at 1, 2, 3.
const char kCountKey[] = "nNum";

// Leaves the list sub-table of the name (in the table at index t, absolute) on the stack top.
void PushList(lua_State* L, int t, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, t);
    if (lua_istable(L, -1))
        return;
    // A missing field or one that holds no table is replaced by a fresh list with count 0.
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, kCountKey);
    lua_pushinteger(L, 0);
    lua_rawset(L, -3);
    lua_pushstring(L, name);
    // The copy is what gets stored, so the list itself stays on the stack for the caller.
    lua_pushvalue(L, -2);
    lua_rawset(L, t);
}

// With the list on the stack top and the value above it: stores the value at the next index
// and pops both.
void AppendTopToList(lua_State* L)
{
    lua_pushstring(L, kCountKey);
    lua_rawget(L, -3);
    // A missing count reads as 0, so the first element lands at 1; with a count of 2 the value
    // goes to 3 and the count becomes 3.
    const lua_Integer n = lua_tointeger(L, -1) + 1;
    lua_pop(L, 1);
    lua_rawseti(L, -2, static_cast<int>(n));
    lua_pushstring(L, kCountKey);
    lua_pushinteger(L, n);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// The absolute index of the table with that many values above it, or 0 when there is none: 5
// values on the stack and below 1 give 4.
int TopTable(lua_State* L, int below)
{
    const int t = lua_gettop(L) - below;
    return t >= 1 && lua_istable(L, t) ? t : 0;
}

}  // namespace

void luaex_setfield_number(lua_State* L, const char* name, double value)
{
    const int t = TopTable(L, 0);
    if (!t) return;
    lua_pushstring(L, name);
    lua_pushnumber(L, value);
    lua_rawset(L, t);
}

void luaex_setfield_string(lua_State* L, const char* name, const char* text, size_t size)
{
    const int t = TopTable(L, 0);
    if (!t) return;
    lua_pushstring(L, name);
    // The explicit size keeps embedded zero bytes; null text becomes an empty string.
    lua_pushlstring(L, text ? text : "", text ? size : 0);
    lua_rawset(L, t);
}

void luaex_setfield_boolean(lua_State* L, const char* name, int value)
{
    const int t = TopTable(L, 0);
    if (!t) return;
    lua_pushstring(L, name);
    lua_pushboolean(L, value);
    lua_rawset(L, t);
}

void luaex_setfield_repeated_number(lua_State* L, const char* name, double value)
{
    const int t = TopTable(L, 0);
    if (!t) return;
    PushList(L, t, name);
    lua_pushnumber(L, value);
    AppendTopToList(L);
}

void luaex_setfield_repeated_string(lua_State* L, const char* name, const char* text, size_t size)
{
    const int t = TopTable(L, 0);
    if (!t) return;
    PushList(L, t, name);
    lua_pushlstring(L, text ? text : "", text ? size : 0);
    AppendTopToList(L);
}

void luaex_setfield_repeated_boolean(lua_State* L, const char* name, int value)
{
    const int t = TopTable(L, 0);
    if (!t) return;
    PushList(L, t, name);
    lua_pushboolean(L, value);
    AppendTopToList(L);
}

void luaex_setfield_repeated_messgetype(lua_State* L, const char* name)
{
    const int t = TopTable(L, 1);
    if (!t) {
        // The value is popped even without a table, so the caller's stack balance is the same
        // either way.
        if (lua_gettop(L) > 0) lua_pop(L, 1);
        return;
    }
    PushList(L, t, name);
    // AppendTopToList needs the list under the value.
    lua_insert(L, -2);
    AppendTopToList(L);
}

void luaex_setfield(lua_State* L, const char* name)
{
    const int t = TopTable(L, 1);
    if (!t) {
        if (lua_gettop(L) > 0) lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, t);
}

// Replaces whatever the field held, unlike the repeated setters, which extend an existing list.
void luaex_setfield_emptylist(lua_State* L, const char* name)
{
    const int t = TopTable(L, 0);
    if (!t) return;
    lua_newtable(L);
    lua_pushstring(L, kCountKey);
    lua_pushinteger(L, 0);
    lua_rawset(L, -3);
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, t);
}
