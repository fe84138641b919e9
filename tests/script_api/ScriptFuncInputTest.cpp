// The camera limits, the followed node and the GUI layouts as the scripts set them.
#include <string>

#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/world/GameObj.h"
#include "ScriptApiFixture.h"
#include "types/EngineString.h"
#include "tessaryn_gui.h"
#include "zeph.h"

namespace {

class ScriptFuncInput : public ScriptApiFixture {
protected:
    // The margins, current terrain, camera, script manager and file runner outlive a single test,
    // so each is put back here. The base TearDown comes last because Run still needs the fixture's
    // Lua state.
    void TearDown() override
    {
        // These four margins are the ones the first case of the bounds test relies on. Without
        // this line a test running later would start from whatever the last setter call stored.
        Run("LimitCameraMoveSetParam(32, 38, -17, -4)");
        SetCurrentTerrain(nullptr);
        DestroyCameraCtrl();
        Tessaryn::System::getSingleton().setScriptManager(nullptr);
        Tessaryn::System::getSingleton().setScriptFileRunner(nullptr);
        ScriptApiFixture::TearDown();
    }
    // A terrain 200 wide along x and 100 deep along y.
    static void UseTerrain200By100()
    {
        // Two cells by one, each 100 across, starting at (-100, -50): x runs from -100 to 100 and
        // y from -50 to 50. The expected bounds below are worked out from these edges.
        ref_ptr<zeph::CHeightMap> map(new zeph::CHeightMap(2, 1, 100.0f, -100.0f, -50.0f));
        ref_ptr<zeph::CTerrain> terrain(new zeph::CTerrain(map.get()));
        SetCurrentTerrain(terrain.get());
    }
    // Pushes the object as a value of the class into the global.
    void SetGlobalObject(const char* global, CReferenced* object, void* pointer, const char* className)
    {
        // The counted base and the typed pointer go in separately, since a base part need not
        // share the address of the whole object. lua_setglobal then pops the value, leaving the
        // stack as it was.
        luaex_pushreferencesusertype_impl(L, pointer, object, className);
        lua_setglobal(L, global);
    }
};

TEST_F(ScriptFuncInput, CameraBoundsFollowTheTerrainAndTheMargins)
{
    // With no current terrain the call still succeeds for the script and only logs, so Run returns
    // true.
    EXPECT_TRUE(Run("LimitCameraMove()"));
    EXPECT_NE(LogText().find("LimitCameraMove_L g_pTerrain == NULL"), std::string::npos);

    UseTerrain200By100();
    CCameraCtrl* camera = GetCameraCtrl();
    // The cases share one set of margins, so their order matters. The first two margins are added
    // to the terrain's low edges and the last two to its high edges: -100 + 32 = -68 and 50 - 4 =
    // 46. Five arguments change nothing, and fractions are cut toward zero: 50 - 10.7 gives 40,
    // where rounding down would give 39.
    struct Case {
        const char* setup;
        zeph::Vector3 minimum, maximum;
    } cases[] = {
        {"", {-68, -12, -1000000}, {83, 46, 1000000}},
        // Stored one by one: the string stops the call after the first two.
        {"LimitCameraMoveSetParam(1, 2, 'x', 4)", {-99, -48, -1000000}, {83, 46, 1000000}},
        {"LimitCameraMoveSetParam(0, 0, 0, 0, 0)", {-99, -48, -1000000}, {83, 46, 1000000}},
        {"LimitCameraMoveSetParam(0, 0, 10.7, -10.7)", {-100, -50, -1000000}, {110, 40, 1000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        // The margins are judged through LimitCameraMove, run in the same chunk. The case with 'x'
        // must pass here too: a wrong argument ends the setter early without raising a Lua error.
        ASSERT_TRUE(Run(std::string(c.setup) + "\nLimitCameraMove()")) << m_strError;
        EXPECT_EQ(camera->GetBoundsMin(), c.minimum);
        EXPECT_EQ(camera->GetBoundsMax(), c.maximum);
    }
}

TEST_F(ScriptFuncInput, OnlySceneNodesAreFollowed)
{
    ref_ptr<zeph::CNode> node = zeph::CreateNode();
    ref_ptr<zeph::CEffect> effect(new zeph::CEffect("data/effect/x.eff"));
    SetGlobalObject("node", node.get(), node.get(), "CNode");
    SetGlobalObject("effect", effect.get(), effect.get(), "CEffect");
    // A bound class that is no scene node, pushed without a reference count, so the setter has to
    // tell it apart from a node by more than its being userdata.
    luaex_pushusertype(L, CGameObj::Instance(), "CGameObj");
    lua_setglobal(L, "world");
    luaex_newuserdata(L, 16);  // a room GUID travels as a plain block
    lua_setglobal(L, "guid");

    CCameraCtrl* camera = GetCameraCtrl();
    // Each row starts from the node the previous row left. A value of the wrong kind keeps the
    // followed node, while nil or no argument clears it. The effect is set again before the last
    // row so that the null there comes from the empty call and not from the nil before it.
    struct Case {
        const char* call;
        zeph::CNode* followed;
    } cases[] = {
        {"SetCameraFollowNode(node)", node.get()},
        {"SetCameraFollowNode(guid)", node.get()},
        {"SetCameraFollowNode(world)", node.get()},
        {"SetCameraFollowNode(7)", node.get()},
        {"SetCameraFollowNode(effect)", effect.get()},
        {"SetCameraFollowNode(nil)", nullptr},
        {"SetCameraFollowNode(effect)", effect.get()},
        {"SetCameraFollowNode()", nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run(c.call)) << m_strError;
        EXPECT_EQ(camera->GetFollowNode(), c.followed) << c.call;
    }
}

TEST_F(ScriptFuncInput, CameraNodesAndFrustum)
{
    zeph::CCamera* camera = zeph::GetCamera(0);
    // Camera 0 is shared by the whole process, so it is reset before use and again at the end.
    camera->Reset();
    camera->SetPosition(zeph::Vector3(0, 0, 10));
    // The camera looks along +y from the origin, so the point at y 100 lies ahead of it and the
    // one at y -100 behind.
    camera->LookAt(zeph::Vector3(0, 50, 10));
    EXPECT_EQ(Eval("GetCamera() ~= nil, GetCameraEyeNode() ~= nil, GetCameraAtNode() ~= nil"), "n=3:true:true:true");
    EXPECT_EQ(camera->GetAtNode()->GetPos(), zeph::Vector3(0, 50, 10));
    EXPECT_EQ(Eval("CheckPosIsInFrustum(0, 100, 10)"), "n=1:true");
    EXPECT_EQ(Eval("CheckPosIsInFrustum(0, -100, 10)"), "n=1:false");
    // A script value of the camera, once collected, leaves the camera alive.
    ASSERT_TRUE(Run("local c = GetCamera(); c = nil; collectgarbage(); collectgarbage()"));
    EXPECT_EQ(Eval("GetCamera() ~= nil"), "n=1:true");
    camera->Reset();
}

// The order of script runs and layout loads, as one record.
std::string s_strOrder;
bool RecordRun(ScriptManager*, const std::string& file, const std::string&)
{
    // The number of layouts loaded so far is written beside each script, so a layout loaded before
    // a script would show as a count above 0.
    s_strOrder += "run:" + file + " layouts:" +
                  std::to_string(Tessaryn::WindowManager::getSingleton().getLayoutLoads().size()) + " ";
    return true;
}

TEST_F(ScriptFuncInput, LoadUIRunsScriptsFirstThenLoadsLayoutsInsideTheWorkFolderOnly)
{
    Tessaryn::System& gui = Tessaryn::System::getSingleton();
    Tessaryn::WindowManager& windows = Tessaryn::WindowManager::getSingleton();
    // RecordRun ignores its manager, so any address other than null will do; TearDown takes both
    // the pointer and the runner out again.
    int manager = 0;
    gui.setScriptManager(reinterpret_cast<ScriptManager*>(&manager));
    gui.setScriptFileRunner(RecordRun);
    struct WorkFolder {
        // The folder is set and cleared by an object's lifetime, so a failed ASSERT that leaves
        // the test early still clears it.
        WorkFolder() { SetWorkFolder(String("/game/work/")); }
        ~WorkFolder() { SetWorkFolder(String()); }
    } work;

    // Extensions match in any case, and entries that are not strings or have another extension are
    // passed over. Without the context argument, or with a string in place of the table, nothing
    // runs or loads. In the first row the layout is listed first, yet the script runs with 0
    // layouts loaded.
    struct Case {
        const char* call;
        const char* runs;
        const char* layouts;  // file and whether its reference holds the context
    } cases[] = {
        {"LoadUI({'data/ui/b.xml', 'data/ui/a.LUA', 5}, ctx)", "run:data/ui/a.LUA layouts:0 ", "data/ui/b.xml:ctx "},
        {"LoadUI({'data/ui/a.lua'})", "", ""},
        {"LoadUI('data/ui/a.lua', ctx)", "", ""},
        {"LoadUI({'../data/x.lua', '/etc/data/x.xml', 'data/../../x.xml', '/game/other/x.lua'}, ctx)", "", ""},
        // Names are handed on as the path check reads them.
        {"LoadUI({'DATA\\\\ui\\\\c.Xml', 'data/ui/readme.txt'}, ctx)", "", "DATA/ui/c.Xml:ctx "},
        {"LoadUI({'scripts/x.lua', '/game/work/ui/../ui/d.xml'}, ctx)", "run:scripts/x.lua layouts:0 ", "ui/d.xml:ctx "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        s_strOrder.clear();
        windows.clearLayoutLoads();
        // A new table for each case, so a reference left from an earlier case would compare as
        // ":other" below.
        ASSERT_TRUE(Run(std::string("ctx = {}\n") + c.call)) << m_strError;
        EXPECT_EQ(s_strOrder, c.runs);
        std::string layouts;
        for (const auto& load : windows.getLayoutLoads()) {
            // The load keeps its context as a registry reference. Raw equality compares table
            // identity, so a copy of ctx would not pass.
            lua_rawgeti(L, LUA_REGISTRYINDEX, load.userRef);
            lua_getglobal(L, "ctx");
            layouts += load.file + (lua_rawequal(L, -1, -2) ? ":ctx " : ":other ");
            lua_pop(L, 2);
        }
        EXPECT_EQ(layouts, c.layouts);
    }
    // The log gathers over all cases, so the refused names can be looked up once after the loop.
    for (const char* name : {"../data/x.lua", "/etc/data/x.xml", "data/../../x.xml", "/game/other/x.lua"})
        EXPECT_NE(LogText().find(std::string("LoadUI: ") + name + " leaves the work folder"), std::string::npos) << name;
}

}  // namespace
