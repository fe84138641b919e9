// What a script pays for the map's queries: GetMapHeight and CheckPosIsInWarfog called from Lua,
// each beside a bare lua_CFunction doing the same look-up in the same state, on a 256 x 256
// terrain with its fog state. Rounds alternate which side goes first; the counters give the
// global's cost over the bare function's (ratio_min, ratio_median) and one call of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "LuaChunks.h"
#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "fog/WarfogQuery.h"
#include "fog/WarfogState.h"
#include "script/ScriptBinding.h"
#include "zeph.h"

namespace {

// The Lua loop and the per-call counters both use this number, so a change here keeps them in
// step.
constexpr int kCallsPerRound = 1000000;
constexpr int kRounds = 15;

// The baseline reads its arguments straight off the Lua stack; with a wrong count or a non-number
// it returns no values to the script. The height starts at 0, so a defined number is pushed even
// if the look-up writes none.
int BareGetMapHeight(lua_State* L)
{
    if (lua_gettop(L) != 2 || !lua_isnumber(L, 1) || !lua_isnumber(L, 2)) return 0;
    float height = 0.0f;
    GetCurrentGroundHeight(ScriptToFloat(lua_tonumber(L, 1)), ScriptToFloat(lua_tonumber(L, 2)), height);
    lua_pushnumber(L, height);
    return 1;
}

int BareCheckPosIsInWarfog(lua_State* L)
{
    if (lua_gettop(L) != 2 || !lua_isnumber(L, 1) || !lua_isnumber(L, 2)) return 0;
    // With no fog state the test short-circuits to true and the point is not looked up.
    const bool clear = !GetWarfogState() ||
                       IsPointInWarfog(ScriptToFloat(lua_tonumber(L, 1)), ScriptToFloat(lua_tonumber(L, 2))) == 2;
    lua_pushboolean(L, clear);
    return 1;
}

class MapWorld {
public:
    MapWorld()
    {
        zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(""), "bench", nullptr, true, false, 0);
        ref_ptr<zeph::CHeightMap> map = new zeph::CHeightMap(256, 256, 2.0f, 0.0f, 0.0f);
        // 256 cells a side have 257 corners, hence the inclusive bounds. Heights run from 0 to 10:
        // corner (2, 1) gets 17 % 11 = 6.
        for (int i = 0; i <= 256; ++i)
            for (int j = 0; j <= 256; ++j) map->SetCornerHeight(i, j, static_cast<float>((i * 7 + j * 3) % 11));
        m_pTerrain = new zeph::CTerrain(map.get());
        SetCurrentTerrain(m_pTerrain.get());
        SetWarfogState(new WarfogState(m_pTerrain.get(), WarfogSettings{}));
        L = luaex_newstate();
        luaL_openlibs(L);
        RegisterScriptFunctions(L, &m_holder);
        lua_register(L, "BareGetMapHeight", BareGetMapHeight);
        lua_register(L, "BareCheckPosIsInWarfog", BareCheckPosIsInWarfog);
    }
    // The Lua state closes while m_holder, registered with it, still exists. Members are destroyed
    // only after this body, so m_pTerrain is cleared by hand to drop its reference before
    // system_uninit.
    ~MapWorld()
    {
        luaex_close(L);
        SetWarfogState(nullptr);
        SetCurrentTerrain(nullptr);
        m_pTerrain = nullptr;
        zeph::system_uninit();
    }

    // False for an unset global and for a function written in Lua; the pop leaves the stack as it
    // was.
    bool Has(const char* global)
    {
        lua_getglobal(L, global);
        const bool present = lua_iscfunction(L, -1);
        lua_pop(L, 1);
        return present;
    }
    int Compile(const std::string& code) { return benchlua::Compile(L, code); }
    double Time(int chunk) { return benchlua::Time(L, chunk); }

private:
    ref_ptr<zeph::CTerrain> m_pTerrain;
    lua_State* L = nullptr;
    ScriptFunc m_holder;
};

// The points walk over the map so that the look-ups do not sit in one cell.
std::string Loop(const char* function)
{
    // The local spares the loop a global look-up per call. At i = 100 the point is (100, 197); the
    // points repeat only after 509 * 503 = 256,027 calls.
    return "local f = " + std::string(function) + "\nfor i = 1, " + std::to_string(kCallsPerRound) +
           " do f(i % 509, (i * 7) % 503) end\n";
}

void RunPair(benchmark::State& state, const char* global, const char* bare)
{
    MapWorld world;
    if (!world.Has(global)) {
        state.SkipWithError((std::string(global) + " is not bound yet").c_str());
        return;
    }
    // A chunk that fails to compile yields LUA_NOREF; running it calls nil, so Time returns -1 and
    // the first measured round stops the benchmark.
    const int a = world.Compile(Loop(global));
    const int b = world.Compile(Loop(bare));
    // One unmeasured run of each chunk keeps first-run costs out of the ratios.
    world.Time(a);
    world.Time(b);
    std::vector<double> ratios;
    double totalGlobal = 0, totalBare = 0;
    bool globalFirst = true;
    for (auto _ : state) {
        const double t1 = world.Time(globalFirst ? a : b);
        const double t2 = world.Time(globalFirst ? b : a);
        const double tGlobal = globalFirst ? t1 : t2, tBare = globalFirst ? t2 : t1;
        globalFirst = !globalFirst;
        // Zero is refused along with the negative failure value because tBare is a divisor.
        if (tGlobal <= 0 || tBare <= 0) {
            state.SkipWithError("a round failed");
            return;
        }
        ratios.push_back(tGlobal / tBare);
        totalGlobal += tGlobal;
        totalBare += tBare;
    }
    std::sort(ratios.begin(), ratios.end());
    const double calls = static_cast<double>(kCallsPerRound) * static_cast<double>(ratios.size());
    // The fixed iteration count guarantees at least one ratio here; with 15 rounds the median is
    // index 7.
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["global_ns"] = totalGlobal / calls * 1e9;
    state.counters["bare_ns"] = totalBare / calls * 1e9;
}

void BM_MapGetMapHeight(benchmark::State& state) { RunPair(state, "GetMapHeight", "BareGetMapHeight"); }
// Each iteration times both sides, so the benchmark's own time is their sum and only the counters
// compare them.
BENCHMARK(BM_MapGetMapHeight)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void BM_MapCheckPosIsInWarfog(benchmark::State& state)
{
    RunPair(state, "CheckPosIsInWarfog", "BareCheckPosIsInWarfog");
}
BENCHMARK(BM_MapCheckPosIsInWarfog)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

}  // namespace
