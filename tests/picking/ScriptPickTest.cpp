// The picking and drag-rectangle globals on a running engine: what the scripts are told of the
// unit under the cursor, and the rectangle the world draws.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>

#include "fog/WarfogState.h"
#include "Ludrack/view/CursorCtrl.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "fog/WarfogState.h"
#include "PickingFixture.h"
#include "support/OpenFog.h"
#include "support/LevelGround.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"
#include "support/LuaTestState.h"
#include "tessaryn_gui.h"
#include "Ludrack/view/OverlayRender.h"

namespace pickingtest {
namespace {

// Each test gets a Lua state of its own, with the script functions registered against m_holder.
// The state is opened after the base fixture is up and closed before it goes down, so it lives
// entirely within the engine's life.
class ScriptPick : public PickingTest {
protected:
    void SetUp() override
    {
        PickingTest::SetUp();
        L = luaex_newstate();
        luaL_openlibs(L);
        RegisterScriptFunctions(L, &m_holder);
        std::string error;
        // A failure here ends SetUp; gtest then skips the test body but still runs TearDown.
        ASSERT_TRUE(gctest::RunLua(L, gctest::kLuaShow, error)) << error;
    }
    void TearDown() override
    {
        luaex_close(L);
        // The flag sits on the world singleton, so closing the Lua state does not clear it.
        CGameObj::Instance()->m_nUmpireFlag = 0;
        PickingTest::TearDown();
    }
    // Gives the results as text with their count first: n=0 for none, n=1:1 for a single 1. The
    // error text is appended, so a script that fails misses the expected string and shows its
    // message in the test output.
    std::string Eval(const std::string& expression)
    {
        std::string error;
        return gctest::EvalShown(L, expression, error) + error;
    }
    lua_State* L = nullptr;
    ScriptFunc m_holder;
};

TEST_F(ScriptPick, AHiddenUnitIsNamedOnlyToTheUmpireItsFriendsOrOnceDetected)
{
    // No local hero: the local camp is 3, so camp 1 is the enemy and camp 3 a friend.
    ref_ptr<CPlayer> unit = AddUnit(5, {0, 100, 0}, 2, 1);
    Render();
    // Each other row differs from the plain hidden enemy in one column, which shows that this
    // column alone is enough to have the unit named.
    struct Case {
        const char* name;
        int hidden, camp, detected, umpire;
        const char* id;
    } cases[] = {
        {"shown enemy", 0, 1, 0, 0, "5"},
        {"hidden enemy", 1, 1, 0, 0, "0"},
        {"hidden enemy, umpire", 1, 1, 0, 1, "5"},
        {"hidden friend", 1, 3, 0, 0, "5"},
        {"hidden enemy, detected", 1, 1, 1, 0, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three values are written on each pass because the rows share the unit: the friend
        // row leaves camp 3 behind, and the detected row needs camp 1 again.
        unit->SetInfo(1050, c.hidden);
        unit->SetInfo(1044, c.camp);
        unit->SetInfo(2138, c.detected);
        CGameObj::Instance()->m_nUmpireFlag = c.umpire;
        // The camera looks level, so the ray meets no ground and the point stays at the origin.
        EXPECT_EQ(Eval("MouseScreenToPos(320, 240)"), std::string("n=4:") + c.id + ":0:0:0");
    }
    // These calls return no values at all, which is a different answer from the id 0 given for a
    // withheld unit.
    EXPECT_EQ(Eval("MouseScreenToPos(320, 240, 0, 1)"), "n=0");
    EXPECT_EQ(Eval("MouseScreenToPos(320)"), "n=0");
}

// The rectangle the world's render callback drew this frame, as "x,y,w,h", or "none".
std::string DrawnDragRect()
{
    // Drops what was queued before, so the second take holds only what this one OnRenderStarted
    // call adds.
    Tessaryn::System::getSingleton().takeOverlay();
    CGameObj::Instance()->OnRenderStarted(Tessaryn::EventArgs());
    std::string drawn = "none";
    for (const Tessaryn::OverlayItem& item : Tessaryn::System::getSingleton().takeOverlay()) {
        // Items of other colours are passed over; of several in this colour the last is reported.
        if (item.colour != 0xFF00FF00u) continue;
        drawn = std::to_string(static_cast<int>(item.area.left)) + "," + std::to_string(static_cast<int>(item.area.top)) +
                "," + std::to_string(static_cast<int>(item.area.width())) + "," +
                std::to_string(static_cast<int>(item.area.height()));
    }
    return drawn;
}

// The rows share one world and run in order, so what one row's calls leave behind is where the
// next row starts.
TEST_F(ScriptPick, TheDragRectangleDrawsInEachDirectionAndZeroClearsIt)
{
    gctest::SetLevelGround(0.0f);
    COverlayRender::GetInstance()->Init();
    gctest::SetOpenFogState();  // the render steps run once a map's fog exists
    // A drag down and right gives plain sizes. Up and left keeps the start corner and gives
    // negative ones: 100 to 50 is -50. In the two mixed directions the x values change places:
    // from 100,100 to 50,200 draws at 50,100, and from 10,200 to 60,100 draws at 60,200 with
    // -50,-100.
    struct Case {
        const char* calls;
        const char* drawn;
    } cases[] = {
        {"RectDrawSetTopPos(10, 20, 10, 20) RectDrawSetBottomPos(110, 220, 1)", "10,20,100,200"},
        {"RectDrawSetTopPos(100, 200, 100, 200) RectDrawSetBottomPos(50, 100, 1)", "100,200,-50,-100"},
        {"RectDrawSetTopPos(100, 100, 100, 100) RectDrawSetBottomPos(50, 200, 1)", "50,100,50,100"},
        {"RectDrawSetTopPos(10, 200, 10, 200) RectDrawSetBottomPos(60, 100, 1)", "60,200,-50,-100"},
        {"RectDrawSetBottomPos(10, 10, 0)", "none"},
        // Cleared by 0: corner 1 is gone too, so the next drag starts at the origin.
        {"RectDrawSetBottomPos(40, 30, 1)", "0,0,40,30"},
        {"RectDrawSetBottomPos(40, 30, 1, 0)", "0,0,40,30"},
        {"RectDrawSetTopPos(1, 2, 3)", "0,0,40,30"},
    };
    // The last row passes three arguments where the others pass four: the corner does not move to
    // 1,2 and the previous rectangle is drawn again.
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(gctest::RunLua(L, c.calls, error)) << error;
        EXPECT_EQ(DrawnDragRect(), c.drawn) << c.calls;
    }
    SetWarfogState(nullptr);
}

TEST_F(ScriptPick, KeysAndWindowMetricsAsTheScriptsAskForThem)
{
    // 0x41 is the 65 the rows ask for; 66 stays up, so the table also covers a key that is not
    // held.
    win32layer::SetKeyDown(VK_CONTROL, true);
    win32layer::SetKeyDown(0x41, true);
    struct Case {
        const char* call;
        const char* result;
    } cases[] = {
        {"IsModifierDown(16)", "n=1:1"},  {"IsModifierDown(1)", "n=1:0"}, {"IsModifierDown(2)", "n=1:0"},
        {"IsModifierDown(16, 'extra')", "n=1:1"}, {"GetMouseClickButton(65)", "n=1:1"},
        {"GetMouseClickButton(66)", "n=1:0"}, {"GetMouseClickButton(65, 1)", "n=0"},
        {"GetSystemMetrics()", "n=2:640:480"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
    // The key states belong to the win32 layer, not to the Lua state, so they are released by hand
    // for the tests that follow.
    win32layer::SetKeyDown(VK_CONTROL, false);
    win32layer::SetKeyDown(0x41, false);
}

TEST_F(ScriptPick, TheSceneIsExportedInsideTheWorkFolderOnly)
{
    gctest::LogCapture log;
    const std::string outside = gctest::WriteBesideFolder(m_strWork, "export.xml", "");
    // Both targets are removed first, so a file found there afterwards can only have come from an
    // export.
    std::filesystem::remove(m_strWork + outside);
    std::filesystem::remove(m_strWork + "../x.xml");
    // A refused export answers n=0 just as a successful one does, so the result proves nothing by
    // itself; the file checks and the log line below do.
    for (const std::string& path : {outside, m_strWork + outside, std::string("data/../../x.xml"), std::string("")}) {
        EXPECT_EQ(Eval("ExportNodeXML('" + path + "')"), "n=0");
    }
    EXPECT_FALSE(std::filesystem::exists(m_strWork + outside));
    EXPECT_FALSE(std::filesystem::exists(m_strWork + "../x.xml"));
    EXPECT_NE(log.Text().find("ExportNodeXML: " + outside + " leaves the work folder"), std::string::npos) << log.Text();

    // Any name that stays inside the work folder is written there, however it is written.
    AddUnit(3, {0, 100, 0});
    // The folder must exist for the path that goes two levels down through data/game and two up
    // again, ending at x.xml in the work folder.
    std::filesystem::create_directories(m_strWork + "data/game");
    const struct {
        std::string path;
        const char* file;
    } inside[] = {{"scene.xml", "scene.xml"}, {m_strWork + "absolute.xml", "absolute.xml"}, {"data/game/../../x.xml", "x.xml"}};
    for (const auto& c : inside) {
        EXPECT_EQ(Eval("ExportNodeXML('" + c.path + "')"), "n=0");
        // A file that was not written reads as an empty string, so both searches below fail for
        // it.
        std::ifstream file(m_strWork + c.file);
        const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(xml.find("<Node class=\"1\""), std::string::npos) << c.path << ": " << xml;
        EXPECT_NE(xml.find("pos=\"0 100 0\""), std::string::npos) << "the unit under the root";
    }
}

TEST_F(ScriptPick, TheInputMethodIsDetachedAndGivenBack)
{
    const HIMC own = ImmGetContext(m_hWnd);
    ASSERT_NE(own, nullptr);
    Eval("SetInputMethod(0)");
    EXPECT_EQ(ImmGetContext(m_hWnd), nullptr);
    Eval("SetInputMethod(0)");  // nothing attached: the saved context stays
    // Had the second detach saved the empty context over the first, there would be nothing to give
    // back here.
    Eval("SetInputMethod(1)");
    EXPECT_EQ(ImmGetContext(m_hWnd), own);

    // The list starts filled, so finding it empty shows that the call cleared it even though its
    // first argument is no table.
    CGameObj::Instance()->m_listSelectedUnits = {4, 5};
    EXPECT_EQ(Eval("GetMouseRectPlayerID('x', 3)"), "n=0");
    EXPECT_TRUE(CGameObj::Instance()->m_listSelectedUnits.empty()) << "emptied before any test";
    // The 0 is skipped without ending the walk, as the id after it is kept; the 9 after the string
    // is not taken. 4294967295 comes through unsigned.
    Eval("GetMouseRectPlayerID({7, 0, 4294967295, 'x', 9}, 5)");
    EXPECT_EQ(CGameObj::Instance()->m_listSelectedUnits, (std::list<uint64_t>{7, 4294967295u}));
}

}  // namespace
}  // namespace pickingtest
