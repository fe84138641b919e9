#pragma once
// Lua chunks compiled once and timed run by run, for the benchmarks that call the script
// interface from Lua beside a bare function.
#include <chrono>
#include <cstdio>
#include <string>

#include <lua.hpp>

namespace benchlua {

// The compiled chunk, kept in the registry; LUA_NOREF when it does not compile.
inline int Compile(lua_State* L, const std::string& code)
{
    if (luaL_loadstring(L, code.c_str()) != 0) {
        std::fprintf(stderr, "bench chunk: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        return LUA_NOREF;
    }
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Seconds for one run of the chunk; negative when it fails.
inline double Time(lua_State* L, int chunk)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    const auto start = std::chrono::steady_clock::now();
    const int status = lua_pcall(L, 0, 0, 0);
    const auto end = std::chrono::steady_clock::now();
    if (status != 0) {
        std::fprintf(stderr, "bench round: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        return -1.0;
    }
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace benchlua
