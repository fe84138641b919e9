/*
 * Builds a fresh Lua state for each test, connects it to the event channel and takes it apart
 * again afterwards. Test code goes through Run, which writes it to a file and executes it with
 * ScriptControl. The shim functions let those scripts register, remove and fire events on the same
 * channel the C++ side uses. The clock and the log text are file-level state shared by all tests,
 * so SetUp resets both.
 */
#include "ScriptFixture.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "core/SystemEventMgr.h"
#include "core/TimeoutEvent.h"
#include "support/LogCapture.h"
#include "support/LuaTestState.h"

namespace {

// The real log, written to a file of the capture; what earlier reads collected is kept here,
// since reading ends a capture and a new one starts after it.
std::unique_ptr<gctest::LogCapture> s_pLogCapture;
std::string s_strLogText;

void RestartLogCapture()
{
    s_pLogCapture.reset();  // first: a new capture's set-up must not be undone by the old one
    s_pLogCapture = std::make_unique<gctest::LogCapture>();
}

// Held at file level because the timer code takes its clock as a plain function, which cannot
// reach a fixture member.
int64_t s_clock = 0;
int64_t FakeClock() { return s_clock; }

// RegisterSystemEvent(eventId, "fn") or (eventId, subId, "fn").
int RegisterSystemEventShim(lua_State* L)
{
    // The number of arguments picks the form; a call with any other count registers nothing and
    // raises no error.
    const int n = luaex_gettop(L);
    if (n == 2) {
        SystemEventMgr::Instance()->RegisterHandler(luaex_numbertoint(luaex_tonumber(L, 1, 0)), -1,
                                                    luaex_tostring(L, 2, ""));
    } else if (n == 3) {
        SystemEventMgr::Instance()->RegisterHandler(luaex_numbertoint(luaex_tonumber(L, 1, 0)),
                                                    luaex_numbertoint(luaex_tonumber(L, 2, 0)),
                                                    luaex_tostring(L, 3, ""));
    }
    return 0;
}

int UnRegisterSystemEventShim(lua_State* L)
{
    SystemEventMgr::Instance()->UnregisterEvent(luaex_numbertoint(luaex_tonumber(L, 1, 0)));
    return 0;
}

// Fire(eventId, values...): pushes the values without clearing anything, then fires (1, id, -1).
int FireShim(lua_State* L)
{
    SystemEventMgr* channel = SystemEventMgr::Instance();
    for (int i = 2; i <= luaex_gettop(L); ++i) {
        // The actual type is tested, so the string "7" stays a string. Values of other types, such
        // as nil or a table, are skipped and the handler gets fewer arguments.
        if (luaex_type(L, i) == LUA_TNUMBER) {
            channel->PushArgDouble(luaex_tonumber(L, i, 0));
        } else if (luaex_type(L, i) == LUA_TSTRING) {
            channel->PushArgString(luaex_tostring(L, i, ""));
        }
    }
    channel->FireEvent(1, luaex_numbertoint(luaex_tonumber(L, 1, 0)), -1);
    return 0;
}

int CancelTimeoutEventShim(lua_State* L)
{
    SystemEventMgr::Instance()->CancelTimeoutEvent(luaex_numbertoint(luaex_tonumber(L, 1, 0)));
    return 0;
}

// Opens the library through a Lua call with its name as the argument, the way Lua 5.1 expects,
// rather than calling the opener directly from C.
void OpenLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

}  // namespace

// The order matters: the libraries and shims go into the state before any script runs, and the
// recorder is loaded last because Run needs m_pControl.
void ScriptFixture::SetUp()
{
    L = luaex_newstate();
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_table, "table");
    OpenLibrary(L, luaopen_string, "string");
    OpenLibrary(L, luaopen_math, "math");
    luaex_open(L);
    const struct {
        const char* name;
        lua_CFunction fn;
    } shims[] = {{"RegisterSystemEvent", RegisterSystemEventShim},
                 {"UnRegisterSystemEvent", UnRegisterSystemEventShim},
                 {"Fire", FireShim},
                 {"CancelTimeoutEvent", CancelTimeoutEventShim}};
    for (const auto& shim : shims) {
        luaex_pushcfunction(L, shim.fn);
        luaex_setglobal(L, shim.name);
    }
    SystemEventMgr::Instance()->SetLuaState(L);
    m_pControl = new ScriptControl(L);
    SetTimerClockSource(FakeClock);
    // Starting far above zero leaves room for a test to set the clock back without reaching
    // negative times.
    SetClock(1'700'000'000'000);
    ClearLog();
    ASSERT_TRUE(Run(gctest::kLuaRecorder));
}

// The channel and the script control both hold the Lua state, so they are let go before
// luaex_close. Left to the member's own destructor, m_pControl would be released only after the
// state was closed.
void ScriptFixture::TearDown()
{
    s_pLogCapture.reset();
    s_strLogText.clear();
    SystemEventMgr::Destroy();
    m_pControl.release();
    luaex_close(L);
    L = nullptr;
    SetTimerClockSource(nullptr);
}

bool ScriptFixture::Run(const std::string& code)
{
    const std::string path = std::string(GC_BINARY_DIR) + "/script_events_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".lua";
    {
        // The inner block closes the stream, so the code is fully on disk before the file is
        // executed. Binary mode keeps the bytes as given.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << code;
    }
    // Checked on every run, failed ones included, so a stack leak is reported by the test that
    // caused it.
    const int top = lua_gettop(L);
    const bool ok = m_pControl->executeScriptFile(path, "");
    EXPECT_EQ(lua_gettop(L), top) << "the script run left the stack changed";
    return ok;
}

std::string ScriptFixture::Calls() { return gctest::JoinedCalls(L); }

// Runs as a script of its own, so it overwrites the file that the test's previous Run wrote.
void ScriptFixture::ClearCalls() { ASSERT_TRUE(Run("calls = {}")); }

void ScriptFixture::SetClock(int64_t ms) { s_clock = ms; }
void ScriptFixture::AdvanceClock(int64_t ms) { s_clock += ms; }

// Adds what was logged since the last read to the kept text, then searches all of it. Several
// calls in a row can thus look for different parts of one failure. Matching is line by line, so
// text that spans two lines is not found.
bool ScriptFixture::Logged(const std::string& text)
{
    if (s_pLogCapture) s_strLogText += s_pLogCapture->Text();
    RestartLogCapture();
    std::istringstream lines(s_strLogText);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

void ScriptFixture::ClearLog()
{
    s_strLogText.clear();
    RestartLogCapture();
}
