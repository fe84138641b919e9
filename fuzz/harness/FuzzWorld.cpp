/*
 * Builds one Lua state on the first call and hands the same one to later calls, so globals and
 * handlers last from input to input. The state is set up in order: libraries, script functions,
 * the world object as a global, then the reader chunk, which calls RegisterSystemEvent and so
 * needs that global in place.
 */
#include "FuzzWorld.h"

#include "FuzzHarness.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/ScriptFunc/GameObjClass.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/SystemEventMgr.h"
#include "luaex.h"
#include "units/LocalHero.h"

namespace fuzz {
namespace {

// Reads every key and value of a table and of the tables below it.
constexpr char kReader[] =
    "local function walk(t, depth)\n"
    "  if depth > 80 then return end\n"
    "  for k, v in pairs(t) do\n"
    "    local _ = tostring(k) .. tostring(v)\n"
    "    if type(v) == 'table' then walk(v, depth + 1) end\n"
    "  end\n"
    "end\n"
    "function fuzzRead(m, ...)\n"
    "  if type(m) == 'table' then walk(m, 0) end\n"
    "  for i = 1, select('#', ...) do local _ = tostring((select(i, ...))) end\n"
    "end\n"
    "RegisterSystemEvent(5003, 'fuzzRead')\n"
    "RegisterSystemEvent(10018, 'fuzzRead')\n"
    "RegisterSystemEvent(10020, 'fuzzRead')\n";

}  // namespace

void RunScript(lua_State* L, const char* chunk)
{
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        // A failed load and a failed call both leave the error value on top; one that is neither
        // string nor number reads as null.
        const char* error = lua_tostring(L, -1);
        Finding("script error: %s", error ? error : "?");
    }
    lua_settop(L, top);
}

lua_State* StartScriptWorld()
{
    static lua_State* L = nullptr;
    if (L) return L;
    // Static because its address goes to the registration and the state outlives this call.
    static ScriptFunc holder;
    SetLocalHeroId(0xFFFFFFFFu);  // no unit of the input's is the local hero
    L = luaex_newstate();
    luaL_openlibs(L);
    luaex_open(L);
    SystemEventMgr::Instance()->SetLuaState(L);
    RegisterScriptFunctions(L, &holder);
    RegisterCGameObjClass(L);
    luaex_pushusertype(L, CGameObj::Instance(), "CGameObj");
    luaex_setglobal(L, "world");
    RunScript(L, kReader);
    return L;
}

}  // namespace fuzz
