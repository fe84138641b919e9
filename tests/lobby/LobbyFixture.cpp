/*
 * Gives each test a fresh lobby and Lua state and turns what passes between scripts, lobby and
 * library layer into text to compare. SetUp resets the layer and the singletons, then registers a
 * Lua handler for each listed event, which Calls later reads back. Deliver feeds results in
 * through the state's own pump, and Requests reads what the lobby asked of the layer.
 */
#include "LobbyFixture.h"

#include "Ludrack/world/GameObj.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/SystemEventMgr.h"
#include "support/LuaTestState.h"

namespace {
// Every event id the lobby fires that the tests read.
const int kEvents[] = {10004, 10018, 10027, 20017, 20018, 20019, 20020, 20021, 20022, 20023, 20024, 20025,
                       20030, 20032, 20034, 20036, 20037, 20038, 20039, 20040, 20041, 20042, 20043, 20044,
                       20045, 20047, 20048, 20049, 20050, 20051, 20147, 20149};
}  // namespace

void LobbyFixture::SetUp()
{
    qlob::test::Reset();
    qlob::test::RecordRequests(64);
    CLobbyState::Destroy();
    SystemEventMgr::Destroy();
    L = luaex_newstate();
    luaL_openlibs(L);
    SystemEventMgr::Instance()->SetLuaState(L);
    RegisterScriptFunctions(L, nullptr);
    Lua(gctest::kLuaRecorder);
    Lua(gctest::kLuaShow);
    // Handlers are registered by global name, so id 20017 becomes E20017, a function that passes
    // 20017 and its arguments to rec.
    for (int id : kEvents) {
        const std::string name = "E" + std::to_string(id);
        Lua(name + " = function(...) rec(" + std::to_string(id) + ", ...) end");
        SystemEventMgr::Instance()->RegisterHandler(id, -1, name);
    }
}

void LobbyFixture::TearDown()
{
    CGameObj::Destroy();
    CLobbyState::Destroy();
    SystemEventMgr::Destroy();
    // The event manager was given this Lua state, so it is destroyed before the state is closed.
    luaex_close(L);
    qlob::test::Reset();
}

void LobbyFixture::LogIn()
{
    State().Init();
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(State().LoginLobby(7, "127.0.0.1", 4000, 9), 1);
}

void LobbyFixture::Deliver(const qlob::test::Result& result)
{
    qlob::test::QueueResult(result);
    State().PumpResults();
}

void LobbyFixture::Lua(const std::string& code)
{
    std::string error;
    ASSERT_TRUE(gctest::RunLua(L, code, error)) << error;
}

std::string LobbyFixture::Shown(const std::string& expression)
{
    std::string error;
    return gctest::EvalShown(L, expression, error);
}

std::string LobbyFixture::Calls()
{
    std::string error;
    return gctest::RecordedCalls(L, error, true);
}

std::string LobbyFixture::Requests(bool clear)
{
    std::string out;
    for (const qlob::test::Request& request : qlob::test::Requests()) {
        if (!out.empty()) out += ' ';
        out += request.op + "(";
        for (size_t i = 0; i < request.args.size(); ++i) out += (i ? "," : "") + request.args[i];
        out += ")";
    }
    if (clear) qlob::test::ClearRequests();
    return out;
}

std::string LobbyFixture::Mark(const char* password)
{
    const std::string text(password);
    // Widening char by char is right for ASCII only.
    return qlob::test::SecretMark(std::u16string(text.begin(), text.end()).c_str());
}
