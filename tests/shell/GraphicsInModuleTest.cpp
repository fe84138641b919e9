// The scripts' graphics and sound globals inside the running module: what the lighting and render
// switches are asked, the device reset they leave to the end of the frame, the host's full-screen
// key, the quality settings and display modes, and the sounds by their sound type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/GameWnd.h"
#include "ModuleHost.h"
#include "zeph.h"
#include "luaex.h"
#include "zeph_switch_record.h"

namespace {

// Runs script text in the module's own Lua state and compares the engine switches it causes, as
// recorded by the layer, with the expected text.
class GraphicsInModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.WriteGame();
        ASSERT_NE(host.Init(true), nullptr);
        ASSERT_TRUE(host.Tick(1));
        // Drops the switches asked for during start-up, which would otherwise lead the first
        // comparison.
        zeph::ClearSwitchCalls();
    }

    // On failure the Lua message becomes a test failure and is popped. On success the chunk's
    // return values stay on the stack, and the caller has to pop them, as Eval does.
    bool Run(const std::string& code)
    {
        if (luaL_dostring(host.Lua(), code.c_str()) == 0) return true;
        ADD_FAILURE() << lua_tostring(host.Lua(), -1);
        lua_pop(host.Lua(), 1);
        return false;
    }
    // Goes through tostring, so nil and booleans can be compared as text too. The string is copied
    // before the pop, because Lua may free it afterwards.
    std::string Eval(const std::string& expression)
    {
        if (!Run("return tostring(" + expression + ")")) return "error";
        std::string text = lua_tostring(host.Lua(), -1);
        lua_pop(host.Lua(), 1);
        return text;
    }
    // Joins the recorded calls with single spaces and empties the record, so each use shows just
    // the calls since the last one. No calls give an empty string.
    static std::string Calls()
    {
        std::string text;
        for (const std::string& call : zeph::SwitchCalls()) text += (text.empty() ? "" : " ") + call;
        zeph::ClearSwitchCalls();
        return text;
    }

    ModuleHost host;
};

}  // namespace

TEST_F(GraphicsInModule, LightingAndPostEffectSwitches)
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    ASSERT_TRUE(Run("SetSceneColor(0.5, 0.8, 0)"));
    // The second script value, 0.8, becomes the directional colour and the third the glow
    // strength. The 0.5s inside SetGlow are not the first value: SetSceneColor('x') below gives
    // the same ones.
    EXPECT_EQ(Calls(), "SetDirectionalLight(0.8, 0.8, 0.8, 1, 1, 1, -2) SetGlowEnabled(0) SetGlow(0, 0.5, 0.5, 0.5, 1)");
    const zeph::ColourValue ambient = scene->GetAmbientColour();
    EXPECT_EQ(ambient.r, 0.5f);
    EXPECT_EQ(ambient.g, 0.5f);
    EXPECT_EQ(ambient.b, 0.5f);
    EXPECT_EQ(ambient.a, 1.0f);

    struct Case {
        const char* script;
        const char* calls;
    };
    // An empty text means the call was refused for its argument count without raising a Lua error.
    // Otherwise a missing or nil switch reads as false and text for a number as 0. SetDirLight
    // takes alpha first and hands it on last, and it tolerates an extra argument.
    const Case cases[] = {
        {"SetGlow(2)", "SetGlow(2, 0.5, 0.5, 0.5, 1)"},
        {"SetScreenGlow(2)", "SetGlowEnabled(1) SetGlow(2, 0.5, 0.5, 0.5, 1)"},
        {"SetScreenGlow(2, 3)", ""},
        {"SetSceneColor('x')", "SetDirectionalLight(0, 0, 0, 1, 1, 1, -2) SetGlowEnabled(0) SetGlow(0, 0.5, 0.5, 0.5, 1)"},
        {"SetPostEffEnabled(true)", "SetShadowEnabled(1) SetFogEnabled(1) SetGlowEnabled(1) SetWhiteoutAndGammaEnabled(1)"},
        {"SetPostEffEnabled()", "SetShadowEnabled(0) SetFogEnabled(0) SetGlowEnabled(0) SetWhiteoutAndGammaEnabled(0)"},
        {"SetWhiteoutAndGamma(0.25, 2)", "SetWhiteoutAndGamma(0.25, 2, 0.27, 0.67, 0.06, 1, 1, 1)"},
        {"SetWhiteoutAndGamma(0.25)", ""},
        {"SetShadowEnabled(0)", "SetShadowEnabled(1)"},  // the truth of a number
        {"SetShadowEnabled(false, 1)", ""},
        {"SetDirLight(1, 0.1, 0.2, 0.3, 0, 0, -1, 'extra')", "SetDirectionalLight(0.1, 0.2, 0.3, 1, 0, 0, -1)"},
        {"SetDirLight(1, 0.1, 0.2, 0.3, 0, 0)", ""},
        {"SetCloudSwitch(true)", "ReloadShaderWithTerrainCloud(1)"},
        {"SetMLAAEnabled(nil); SetGrassEnabled(1)", "SetMLAAEnabled(0) SetGrassEnabled(1)"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(Calls(), c.calls) << c.script;
    }
    // The SetSceneColor('x') row runs after the rows with glow 2, and its missing third value
    // reads as 0.
    EXPECT_EQ(g_fGlowStrength, 0.0f) << "the last SetSceneColor keeps 0";
    ASSERT_TRUE(Run("SetWhiteoutAndGammaEnabled(true)"));
    EXPECT_EQ(Eval("GetWhiteoutAndGammaEnabled()"), "true");
    ASSERT_TRUE(Run("SetSkyLight(0.4, 0.1, 0.2, 0.3)"));
    // Alpha comes first in the script's arguments: 0.4 is alpha and 0.3, the last, is blue.
    EXPECT_EQ(scene->GetAmbientColour().a, 0.4f);
    EXPECT_EQ(scene->GetAmbientColour().b, 0.3f);
}

// Both setters only leave a request, and the end of the frame serves them together, so two calls
// raise the reset count by one.
TEST_F(GraphicsInModule, ResetRequestsOfOneFrameGiveOneResetAtItsEnd)
{
    const int before = zeph::GetSystem()->GetResetCount();
    ASSERT_TRUE(Run("SetVerticalSynchro(true); SetFSAA(4)"));
    EXPECT_EQ(zeph::GetSystem()->GetResetCount(), before) << "not before the frame's end";
    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(zeph::GetSystem()->GetResetCount(), before + 1);
    EXPECT_TRUE(zeph::GetSystem()->GetSettings().verticalSync);
    EXPECT_EQ(g_nFSAALevel, 4);
    // A further frame without new requests must not reset again, so the request is cleared once
    // served.
    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(zeph::GetSystem()->GetResetCount(), before + 1);
    // One argument too many and a text for a number are both refused here, whereas SetSceneColor
    // above reads such a text as 0.
    ASSERT_TRUE(Run("SetVerticalSynchro(false, 1); SetFSAA('x')"));
    ASSERT_TRUE(host.Tick(1));
    EXPECT_EQ(zeph::GetSystem()->GetResetCount(), before + 1) << "refused calls ask for nothing";
}

// Whether the game is full screen is judged by the game window's size against the host's, so the
// key is posted only when the wish differs from that. A missing argument asks for windowed.
TEST_F(GraphicsInModule, FullScreenKeyIsPostedOnlyForAChange)
{
    struct Case {
        bool fillHost;
        const char* script;
        int keys;
    };
    const Case cases[] = {
        {false, "SetFullScreen(false)", 0},
        {false, "SetFullScreen(true)", 1},
        {true, "SetFullScreen(true)", 0},
        {true, "SetFullScreen()", 1},
    };
    for (const Case& c : cases) {
        MoveWindow(host.GameWindow(), 0, 0, c.fillHost ? 800 : 640, c.fillHost ? 600 : 480, FALSE);
        ASSERT_TRUE(Run(c.script));
        MSG msg{};
        int keys = 0;
        // Takes just the key messages off the host's queue without dispatching them, so the next
        // row starts with none left over.
        while (PeekMessageA(&msg, host.HostWindow(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_F11));
            EXPECT_EQ(msg.lParam, static_cast<LPARAM>(0x00570001));
            ++keys;
        }
        EXPECT_EQ(keys, c.keys) << c.script << (c.fillHost ? " filling the host" : "");
    }
}

TEST_F(GraphicsInModule, QualitySettingsAndDisplayModes)
{
    struct Case {
        const char* script;
        const char* calls;
    };
    // Numbers are narrowed on the way: 257 arrives as 1, which is its low byte, and 4.7 as 4.
    // FreeTick without an argument means true, unlike SetPostEffEnabled. SetEffectLod calls no
    // switch and writes the two static fields checked below.
    const Case cases[] = {
        {"SetSkinLodIndex(257)", "SetSkinLodIndex(1)"},
        {"SetSkinLodIndex(2, 3)", ""},
        {"SetEntityLevel('x')", "SetEntityPerfLevel(0)"},
        {"FreeTick()", "freeTick(1)"},
        {"FreeTick(false)", "freeTick(0)"},
        {"SetTextureTrilinearFilterSwitch(true)", "SetTextureFilter(1, 16)"},
        {"SetTTF(false, 4.7)", "SetTextureFilter(0, 4)"},
        {"SetEffectLod(3)", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(Calls(), c.calls) << c.script;
    }
    // Still 1 from the first row, as the call with two arguments was refused and changed nothing.
    EXPECT_EQ(Eval("GetSkinLodIndex()"), "1");
    EXPECT_TRUE(zeph::CEffect::m_bUseGlobalEffectLOD);
    EXPECT_EQ(zeph::CEffect::GLOBAL_EFFECT_LOD, 3);
    // These are static members and outlive the host, so they are put back for the tests that
    // follow in this process.
    zeph::CEffect::m_bUseGlobalEffectLOD = false;
    zeph::CEffect::GLOBAL_EFFECT_LOD = 0;
    EXPECT_EQ(Eval("GetGraphicDetail()"), "1");

    win32layer::SetDisplayModes({{1024, 768, 32, 60}, {1024, 768, 16, 60}, {1920, 1080, 32, 75}});
    // The result goes into a global because Eval runs a separate chunk, which could not see a
    // local.
    ASSERT_TRUE(Run("local t = GetSystemDisplaySettings(); local parts = {}\n"
                    "for i, m in ipairs(t) do parts[i] = m[1] .. 'x' .. m[2] end\n"
                    "modes = table.concat(parts, ' ')"));
    // Modes that differ only in colour depth are not merged: 1024 by 768 appears twice, in the
    // system's order.
    EXPECT_EQ(Eval("modes"), "1024x768 1024x768 1920x1080");
    win32layer::SetDisplayModes({});
    // With no modes the script still gets a table, since taking the length of nil would raise an
    // error.
    EXPECT_EQ(Eval("#GetSystemDisplaySettings()"), "0");
    win32layer::SetDisplayModes({{1920, 1080, 32, 60}, {1600, 900, 32, 60}, {1280, 720, 32, 60},
                                 {1024, 768, 32, 60}, {800, 600, 32, 60}});  // the layer's own list
}

TEST(SoundsInModule, SoundsCarryTheirTypeAndTheVolumeGoesByType)
{
    ModuleHost host;
    host.WriteGame();
    ASSERT_TRUE(host.WritePack("data/engine.q7p", {{"sound/hit.wav", "RIFF"}}));
    ASSERT_NE(host.Init(true), nullptr);
    ASSERT_TRUE(host.Tick(1));
    lua_State* L = host.Lua();
    // select('#') counts returned values, so 0 means the call returned nothing at all, while a
    // returned nil would count as 1. The sounds go into globals, which keep them alive for the
    // checks below.
    ASSERT_EQ(luaL_dostring(L, "n1 = select('#', CreateBackgroundSound('', true))\n"
                               "n2 = select('#', CreateObjectSound(nil, true, 100, 3))\n"
                               "n3 = select('#', CreateBackgroundSound('sound/missing.wav', true, false, 3))\n"
                               "music = CreateBackgroundSound('sound/hit.wav', true, false, 3)\n"
                               "step = CreateObjectSound('sound/hit.wav', false, 800, 3)\n"
                               "other = CreateBackgroundSound('sound/hit.wav', 1)\n"
                               "SoundMgrSetAllVolumn(3, 0.5)\n"
                               "SoundMgrSetAllVolumn(0, 0.25, 1)  -- exactly two\n"),
              0)
        << lua_tostring(L, -1);
    for (const char* count : {"n1", "n2", "n3"}) EXPECT_EQ(host.LuaNumber(count), 0) << count;

    // A sound of the scene made elsewhere, without a type.
    ref_ptr<zeph::CSound> elsewhere = zeph::CreateSound("sound/hit.wav", false, false);
    // Set after the untyped sound exists, so its unchanged volume shows that having no type is not
    // the same as type 0.
    ASSERT_EQ(luaL_dostring(L, "SoundMgrSetAllVolumn(0, 0.1)"), 0);

    // Gives a borrowed pointer that stays good after the pop because the Lua global still holds
    // the sound. A global that is no sound gives null.
    auto soundOf = [L](const char* global) {
        lua_getglobal(L, global);
        auto* sound = dynamic_cast<zeph::CSound*>(luaex_toreferencesusertype(L, -1, nullptr));
        lua_pop(L, 1);
        return sound;
    };
    zeph::CSound* music = soundOf("music");
    zeph::CSound* step = soundOf("step");
    zeph::CSound* other = soundOf("other");
    ASSERT_TRUE(music && step && other);
    // Set through type 3. The later calls for type 0 leave it alone.
    EXPECT_EQ(music->GetVolume(), 0.5f);
    EXPECT_TRUE(music->GetLoop());
    EXPECT_FALSE(music->Is3D());
    EXPECT_FALSE(music->IsStream()) << "the third value given";
    EXPECT_TRUE(other->IsStream()) << "two values: streamed";
    EXPECT_EQ(other->GetVolume(), 0.1f) << "no type given: type 0";
    EXPECT_EQ(step->GetVolume(), 0.5f);
    EXPECT_TRUE(step->Is3D());
    // The 800 given to CreateObjectSound is the far distance, and the near one starts at 0.
    EXPECT_EQ(step->Get3DMinDistance(), 0.0f);
    EXPECT_EQ(step->Get3DMaxDistance(), 800.0f);
    EXPECT_EQ(elsewhere->GetVolume(), 1.0f) << "without a \"SoundType\" a sound is skipped";

    const std::string log = host.ReadFile("log/kvl.log");
    // The search is exact, and the second message has two spaces before the word file.
    EXPECT_NE(log.find("CreateBackgroundSound_L file == NULL"), std::string::npos) << log;
    EXPECT_NE(log.find("CreateObjectSound_L  file == NULL"), std::string::npos) << log;
}
