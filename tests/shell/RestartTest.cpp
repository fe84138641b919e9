// The host starts the game, shuts it down and starts it again in one process: every start
// gets a working wire schema and a clean set of per-engine caches, and a start while the game
// runs is refused.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "Ludrack/view/DebugLines.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/InputManager.h"
#include "ModuleHost.h"
#include "core/CommandCallBack.h"
#include "core/ModuleGlobals.h"
#include "lobby/LoginThread.h"
#include "support/LogCapture.h"

namespace {

// The start script counts the scripts' own test message (9999), which comes back to them as
// event 5003 once it was encoded and decoded through the wire schema.
void WriteRestartGame(ModuleHost& host, int run)
{
    host.WriteGame();
    host.WriteFile("main_nopack.lua",
                   "function OnTestMessage(m) TestMessages = (TestMessages or 0) + 1; TestInfo = m.INFO[1] end\n"
                   "RegisterSystemEvent(5003, 9999, 'OnTestMessage')\n"
                   "function OnEnd() EndFrom = " + std::to_string(run) + " end\n"
                   "function OnLoginFailed(id, text) LoginFailedText = text end\n"
                   "RegisterSystemEvent(10027, -1, 'OnLoginFailed')\n");
}

bool RunChunk(ModuleHost& host, const char* chunk)
{
    lua_State* L = host.Lua();
    return L && luaL_dostring(L, chunk) == 0;
}

}  // namespace

TEST(ShellRestart, EveryStartInOneProcessWorksAndStartsClean)
{
    ModuleHost host;
    const zeph::Vector3 low(0, 0, 0), high(1, 1, 1);
    // Held across the restart, so a new box cannot take the first one's freed address.
    ref_ptr<zeph::CLine> firstBox;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("start " + std::to_string(run));
        WriteRestartGame(host, run);
        ASSERT_NE(host.Init(true), nullptr);
        ASSERT_TRUE(host.Tick(2));
        ASSERT_EQ(host.GameUpMessages(), run);
        // A button held when the game shut down is not held in the next run.
        EXPECT_FALSE(IsInputMouseButtonDown(0));
        SendMessageA(host.GameWindow(), WM_LBUTTONDOWN, 1, MAKELPARAM(5, 5));
        EXPECT_TRUE(IsInputMouseButtonDown(0));

        ASSERT_TRUE(RunChunk(host, "SendProtoBufMsg({INFO = {'hi'}}, 9999)"));
        EXPECT_EQ(host.LuaNumber("TestMessages"), 1);

        // A command callback named in this run calls this run's function.
        CommandCallBackMgr* callbacks = CommandCallBackMgr::Instance();
        CommandCallBack* record = callbacks->Register("OnEnd");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_nId, 1);
        callbacks->Call(record->m_nId, 0);
        EXPECT_EQ(host.LuaNumber("EndFrom"), run);

        // The box line of a unit id is made anew for each engine run.
        ref_ptr<zeph::CLine> box = BuildBoxLine(low, high, 7);
        ASSERT_TRUE(box);
        if (run == 1) firstBox = box;
        else EXPECT_NE(box.get(), firstBox.get());
        box = nullptr;

        // A login result of the first run is never handled; the second run's shows its own text.
        if (run == 2) {
            PostLoginResult("no such user", 1);
            host.Pump();
            ASSERT_TRUE(RunChunk(host, "LoginFailedNoSuchUser = LoginFailedText == 'no such user' and 1 or 0"));
            EXPECT_EQ(host.LuaNumber("LoginFailedNoSuchUser"), 1);
        } else {
            PostLoginResult("IP\xE8\xA2\xAB\xE7\xA6\x81\xE6\xAD\xA2", 1);
        }

        ASSERT_TRUE(host.Shutdown());
    }
}

TEST(ShellRestart, StartWhileTheGameRunsIsRefusedAndChangesNothing)
{
    ModuleHost host;
    host.WriteGame();
    HWND game = host.Init(true);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(host.Tick(1));
    lua_State* L = g_pLuaState;

    gctest::LogCapture log;
    EXPECT_EQ(EngineInit(host.HostWindow(), 0, 0, 640, 480, "", host.Folder().c_str(), true, false, false), nullptr);
    EXPECT_EQ(g_hGameWnd, game);
    EXPECT_EQ(g_pLuaState, L);
    EXPECT_TRUE(IsWindow(game));
    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(host.GameUpMessages(), 1);
    EXPECT_NE(log.Text().find("MAIN(ERR): engineInit refused: the game is already running"), std::string::npos);
}
