/*
 * Runs Lua chunks and hands results back as text with the stack balanced. The chunk readers store
 * their result in a global first, because RunLua drops whatever the chunk leaves on the stack.
 * JoinedCalls and CollectValueNow work on the stack directly with unprotected calls, so a Lua
 * error there is not turned into an error text.
 */
#include "support/LuaTestState.h"

namespace gctest {

namespace {

// Runs the chunk, then reads the global it set as text.
std::string RunAndRead(lua_State* L, const std::string& code, const char* global, std::string& error)
{
    if (!RunLua(L, code, error)) return "error: " + error;
    lua_getglobal(L, global);
    std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
}

}  // namespace

bool RunLua(lua_State* L, const std::string& code, std::string& error)
{
    const int top = lua_gettop(L);
    const bool ok = luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0;
    // The message must be copied before the settop below pops the string that owns it.
    error = ok ? "" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_settop(L, top);
    return ok;
}

std::string EvalShown(lua_State* L, const std::string& expression, std::string& error)
{
    // A list works too: "1, nil" gives "n=2:1:nil".
    return RunAndRead(L, "evaluated = show(" + expression + ")", "evaluated", error);
}

std::string RecordedCalls(lua_State* L, std::string& error, bool clear)
{
    return RunAndRead(L, clear ? "recorded = table.concat(calls, ' ') calls = {}" : "recorded = table.concat(calls, ' ')",
                      "recorded", error);
}

std::string JoinedCalls(lua_State* L)
{
    lua_getglobal(L, "table");
    lua_getfield(L, -1, "concat");
    lua_getglobal(L, "calls");
    lua_pushstring(L, " ");
    lua_call(L, 2, 1);
    size_t length = 0;
    const char* data = lua_tolstring(L, -1, &length);
    std::string text = data ? std::string(data, length) : "";
    lua_pop(L, 2);
    return text;
}

void CollectValueNow(lua_State* L, const char* global)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, global);
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__gc");
        // Above the value now lie its metatable and __gc, so the value is at -3.
        lua_pushvalue(L, -3);
        lua_call(L, 1, 0);
    }
    lua_settop(L, top);
}

}  // namespace gctest
