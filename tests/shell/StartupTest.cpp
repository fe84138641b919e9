// The module loaded as the host loads it: the game window, the log path, the one-time start
// on the first frame whose data is ready, and the events and messages of that start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/GameWnd.h"
#include "Ludrack/shell/MainTick.h"
#include "ModuleHost.h"
#include "core/ModuleGlobals.h"
#include "lobby/LoginThread.h"
#include "core/ScriptControl.h"
#include "support/LogCapture.h"
#include "core/SystemEventMgr.h"
#include "zeph.h"

namespace {

std::string WindowClass(HWND hwnd)
{
    char text[128] = {};
    GetClassNameA(hwnd, text, sizeof text);
    return text;
}

std::string WindowTitle(HWND hwnd)
{
    char text[128] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// The prefix followed by one or more decimal digits and nothing else.
bool IsNameWithClock(const std::string& text, const std::string& prefix)
{
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
    return text.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

int InterfaceScriptRuns()
{
    int runs = 0;
    for (const Tessaryn::ScriptRun& run : Tessaryn::System::getSingleton().getScriptRuns())
        if (run.file == "mainUI.lua") ++runs;
    return runs;
}

std::vector<std::vector<int>> s_events;

void RecordEvent(int /*category*/, int eventId, int argCount, const NativeEventArg* args)
{
    const NativeEventArg* values = args;
    std::vector<int> record{eventId};
    for (int i = 0; i < argCount; ++i) record.push_back(values[i].m_nType == NativeEventArg::TYPE_INT ? values[i].m_nValue : -1);
    s_events.push_back(record);
}

}  // namespace

TEST(ShellStartup, GameWindowIsAHiddenChildWithFreshNamesOnEveryLoad)
{
    std::vector<std::string> classes, titles;
    for (int load = 0; load < 2; ++load) {
        ModuleHost host;
        host.WriteGame();
        host.Advance(load * 37);
        HWND game = host.Init(true);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(GetParent(game), host.HostWindow());
        EXPECT_FALSE(IsWindowVisible(game));
        EXPECT_EQ(GetWindowLongA(game, GWL_STYLE) & WS_CHILD, WS_CHILD);
        EXPECT_TRUE(IsNameWithClock(WindowClass(game), "Ludrakk")) << WindowClass(game);
        EXPECT_TRUE(IsNameWithClock(WindowTitle(game), "Stellhorn")) << WindowTitle(game);
        classes.push_back(WindowClass(game));
        titles.push_back(WindowTitle(game));
        EXPECT_TRUE(host.Shutdown());
    }
    EXPECT_NE(classes[0], classes[1]);
    EXPECT_NE(titles[0], titles[1]);
}

TEST(ShellStartup, LogPathAddsOneSeparatorOnlyWhenMissing)
{
    // The folder with its separator, without it, and empty (the current folder, which the
    // fixture makes the work folder): all three log to the same file under the work folder.
    for (int form = 0; form < 3; ++form) {
        ModuleHost host;
        host.WriteGame();
        std::string folder = host.Folder();
        if (form == 1) folder.pop_back();
        if (form == 2) folder.clear();
        ASSERT_NE(host.InitIn(folder, true), nullptr) << form;
        EXPECT_TRUE(host.FileExists("log/kvl.log")) << form;
        EXPECT_TRUE(host.Shutdown());
    }
}

TEST(ShellStartup, RefusesBadHostArguments)
{
    ModuleHost host;
    EXPECT_EQ(EngineInit(host.HostWindow(), 0, 0, 640, 480, "", nullptr, true, false, false), nullptr);
    EXPECT_EQ(EngineInit(host.HostWindow(), 0, 0, 640, 480, nullptr, host.Folder().c_str(), true, false, false), nullptr);
    // A size the engine cannot start on: "system init err", no window and no engine left.
    EXPECT_EQ(EngineInit(host.HostWindow(), 0, 0, 0, 0, "", host.Folder().c_str(), true, false, false), nullptr);
    EXPECT_EQ(zeph::GetSystem(), nullptr);
    EXPECT_EQ(g_pLuaState, nullptr);
    EXPECT_FALSE(g_pScriptControl);
}

TEST(ShellStartup, NothingStartsWhileTheDataIsNotReady)
{
    ModuleHost host;
    host.WriteGame();
    // Pack mode without the game-data pack: the data never becomes ready.
    HWND game = host.Init(false);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(host.Tick(10));
    EXPECT_EQ(host.GameUpMessages(), 0);
    EXPECT_FALSE(IsWindowVisible(game));
    EXPECT_FALSE(g_bInputRouting);
    EXPECT_EQ(InterfaceScriptRuns(), 0);
    EXPECT_EQ(Tessaryn::System::getSingleton().getElapsedTime(), 0.0);
    // The engine still updates and renders every frame.
    EXPECT_EQ(zeph::GetSystem()->GetDrawRecord().frame, 10u);
}

TEST(ShellStartup, FirstReadyFrameStartsTheGameOnce)
{
    ModuleHost host;
    host.WriteGame();
    HWND game = host.Init(true);
    ASSERT_NE(game, nullptr);

    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(host.GameUpMessages(), 1);
    EXPECT_TRUE(IsWindowVisible(game));
    EXPECT_TRUE(g_bInputRouting);
    EXPECT_EQ(host.LuaNumber("StartScriptRuns"), 1);
    EXPECT_EQ(InterfaceScriptRuns(), 1);
    EXPECT_EQ(host.LuaNumber("PackStartScriptRuns"), -1);
    // 10004 with 0 reached the handler the start script registered, after it had run.
    EXPECT_EQ(host.LuaNumber("GameUpCount"), 1);
    EXPECT_EQ(host.LuaNumber("GameUpStage"), 0);
    EXPECT_EQ(host.LuaNumber("GameUpAfterStartScript"), 1);

    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    EXPECT_TRUE(scene->GetGlowEnabled());
    EXPECT_TRUE(scene->GetShadowEnabled());
    EXPECT_TRUE(scene->GetDecal());
    EXPECT_FLOAT_EQ(scene->GetAmbientColour().a, 0.7f);
    EXPECT_FLOAT_EQ(scene->GetDirectionalLightDirection().x, -1.8f);

    ASSERT_TRUE(host.Tick(20));
    EXPECT_EQ(host.GameUpMessages(), 1);
    EXPECT_EQ(host.LuaNumber("StartScriptRuns"), 1);
    EXPECT_EQ(InterfaceScriptRuns(), 1);
    EXPECT_EQ(host.LuaNumber("GameUpCount"), 1);
}

TEST(ShellStartup, ScriptsFromPackRunTheMainScript)
{
    ModuleHost host;
    host.WriteGame();
    ASSERT_NE(host.Init(true, true), nullptr);
    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(host.LuaNumber("PackStartScriptRuns"), 1);
    EXPECT_EQ(host.LuaNumber("StartScriptRuns"), -1);
    EXPECT_TRUE(Tessaryn::System::getSingleton().getReadFromPack());
    EXPECT_EQ(Tessaryn::System::getSingleton().getReadPackName(), "data/gamedata");
}

TEST(ShellStartup, LoginResultIsServedBeforeTheGameIsUp)
{
    ModuleHost host;
    host.WriteGame();
    ASSERT_TRUE(host.WritePack("data/gamedata.q7p", {{"config.ini", ""}}));
    HWND game = host.Init(false);  // no frame is ticked, so the game never comes up: input routing stays off
    ASSERT_NE(game, nullptr);
    s_events.clear();
    host.RegisterNativeHandler(10004, RecordEvent);
    host.RegisterNativeHandler(10027, RecordEvent);

    const struct {
        WPARAM wParam;
        std::vector<std::vector<int>> events;
    } cases[] = {
        {0, {{10004, 1}}},
        {1, {{10027, 1027, -1}}},  // the second argument is the result text
        {7, {}},
    };
    for (const auto& c : cases) {
        s_events.clear();
        PostMessageA(game, WM_USER + 3, c.wParam, 0);
        host.Pump();
        EXPECT_EQ(s_events, c.events) << "wParam " << c.wParam;
    }

    // The login thread's own post reaches the game window.
    s_events.clear();
    PostLoginResult("refused", 1);
    host.Pump();
    EXPECT_EQ(s_events, (std::vector<std::vector<int>>{{10027, 1027, -1}}));
}

TEST(ShellStartup, PackModeCopiesListedMembersAndHonoursReplace)
{
    ModuleHost host;
    host.WriteGame();
    host.WriteFile("ini/kept.ini", "old kept");
    host.WriteFile("ini/over.ini", "old over");
    ASSERT_TRUE(host.WritePack("data/gamedata.q7p", {
        {"config.ini",
         "[a]\nfile=ini/new.ini\n"
         "[b]\nfile=ini/kept.ini\nreplace=0\n"
         "[c]\nfile=ini/over.ini\nreplace=1\n"
         "[d]\nfile=ini/absent.ini\nreplace=1\n"
         "[e]\nreplace=1\n"
         "[f]\nfile=deep/er/x.txt\n"},
        {"ini/new.ini", "new"},
        {"ini/kept.ini", "pack kept"},
        {"ini/over.ini", "pack over"},
        {"deep/er/x.txt", "x"},
    }));
    ASSERT_NE(host.Init(false), nullptr);
    EXPECT_EQ(host.ReadFile("ini/new.ini"), "new");
    EXPECT_EQ(host.ReadFile("ini/kept.ini"), "old kept");
    EXPECT_EQ(host.ReadFile("ini/over.ini"), "pack over");
    EXPECT_FALSE(host.FileExists("ini/absent.ini"));
    EXPECT_EQ(host.ReadFile("deep/er/x.txt"), "x");
    // With the pack's list read, the data is ready and the game comes up.
    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(host.GameUpMessages(), 1);
}

TEST(ShellStartup, StartScriptsComeFromTheWorkFolderAndAMissingOneKeepsTheGameDown)
{
    {
        ModuleHost host;
        host.WriteGame();
        ASSERT_EQ(chdir("/"), 0);  // the work folder is not the current one
        ASSERT_NE(host.Init(true), nullptr);
        ASSERT_TRUE(host.Tick(1));
        EXPECT_EQ(host.LuaNumber("StartScriptRuns"), 1);
        EXPECT_EQ(host.LuaNumber("InterfaceScriptRuns"), 1);
        EXPECT_EQ(host.GameUpMessages(), 1);
    }
    ModuleHost host;
    host.WriteGame();
    std::filesystem::remove(host.Folder() + "main_nopack.lua");
    ASSERT_NE(host.Init(true), nullptr);
    gctest::LogCapture log;
    ASSERT_TRUE(host.Tick(3));
    EXPECT_EQ(host.GameUpMessages(), 0);
    EXPECT_NE(log.Text().find("SCRIPT(ERR): script main_nopack.lua failed: cannot read script file"),
              std::string::npos);
}
