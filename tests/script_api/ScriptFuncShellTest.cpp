// The scripts' shell, fog and AI globals from real Lua: what reaches the shell and the windows,
// the fog's answers with and without a map's fog, the vision setters' argument test, and the
// navigation map's units with and without a map; the replay manager's values.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Ludrack/world/GameObj.h"
#include "core/LooseFiles.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/MainTick.h"
#include "Ludrack/map/ReplayMgr.h"
#include "ScriptApiFixture.h"
#include "types/EngineString.h"
#include "fog/WarfogMgr.h"
#include "fog/WarfogState.h"
#include "kqv.h"
#include "support/TestFiles.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "win32_shell.h"
#include "windows.h"
#include "zeph.h"

namespace {

// Messages the test windows received, per window.
std::map<HWND, int> s_minimised;
std::map<HWND, int> s_closed;

// Counts the two messages under test. WM_CLOSE stops here because DefWindowProcA would destroy the
// window, and one test closes the same game window three times; a minimise is counted and then
// passed on.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND && wParam == SC_MINIMIZE) ++s_minimised[hwnd];
    if (message == WM_CLOSE) {
        ++s_closed[hwnd];
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class ShellScripts : public ScriptApiFixture {
protected:
    // The window class has to be registered before the first Window() call. The global game window
    // is swapped for a counting one so that closes and minimises sent to it can be seen.
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = "ShellScriptsTest";
        RegisterClassExA(&wc);
        m_hSavedGame = g_hGameWnd;
        g_hGameWnd = Window("the game");
        win32layer::ClearShellRecords();
        s_minimised.clear();
        s_closed.clear();
    }
    void TearDown() override
    {
        // Windows go before their class, since a class that still has windows cannot be
        // unregistered.
        for (HWND hwnd : m_vWindows) DestroyWindow(hwnd);
        UnregisterClassA("ShellScriptsTest", nullptr);
        g_hGameWnd = m_hSavedGame;
        // The fog was built on the raw pointer of m_pTerrain, so it is dropped here, before the
        // fixture's members release the terrain.
        SetWarfogState(nullptr);
        CPlayerMgr::DestroyInstance();
        CWarfogMgr::GetInstance()->Clear();
        CGameObj::Destroy();
        SetWorkFolder(String());
        ScriptApiFixture::TearDown();
    }

    // Every handle is kept so that TearDown can destroy the window even when a test ends early.
    HWND Window(const char* title)
    {
        HWND hwnd = CreateWindowExA(0, "ShellScriptsTest", title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                    nullptr, nullptr, nullptr);
        m_vWindows.push_back(hwnd);
        return hwnd;
    }

    // A 16 x 16 map's fog, every cell in fog but (2, 2).
    void MakeFog()
    {
        // Cells are 1 unit wide and start at 0, so a world position maps straight to its cell:
        // (2.5, 2.5) lies in cell (2, 2).
        m_pMap = new zeph::CHeightMap(16, 16, 1.0f, 0.0f, 0.0f);
        m_pTerrain = new zeph::CTerrain(m_pMap.get());
        WarfogSettings settings;
        settings.width = settings.height = 16;
        SetWarfogState(new WarfogState(m_pTerrain.get(), settings));
        // In this grid 30 stands for a cell in fog and 255 for a seen one; the fog queries answer
        // false and true for them.
        std::vector<uint8_t> grid(16 * 16, 30);
        grid[GetWarfogState()->Index(2, 2)] = 255;
        GetWarfogState()->TakeResult(grid.data());
    }

    std::vector<std::string> OpenedFiles()
    {
        std::vector<std::string> files;
        for (const auto& request : win32layer::ShellRequests()) files.push_back(request.file);
        return files;
    }

    HWND m_hSavedGame = nullptr;
    std::vector<HWND> m_vWindows;
    ref_ptr<zeph::CHeightMap> m_pMap;
    ref_ptr<zeph::CTerrain> m_pTerrain;
};

}  // namespace

TEST_F(ShellScripts, OnlyWebAddressesReachTheShell)
{
    // An empty address is neither opened nor logged, while any other refused one is logged. The
    // scheme matches in any case but needs both slashes, so "http:/example.org" is refused.
    struct Case {
        const char* url;
        bool opened;
        bool logged;
    };
    const Case cases[] = {
        {"", false, false},
        {"https://example.org/news?id=1", true, false},
        {"HTTP://example.org/", true, false},
        {"file:///etc/passwd", false, true},
        {"/usr/bin/xterm", false, true},
        {"calc.exe", false, true},
        {"http:/example.org", false, true},
    };
    for (const Case& c : cases) {
        win32layer::ClearShellRecords();
        // The old capture is ended before the new one is made. With the assignment alone the new
        // capture would be built while the old one was still active.
        m_pLog.reset();
        m_pLog = std::make_unique<gctest::LogCapture>();
        ASSERT_TRUE(Run(std::string("r = show(OpenURL('") + c.url + "'))")) << m_strError;
        // show() turns the results of a call into text, so r is itself "n=0": OpenURL gives the
        // script nothing back, whether or not it opened the address.
        EXPECT_EQ(Eval("r"), "n=1:n=0") << c.url;
        EXPECT_EQ(OpenedFiles(), c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
        EXPECT_EQ(LogText().find("only http:// and https://") != std::string::npos, c.logged) << c.url;
    }
    for (const auto& request : win32layer::ShellRequests()) EXPECT_EQ(request.hwnd, g_hGameWnd);
    // Two arguments, none, and a table: each is ignored without a Lua error.
    ASSERT_TRUE(Run("OpenURL('https://a.org', 1); OpenURL(); OpenURL({})"));
    EXPECT_TRUE(OpenedFiles().empty()) << "exactly one string";

    // The close page of the settings passes the same test. An ini value is cut at "//", so a
    // scheme's address reads as "https:" and is refused too; the window is closed either way.
    const std::string work = gctest::FreshTestFolder(testing::TempDir());
    SetWorkFolder(work.c_str());
    CGameObj::Instance();  // made up front, as in the running module
    g_bLooseFiles = true;
    // "NULL" stands for no page at all, so it is neither opened nor logged as refused; the other
    // two are refused with a log line.
    for (const char* url : {"NULL", "calc.exe", "https://example.org/bye"}) {
        gctest::WriteFile(work + "data/game/ini/system.ini", std::string("[Hero]\nQuit_URL=") + url + "\n");
        win32layer::ClearShellRecords();
        m_pLog.reset();
        m_pLog = std::make_unique<gctest::LogCapture>();
        ASSERT_TRUE(Run("LudrackClose()"));
        EXPECT_TRUE(OpenedFiles().empty()) << url;
        EXPECT_EQ(LogText().find("LudrackClose: refused") != std::string::npos, std::string(url) != "NULL") << url;
    }
    // One close for each LudrackClose above. OpenURL sends none, and a refused page does not stop
    // the closing.
    EXPECT_EQ(s_closed[g_hGameWnd], 3);
}

TEST_F(ShellScripts, RestartStartsTheRunningProgramByItsFullPath)
{
    // readlink writes no terminator. The zeroed buffer and the byte held back in the size keep the
    // path a proper string.
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    ASSERT_TRUE(Run("LudrackRestart()"));
    const auto requests = win32layer::ShellRequests();
    // Asserted, because the lines below read the first element.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file, self);
    EXPECT_EQ(requests[0].verb, "open");
    EXPECT_EQ(requests[0].parameters, "blacknull");
    // Restarting both starts the new program and asks the running one to close, once.
    EXPECT_EQ(s_closed[g_hGameWnd], 1);
}

TEST_F(ShellScripts, MinOtherWinSendsOneMinimiseForEachFragmentInATitle)
{
    // The list splits at commas into "Chat", an empty fragment and "Mail". Matching is by part of
    // the title and by case: "Mail and Chat" holds two fragments and gets two messages, "chat"
    // gets none.
    CGameObj::Instance()->m_strMinWindow = "Chat,,Mail";
    struct Case {
        const char* title;
        int minimised;
    };
    const Case cases[] = {{"Chat room", 1}, {"Mail and Chat", 2}, {"Editor", 0}, {"", 0}, {"chat", 0}};
    std::vector<HWND> windows;
    for (const Case& c : cases) windows.push_back(Window(c.title));
    ASSERT_TRUE(Run("MinOtherWin()"));
    for (size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(s_minimised[windows[i]], cases[i].minimised) << cases[i].title;
    EXPECT_EQ(s_minimised[g_hGameWnd], 0) << "an empty fragment matches no title";

    // SetFocus flashes the task-bar buttons of this program's windows only.
    win32layer::SetWindowProcess(windows[0], static_cast<DWORD>(getpid()) + 1);
    ASSERT_TRUE(Run("SetFocus()"));
    std::map<HWND, int> flashed;
    // Requests are counted per window, so a window flashed twice would fail as surely as one left
    // out.
    for (const auto& flash : win32layer::FlashRequests()) {
        ++flashed[flash.hwnd];
        EXPECT_EQ(flash.flags, 14u);
        EXPECT_EQ(flash.count, 1u);
        EXPECT_EQ(flash.timeout, 0u);
    }
    EXPECT_EQ(flashed[windows[0]], 0) << "another program's window";
    for (size_t i = 1; i < windows.size(); ++i) EXPECT_EQ(flashed[windows[i]], 1) << cases[i].title;
    EXPECT_EQ(flashed[g_hGameWnd], 1);
}

TEST_F(ShellScripts, FogQueriesWithAndWithoutAMapsFog)
{
    // True means that the place can be seen, not that fog covers it, which is the reverse of what
    // the call's name suggests.
    EXPECT_EQ(Eval("CheckPosIsInWarfog(50, 50)"), "n=1:true") << "no map: no fog";
    EXPECT_EQ(Eval("EnableFog(0)"), "n=0");

    ref_ptr<CPlayer> unit(new CPlayer());
    CPlayerMgr::GetInstance()->AddPlayer(7, unit.get());
    // Hidden beforehand, so that its being visible after EnableFog(0) can only come from that
    // call.
    unit->SetVisible(false);
    MakeFog();
    struct Case {
        const char* call;
        const char* answer;
    };
    // Positions outside the map, such as x -3, count as fogged. With one argument too few or too
    // many the call returns nothing at all.
    for (const Case& c : {Case{"CheckPosIsInWarfog(2.5, 2.5)", "n=1:true"}, {"CheckPosIsInWarfog(5.5, 2.5)", "n=1:false"},
                          {"CheckPosIsInWarfog(-3, 2.5)", "n=1:false"}, {"CheckPosIsInWarfog(2.5)", "n=0"},
                          {"CheckPosIsInWarfog(2.5, 2.5, 1)", "n=0"}})
        EXPECT_EQ(Eval(c.call), c.answer) << c.call;

    ASSERT_TRUE(Run("EnableFog(0)"));
    EXPECT_FALSE(zeph::GetSceneManager(0)->GetWarfogEnabled());
    EXPECT_TRUE(unit->IsVisible()) << "every unit is shown";
    // Cell (5, 2) still holds 30 in the grid and answered false above; with the fog switched off
    // every place counts as seen.
    EXPECT_EQ(Eval("CheckPosIsInWarfog(5.5, 2.5)"), "n=1:true");
    ASSERT_TRUE(Run("EnableFog(1)"));
    EXPECT_TRUE(zeph::GetSceneManager(0)->GetWarfogEnabled());

    // Open cells: once per point, closed only by mode 0, other modes do nothing.
    CGameObj* world = CGameObj::Instance();
    // The same point twice and then an unknown mode leave one entry in the list. The worker's flag
    // has to agree with that list, so both are checked.
    ASSERT_TRUE(Run("SetMapOpenFogPoint(4.5, 4.5, 1); SetMapOpenFogPoint(4.5, 4.5, 1); SetMapOpenFogPoint(4.5, 4.5, 2)"));
    EXPECT_EQ(world->m_listOpenFogCells.size(), 1u);
    EXPECT_EQ(GetWarfogState()->Worker()->GetCellFlag(4.5f, 4.5f), 1);
    // Closing a point that was never opened does nothing. Closing the real one empties the list
    // and clears the worker's flag.
    ASSERT_TRUE(Run("SetMapOpenFogPoint(9.5, 9.5, 0); SetMapOpenFogPoint(4.5, 4.5, 0)"));
    EXPECT_TRUE(world->m_listOpenFogCells.empty());
    EXPECT_EQ(GetWarfogState()->Worker()->GetCellFlag(4.5f, 4.5f), 0);
}

TEST_F(ShellScripts, VisionSettersTakeOnlyEffects)
{
    ref_ptr<zeph::CEffect> effect(new zeph::CEffect("fx/trail.eff"));
    ref_ptr<zeph::CNode> node(zeph::CreateNode());
    ref_ptr<CPlayer> unit(new CPlayer());
    luaex_pushreferencesusertype(L, effect.get(), "CEffect");
    lua_setglobal(L, "effect");
    // The same effect under the class name CNode. It has to be accepted, so the setters must judge
    // the object itself and not the name it was pushed with.
    luaex_pushreferencesusertype(L, effect.get(), "CNode");
    lua_setglobal(L, "effectAsNode");
    luaex_pushreferencesusertype(L, node.get(), "CNode");
    lua_setglobal(L, "node");
    luaex_pushreferencesusertype(L, unit.get(), "CPlayer");
    lua_setglobal(L, "unit");
    luaex_pushusertype(L, CGameObj::Instance(), "CGameObj");
    lua_setglobal(L, "world");
    // The block is filled with a non-zero byte so that a setter reading it as an object would meet
    // a wild pointer rather than a null it might skip.
    std::memset(luaex_newuserdata(L, 16), 0x41, 16);  // a room GUID
    lua_setglobal(L, "guid");

    CWarfogMgr* vision = CWarfogMgr::GetInstance();
    struct Case {
        const char* value;
        bool taken;
    };
    const Case cases[] = {{"effect", true},  {"effectAsNode", true}, {"node", false}, {"unit", false},
                          {"world", false},  {"guid", false},        {"nil", false},  {"7", false}};
    for (const Case& c : cases) {
        // Sources add up from call to call, so the counts of 1 and 0 below hold only after a
        // clear.
        vision->Clear();
        // The bullet setter takes exactly 8 arguments and the effect setter exactly 4. The value
        // under test is the first of each, and the rest are plain numbers.
        ASSERT_TRUE(Run(std::string("r1 = show(BulletOpenFogSetValue(") + c.value + ", 1, 500, 1, 2, 3, 4, 5))\n" +
                        "r2 = show(EffectOpenFogSetValue(" + c.value + ", 1, 500, 80))"))
            << m_strError;
        EXPECT_EQ(Eval("r1 .. r2"), "n=1:n=0n=0") << c.value;
        EXPECT_EQ(vision->BulletSourceCount(), c.taken ? 1u : 0u) << c.value;
        EXPECT_EQ(vision->EffectSourceCount(), c.taken ? 1u : 0u) << c.value;
    }
    vision->Clear();
    // Seven and three arguments, one short of each count, with a valid effect, so only the count
    // can be the cause of the refusal.
    ASSERT_TRUE(Run("BulletOpenFogSetValue(effect, 1, 500, 1, 2, 3, 4); EffectOpenFogSetValue(effect, 1, 500)"));
    EXPECT_EQ(vision->BulletSourceCount() + vision->EffectSourceCount(), 0u) << "exact counts";
}

TEST_F(ShellScripts, AiUnitsNeedTheNavigationMap)
{
    CGameObj* world = CGameObj::Instance();
    ASSERT_EQ(world->m_pRtsMap, nullptr);
    // With no map the unit calls return quietly. StartAIGame still sets its flag, as the next
    // check shows.
    ASSERT_TRUE(Run("StartAIGame(); AIAddRtsObj(7, 1, 1.5, 1.5, 0, 0, 0, 0, 1); AISeekToPoint(7, 3.5, 3.5, 0, 10)\n"
                    "AIDelRtsObj(7)"))
        << "without a map they do nothing";
    EXPECT_TRUE(world->m_bAIGame);

    // Sixteen nodes cover a 4 by 4 grid in full, so the positions used below, 1.5 and 2.5, lie on
    // the map.
    std::vector<SRtsNode> nodes;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) nodes.push_back({c, r, 1.0f});
    IMaskData* first = IMaskData::LoadMaskData(0, 0, 1, 4, 4, nodes.data(), static_cast<unsigned>(nodes.size()));
    IMaskData* second = IMaskData::LoadMaskData(0, 0, 1, 4, 4, nodes.data(), static_cast<unsigned>(nodes.size()));
    ASSERT_TRUE(first && second);
    world->m_pRtsMap = IRtsMap::CreateRtsMap(first, second, &world->m_RtsMapCallBack);
    ASSERT_NE(world->m_pRtsMap, nullptr);

    float x = 0, y = 0;
    // The id is 2^31 + 1, which a signed 32-bit conversion would spoil. Arguments three and four
    // are the position read back below.
    ASSERT_TRUE(Run("AIAddRtsObj(2147483649, 5, 1.5, 2.5, 0, 0, 0, 0, 1)"));
    EXPECT_TRUE(world->m_pRtsMap->GetObjectPos(2147483649u, x, y)) << "a 32-bit id above 2^31 passes unsigned";
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, 2.5f);
    // Eight arguments, so no unit is added; the lookup of id 8 shows it, since the script call
    // itself succeeds.
    ASSERT_TRUE(Run("AIAddRtsObj(8, 0, 1.5, 2.5, 0, 0, 0, 0)"));
    EXPECT_FALSE(world->m_pRtsMap->GetObjectPos(8, x, y)) << "exactly nine";
    ASSERT_TRUE(Run("AIDelRtsObj(2147483649)"));
    EXPECT_FALSE(world->m_pRtsMap->GetObjectPos(2147483649u, x, y));
    ASSERT_TRUE(Run("StopAIGame()"));
    EXPECT_FALSE(world->m_bAIGame);
    EXPECT_EQ(Eval("#GetHeroCurPath()"), "n=1:0");

    // The map goes before the two masks it was built from. Its pointer is cleared so that
    // CGameObj::Destroy in TearDown does not meet a released map.
    world->m_pRtsMap->Release();
    world->m_pRtsMap = nullptr;
    second->Release();
    first->Release();
}

TEST_F(ShellScripts, ReplayValues)
{
    CReplayMgr* replays = GetReplayMgr();
    // The largest 32-bit unsigned value; passed to Lua as a signed number it would come out as -1.
    replays->m_nReplayTotalTime = 4294967295u;
    struct Case {
        const char* call;
        const char* answer;
    };
    // The rows run in order on one manager. The two-argument SetReplaySpeed is refused, so the
    // speed stays at 0.5. With no recorded entries GetReplayEspTime gives the total time.
    const Case cases[] = {
        {"GetGameMode()", "n=1:1"},
        {"GetReplayTime()", "n=1:4294967295"},
        {"GetReplayEspTime()", "n=1:4294967295"},
        {"SetReplaySpeed(0.5)", "n=0"},
        {"GetReplaySpeed()", "n=1:0.5"},
        {"SetReplaySpeed(2, 3)", "n=0"},
        {"GetReplaySpeed()", "n=1:0.5"},
        {"SaveReplays('a', 'b', 'c', 'd', 1, 2, 'e', 3, 4, 5, 6, 7)", "n=0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.answer) << c.call;
    replays->m_dequeRecorded.push_back(ReplayEntry{1234});
    EXPECT_EQ(Eval("GetReplayEspTime()"), "n=1:1234") << "the oldest recorded entry's time";
    // TearDown does not reset the replay manager or the time scale, so the values changed here are
    // put back by hand.
    replays->m_dequeRecorded.clear();
    replays->m_nReplayTotalTime = 0;
    g_fTimeScale = 1.0f;
}
