#pragma once
// Running test chunks on a real Lua state and reading back what the scripts recorded.
#include <string>

#include "luaex.h"

namespace gctest {

// Defines the table "calls" and rec(tag, ...), which appends "tag:value:..." (each by tostring).
inline constexpr char kLuaRecorder[] =
    "calls = {}\n"
    "function rec(tag, ...)\n"
    "  local parts = {tostring(tag)}\n"
    "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
    "  calls[#calls + 1] = table.concat(parts, ':')\n"
    "end\n";

// Defines show(...), which gives "n=<count>" then ":" and each value by tostring.
inline constexpr char kLuaShow[] =
    "function show(...)\n"
    "  local parts = {'n=' .. select('#', ...)}\n"
    "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
    "  return table.concat(parts, ':')\n"
    "end\n";

// Runs a chunk and leaves the stack as it was; false, with the message in error ("?" when the
// raised value is no text), when it does not compile or raises. error is emptied on success.
bool RunLua(lua_State* L, const std::string& code, std::string& error);

// show(expression) as text (see kLuaShow), or "error: <message>".
std::string EvalShown(lua_State* L, const std::string& expression, std::string& error);

// The entries of the table "calls" joined by spaces, or "error: <message>"; with clear the
// table is emptied afterwards.
std::string RecordedCalls(lua_State* L, std::string& error, bool clear = false);

// The same join made straight through the stack, for states whose chunks run another way.
std::string JoinedCalls(lua_State* L);

// Runs the interpreter's collection (__gc) of the object value in the global now, as when the
// value goes; afterwards the value holds no object. Scripts cannot reach that function, the C
// interface can.
void CollectValueNow(lua_State* L, const char* global);

}  // namespace gctest
