// What a script pays for the module's bindings: script globals and "CPlayer" methods, each beside
// a bare lua_CFunction that does the same work with the same argument rules in the same Lua state.
// Each benchmark iteration is one round of both, in alternating order, so that both sides see
// the same machine state. The counter "ratio" is the median over the rounds of binding time /
// bare time (the binding's cost as a multiple of the bare function's; below 1: the binding is
// faster); ratio_min is the smallest round, binding_ns and bare_ns the time of one call of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "LuaChunks.h"
#include "Ludrack/world/GameObj.h"
#include "core/LooseFiles.h"
#include "script/ScriptBinding.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/ModuleGlobals.h"
#include "core/SystemEventMgr.h"
#include "script/ScriptClasses.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "units/RoleModelConfig.h"
#include "zeph.h"

namespace {

constexpr int kGlobalCallsPerRound = 1000000;
constexpr int kActionCallsPerRound = 100000;
constexpr int kRounds = 15;

// ---- Bare functions: the same work with the cheapest safe checks ------------------------------

int BareGetPlayerAmount(lua_State* L)
{
    lua_pushnumber(L, CPlayerMgr::GetInstance()->GetPlayerAmount());
    return 1;
}

int BareGetPlayerCurCmdType(lua_State* L)
{
    if (lua_gettop(L) != 1 || !lua_isnumber(L, 1)) return 0;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(ScriptToUnitId(lua_tonumber(L, 1)));
    lua_pushnumber(L, unit ? unit->GetCurAction() : 0);
    return 1;
}

// Self is tested once: its metatable against the class's (upvalue 1). The layer's object values
// hold the object's pointer first.
CPlayer* BareSelf(lua_State* L)
{
    if (!lua_getmetatable(L, 1)) return nullptr;
    const bool ours = lua_rawequal(L, -1, lua_upvalueindex(1));
    lua_pop(L, 1);
    return ours ? static_cast<CPlayer*>(*static_cast<void**>(lua_touserdata(L, 1))) : nullptr;
}

// DoAction(count, list) for lists of entries {id, loops, reserved, speed[, callback]}.
int BareDoAction(lua_State* L)
{
    CPlayer* self = BareSelf(L);
    if (!self) return 0;
    std::vector<ActionQueueItem> actions;
    if (lua_type(L, 2) == LUA_TNUMBER && lua_type(L, 3) == LUA_TTABLE) {
        self->m_vCallbackIds.clear();
        const int count = ScriptToInt32(lua_tonumber(L, 2));
        for (int i = 1; i <= count; ++i) {
            self->m_vCallbackIds.push_back(0);
            lua_rawgeti(L, 3, i);
            if (lua_type(L, -1) != LUA_TTABLE) {
                lua_pop(L, 1);
                break;
            }
            ActionQueueItem item;
            lua_rawgeti(L, -1, 1);
            lua_rawgeti(L, -2, 2);
            lua_rawgeti(L, -3, 3);
            lua_rawgeti(L, -4, 4);
            lua_rawgeti(L, -5, 5);
            item.m_nActionId = ScriptToInt32(lua_tonumber(L, -5));
            item.m_nLoops = ScriptToInt32(lua_tonumber(L, -4));
            item.m_fReserved = ScriptToFloat(lua_tonumber(L, -3));
            item.m_fSpeed = ScriptToFloat(lua_tonumber(L, -2));
            // The bench's lists name no callback; one that did would be registered here.
            if (lua_type(L, -1) == LUA_TSTRING) {
                lua_pop(L, 6);
                return luaL_error(L, "callbacks are not part of this benchmark");
            }
            actions.push_back(item);
            lua_pop(L, 6);
        }
    }
    self->DoAction(actions);
    return 0;
}

int BareGetLook(lua_State* L)
{
    CPlayer* self = BareSelf(L);
    if (!self || lua_gettop(L) != 1) return luaL_error(L, "bad self");
    lua_pushnumber(L, self->GetLook());
    return 1;
}

int BareGetFloatInfo(lua_State* L)
{
    CPlayer* self = BareSelf(L);
    lua_pushnumber(L, self ? self->GetFloatInfo(ScriptToInt32(lua_tonumber(L, 2))) : 0.0);
    return 1;
}

// Exactly five numbers after self, each tested and read in one step, as luaL_checknumber does.
int BareSetChgColor(lua_State* L)
{
    CPlayer* self = BareSelf(L);
    if (!self || lua_gettop(L) != 6) return luaL_error(L, "bad call");
    const double time = luaL_checknumber(L, 2);
    const double alpha = luaL_checknumber(L, 3);
    const double red = luaL_checknumber(L, 4);
    const double green = luaL_checknumber(L, 5);
    const double blue = luaL_checknumber(L, 6);
    self->SetChgColor(static_cast<unsigned int>(ScriptToInt32(time)), ScriptToFloat(alpha), ScriptToFloat(red),
                      ScriptToFloat(green), ScriptToFloat(blue));
    return 0;
}

// ---- The world: an engine, one unit of a configuration with real actions, a script state -----

class ScriptWorld {
public:
    ScriptWorld()
    {
        m_strWork = std::filesystem::temp_directory_path().string() + "/script_call_bench/";
        std::filesystem::create_directories(m_strWork + "data/engine");
        zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(m_strWork.c_str()), "bench", nullptr, true,
                          false, 0);
        std::ofstream(m_strWork + "data/engine/hero.role") << "[role]\nbox = -1 -1 0 1 1 2\n";
        zeph::CRoleConfig::loadConfigListFromText("[role 3]\nmodel = hero.role\n[config 12]\nrole = 3\n",
                                                  "roleconfig.ini");
        CRoleModelConfig::GetInstance()->Load(&ServeModelFile);
        zeph::GetAnimDataFactory()->loadFromText(
            "<AnimationData><Animation index=\"7\" name=\"attack\" duration=\"300\"/>"
            "<Animation index=\"100\" name=\"idle\" duration=\"500\"/></AnimationData>",
            "ani.xml");
        SetWorkFolder(String(m_strWork.c_str()));
        CGameObj::Instance();  // made up front, as in the running module
        g_bLooseFiles = true;

        L = luaex_newstate();
        luaL_openlibs(L);
        SystemEventMgr::Instance()->SetLuaState(L);
        RegisterCPlayerMgrClass(L);
        RegisterCPlayerClass(L);
        RegisterScriptFunctions(L, &m_holder);
        lua_register(L, "BareGetPlayerAmount", BareGetPlayerAmount);
        lua_register(L, "BareGetPlayerCurCmdType", BareGetPlayerCurCmdType);
        m_bReady = Run("u = GetPlayerMgr():CreatePlayerByConfig(42, 12)\n"
                       "list = {{7, 1, 0, 1}}\n") &&
                   InstallBareMethod();
    }

    ~ScriptWorld()
    {
        luaex_close(L);
        CPlayerMgr::GetInstance()->DelAllPlayers();
        CPlayerMgr::DestroyInstance();
        if (CGameObj::Exists()) CGameObj::Destroy();
        CRoleModelConfig::DestroyInstance();
        zeph::CRoleConfig::clearConfigList();
        SystemEventMgr::Destroy();
        zeph::system_uninit();
        SetWorkFolder(String());
    }

    bool Ready() const { return m_bReady; }

    int Compile(const std::string& code) { return benchlua::Compile(L, code); }
    double Time(int chunk) { return benchlua::Time(L, chunk); }

private:
    static ref_ptr<FileMemStream> ServeModelFile(const char* name)
    {
        const std::string n = name;
        const std::string text = n == "bodymotion.ini" ? "1000007=1\n1000100=1\n"
                                 : n == "bodyani.ini"  ? "1000007=ani_7\n1000100=ani_100\n"
                                                       : "";
        ref_ptr<FileMemStream> stream = FileMemStream::Create(static_cast<int>(text.size()));
        if (stream && !text.empty()) std::copy(text.begin(), text.end(), stream->Data());
        return stream;
    }

    bool Run(const char* code)
    {
        if (luaL_dostring(L, code) == 0) return true;
        std::fprintf(stderr, "bench setup: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }

    // CPlayer.BareDoAction, reached through the same class lookup as DoAction, with the values'
    // metatable as its upvalue.
    bool InstallBareMethod()
    {
        lua_getglobal(L, "CPlayer");
        lua_getglobal(L, "u");
        if (!lua_istable(L, -2) || !lua_getmetatable(L, -1)) {
            lua_settop(L, 0);
            return false;
        }
        const std::pair<const char*, lua_CFunction> methods[] = {{"BareDoAction", BareDoAction},
                                                                 {"BareGetLook", BareGetLook},
                                                                 {"BareGetFloatInfo", BareGetFloatInfo},
                                                                 {"BareSetChgColor", BareSetChgColor}};
        for (const auto& [name, fn] : methods) {
            lua_pushvalue(L, -1);
            lua_pushcclosure(L, fn, 1);
            lua_setfield(L, -4, name);
        }
        lua_settop(L, 0);
        return true;
    }

    std::string m_strWork;
    lua_State* L = nullptr;
    ScriptFunc m_holder;
    bool m_bReady = false;
};

// Rounds of the binding's chunk and the bare chunk, alternating which goes first.
void RunPair(benchmark::State& state, const std::string& binding, const std::string& bare, int callsPerRound)
{
    ScriptWorld world;
    const int a = world.Compile(binding);
    const int b = world.Compile(bare);
    if (!world.Ready() || a == LUA_NOREF || b == LUA_NOREF) {
        state.SkipWithError("the script world did not come up");
        return;
    }
    world.Time(a);  // warm both paths once
    world.Time(b);
    std::vector<double> ratios;
    double totalBinding = 0, totalBare = 0;
    bool bindingFirst = true;
    for (auto _ : state) {
        double tBinding = 0, tBare = 0;
        if (bindingFirst) {
            tBinding = world.Time(a);
            tBare = world.Time(b);
        } else {
            tBare = world.Time(b);
            tBinding = world.Time(a);
        }
        bindingFirst = !bindingFirst;
        if (tBinding <= 0 || tBare <= 0) {
            state.SkipWithError("a round failed");
            return;
        }
        ratios.push_back(tBinding / tBare);
        totalBinding += tBinding;
        totalBare += tBare;
    }
    std::sort(ratios.begin(), ratios.end());
    const double calls = static_cast<double>(callsPerRound) * static_cast<double>(ratios.size());
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["ratio_min"] = ratios.front();
    state.counters["binding_ns"] = totalBinding / calls * 1e9;
    state.counters["bare_ns"] = totalBare / calls * 1e9;
}

std::string Loop(int count, const std::string& body)
{
    return "local u, list = u, list\nfor i = 1, " + std::to_string(count) + " do " + body + " end\n";
}

void BM_ScriptGlobalGetPlayerAmount(benchmark::State& state)
{
    RunPair(state, Loop(kGlobalCallsPerRound, "GetPlayerAmount()"), Loop(kGlobalCallsPerRound, "BareGetPlayerAmount()"),
            kGlobalCallsPerRound);
}
BENCHMARK(BM_ScriptGlobalGetPlayerAmount)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void BM_ScriptGlobalGetPlayerCurCmdType(benchmark::State& state)
{
    RunPair(state, Loop(kGlobalCallsPerRound, "GetPlayerCurCmdType(42)"),
            Loop(kGlobalCallsPerRound, "BareGetPlayerCurCmdType(42)"), kGlobalCallsPerRound);
}
BENCHMARK(BM_ScriptGlobalGetPlayerCurCmdType)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void BM_ScriptMethodDoAction(benchmark::State& state)
{
    RunPair(state, Loop(kActionCallsPerRound, "u:DoAction(1, list)"), Loop(kActionCallsPerRound, "u:BareDoAction(1, list)"),
            kActionCallsPerRound);
}
BENCHMARK(BM_ScriptMethodDoAction)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void BM_ScriptMethodGetLook(benchmark::State& state)
{
    RunPair(state, Loop(kGlobalCallsPerRound, "u:GetLook()"), Loop(kGlobalCallsPerRound, "u:BareGetLook()"),
            kGlobalCallsPerRound);
}
BENCHMARK(BM_ScriptMethodGetLook)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void BM_ScriptMethodGetFloatInfo(benchmark::State& state)
{
    RunPair(state, Loop(kGlobalCallsPerRound, "u:GetFloatInfo(3)"), Loop(kGlobalCallsPerRound, "u:BareGetFloatInfo(3)"),
            kGlobalCallsPerRound);
}
BENCHMARK(BM_ScriptMethodGetFloatInfo)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void BM_ScriptMethodSetChgColor(benchmark::State& state)
{
    RunPair(state, Loop(kGlobalCallsPerRound, "u:SetChgColor(100, 1, 0.5, 0.25, 1)"),
            Loop(kGlobalCallsPerRound, "u:BareSetChgColor(100, 1, 0.5, 0.25, 1)"), kGlobalCallsPerRound);
}
BENCHMARK(BM_ScriptMethodSetChgColor)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

}  // namespace
