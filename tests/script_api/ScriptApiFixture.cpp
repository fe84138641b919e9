#include "ScriptApiFixture.h"

#include "core/SystemEventMgr.h"
#include "core/TimeoutEvent.h"

namespace {

int64_t s_clock = 0;
int64_t FakeClock() { return s_clock; }

}  // namespace

void ScriptApiFixture::SetUp()
{
    m_pLog = std::make_unique<gctest::LogCapture>();
    L = luaex_newstate();
    luaL_openlibs(L);
    luaex_open(L);
    SystemEventMgr::Instance()->SetLuaState(L);
    s_clock = 1'700'000'000'000;
    SetTimerClockSource(FakeClock);
    RegisterScriptFunctions(L, &m_holder);
    ASSERT_TRUE(Run("calls = {}\n"
                    "function rec(tag, ...)\n"
                    "  local parts = {tostring(tag)}\n"
                    "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
                    "  calls[#calls + 1] = table.concat(parts, ':')\n"
                    "end\n"
                    "function show(...)\n"
                    "  local parts = {'n=' .. select('#', ...)}\n"
                    "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
                    "  return table.concat(parts, ':')\n"
                    "end\n"))
        << m_strError;
}

void ScriptApiFixture::TearDown()
{
    SystemEventMgr::Destroy();
    luaex_close(L);
    L = nullptr;
    SetTimerClockSource(nullptr);
    m_pLog.reset();
}

bool ScriptApiFixture::Run(const std::string& code)
{
    const int top = lua_gettop(L);
    const bool ok = luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0;
    m_strError = ok ? "" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_settop(L, top);
    return ok;
}

std::string ScriptApiFixture::Eval(const std::string& expression)
{
    if (!Run("evaluated = show(" + expression + ")")) return "error: " + m_strError;
    lua_getglobal(L, "evaluated");
    std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
}

std::string ScriptApiFixture::Calls()
{
    if (!Run("recorded = table.concat(calls, ' ')")) return "error: " + m_strError;
    lua_getglobal(L, "recorded");
    std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
}

void ScriptApiFixture::AdvanceClock(int64_t ms) { s_clock += ms; }

void ScriptApiFixture::TickTimers() { SystemEventMgr::Instance()->TickTimeoutEvents(); }
