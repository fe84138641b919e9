/*
 * Sets up and takes down the surroundings of a script test: log capture, Lua state, event manager,
 * fake timer clock and script globals. The state must exist before anything is registered on it,
 * and the recorder and show helpers are loaded last.
 */
#include "ScriptApiFixture.h"

#include "core/SystemEventMgr.h"
#include "core/TimeoutEvent.h"
#include "support/LuaTestState.h"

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
    ASSERT_TRUE(Run(std::string(gctest::kLuaRecorder) + gctest::kLuaShow)) << m_strError;
}

void ScriptApiFixture::TearDown()
{
    // Destroyed first, since it was given the Lua state that the next line closes.
    SystemEventMgr::Destroy();
    luaex_close(L);
    L = nullptr;
    SetTimerClockSource(nullptr);
    m_pLog.reset();
}

bool ScriptApiFixture::Run(const std::string& code) { return gctest::RunLua(L, code, m_strError); }

std::string ScriptApiFixture::Eval(const std::string& expression) { return gctest::EvalShown(L, expression, m_strError); }

std::string ScriptApiFixture::Calls() { return gctest::RecordedCalls(L, m_strError); }

void ScriptApiFixture::AdvanceClock(int64_t ms) { s_clock += ms; }

void ScriptApiFixture::TickTimers() { SystemEventMgr::Instance()->TickTimeoutEvents(); }
