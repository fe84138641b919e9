// The world's settings: the defaults that stay when files are missing, the values read, the
// model tables and the hand-overs to the neighbours.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Ludrack/view/CameraCtrl.h"
#include "core/LooseFiles.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "Ludrack/world/ScriptFuncHolder.h"
#include "WorldFixture.h"
#include "core/SystemEventMgr.h"
#include "luaex.h"
#include "support/CommaLocale.h"

using worldtest::WorldTest;

namespace {

// A role type whose run divisor is 300 until the role table is loaded.
constexpr int kRoleType = 7;

class SettingsTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        StartEngine(true);
        CGameObj::Instance();  // made up front, as in the running module
        g_bLooseFiles = true;
        // The value 42 differs from the divisor held before loading, so reading it back shows
        // whether the role table was loaded.
        WriteIni("RoleInfo.ini", "[7]\nMoveFrameLength=42\n");
    }
    static bool RoleTableLoaded() { return GetRoleInfoMgr()->GetMoveFrameLength(kRoleType) == 42; }
    void WriteIni(const std::string& name, const std::string& text)
    {
        worldtest::WriteFile(Work("data/game/ini/" + name), text);
    }
};

// These are the values of a world that has read no settings. Several differ from the defaults used
// when a file is present but lacks the key, such as a camera offset of 0 here against 20 there.
void ExpectInitialSettings(const CGameObj& w)
{
    EXPECT_EQ(w.m_nGraphicDetail, 1);
    EXPECT_EQ(w.m_nCameraHeightSwitch, 1);
    EXPECT_EQ(w.m_nCameraHeightOffset, 0);
    EXPECT_EQ(w.m_nCameraHeightMode, 0);
    EXPECT_EQ(w.m_fCameraHeightStep, 0.0f);
    EXPECT_EQ(w.m_nClientDelay, 0);
    EXPECT_TRUE(w.m_strMinWindow.IsEmpty());
    EXPECT_TRUE(w.m_bTrueFullScreen);
    EXPECT_FALSE(w.m_pPhysOper);
    EXPECT_TRUE(w.m_mapModel7zPack.empty());
}

}  // namespace

TEST_F(SettingsTest, MissingSettingsFilesKeepTheInitialValuesAndLog)
{
    struct Case {
        const char* name;
        bool writeSetup;
        const char* missing;
    };
    // GameSetUp.ini is read first, so it must exist in the second case for the missing system.ini
    // to be reached.
    for (const Case& c : {Case{"no GameSetUp.ini", false, "ini/GameSetUp.ini"},
                          Case{"no system.ini", true, "ini/system.ini"}}) {
        SCOPED_TRACE(c.name);
        // SetUp has already run once before the test body, so it is undone first. Each case needs
        // an untouched world and log.
        TearDown();
        SetUp();
        if (c.writeSetup) WriteIni("GameSetUp.ini", "[GameDefinition]\nGraphicDetail=3\n");
        CGameObj* world = CGameObj::Instance();
        world->LoadSettings();
        if (c.writeSetup) {
            EXPECT_EQ(world->m_nGraphicDetail, 3);
            // The detail was read before the load stopped. It is set back to its initial 1 so that
            // the common check below fits both cases.
            world->m_nGraphicDetail = 1;
        }
        ExpectInitialSettings(*world);
        // The value 100 is the camera's own start value; a completed load without camera keys
        // would have made it 1500.
        EXPECT_EQ(GetCameraCtrl()->m_fMin, 100.0f) << "the camera range is not handed over";
        EXPECT_FALSE(RoleTableLoaded());
        EXPECT_NE(LogText().find(std::string("LoadSettings: ") + c.missing + " missing"), std::string::npos);
    }
}

// Both files are present but nearly empty, so most of the values checked are the defaults for
// missing keys.
TEST_F(SettingsTest, SystemIniDefaultsAndValues)
{
    WriteIni("GameSetUp.ini", "[GameDefinition]\n");
    WriteIni("system.ini", "[Hero]\nTrueFullscreen=2\nMinWindow=Mini\n");
    CGameObj* world = CGameObj::Instance();
    world->LoadSettings();
    EXPECT_EQ(world->m_nGraphicDetail, 0) << "a present file without the key gives the default text 0";
    // There is no Camera section, so these come from the defaults of the read: offset 20 where the
    // world began with 0, mode 1 where it began with 0.
    EXPECT_EQ(world->m_nCameraHeightSwitch, 1);
    EXPECT_EQ(world->m_nCameraHeightOffset, 20);
    EXPECT_EQ(world->m_nCameraHeightMode, 1);
    EXPECT_FLOAT_EQ(world->m_fCameraHeightStep, 0.01f);
    EXPECT_EQ(GetCameraCtrl()->m_fMin, 1500.0f);
    EXPECT_EQ(GetCameraCtrl()->m_fMax, 1800.0f);
    EXPECT_EQ(world->m_nClientDelay, 50);
    EXPECT_STREQ(world->m_strMinWindow.c_str(), "Mini");
    EXPECT_FALSE(world->m_bTrueFullScreen) << "only 1 is true";
    EXPECT_TRUE(RoleTableLoaded());
    ASSERT_TRUE(world->m_pPhysOper);
    EXPECT_EQ(world->m_pPhysOper.get(), GetPhysOperGlobal().get());
    EXPECT_EQ(world->m_pPhysOper->refCount(), 2) << "the module's reference and the world's";
    const std::string log = LogText();
    // A missing model table is only logged. Unlike the two settings files, it does not stop the
    // load, as the role table and the physics operator above show.
    EXPECT_NE(log.find("load model7z.ini error"), std::string::npos);

    world->LoadSettings();
    EXPECT_EQ(GetPhysOperGlobal()->refCount(), 2) << "taking it again keeps one reference";
    // Destroying the world gives up its reference, and the operator lives on with the module's
    // one.
    CGameObj::Destroy();
    EXPECT_EQ(GetPhysOperGlobal()->refCount(), 1);
}

TEST_F(SettingsTest, ModelTables)
{
    WriteIni("GameSetUp.ini", "[GameDefinition]\nGraphicDetail=2\n");
    WriteIni("system.ini", "[Camera]\nSwitch=0\nOffset=7\nMode=2\nSpeed=2.5\nMin=10\nMax=20\n");
    // Six lines give three entries, with keys 12, 0 and -3. The text is cut at the equals signs
    // and needs a key and a value: the second line has no sign, and the last has nothing after it.
    WriteIni("model7z.ini",
             "12=pack_a=extra\r\n"
             "no equals here\n"
             "0x10=hexpack\n"
             "  -3=negative\n"
             "12=pack_b\n"
             "7=\n");
    CGameObj* world = CGameObj::Instance();
    world->LoadSettings();
    EXPECT_EQ(world->m_nCameraHeightSwitch, 0);
    EXPECT_EQ(world->m_nCameraHeightOffset, 7);
    EXPECT_EQ(world->m_nCameraHeightMode, 2);
    EXPECT_FLOAT_EQ(world->m_fCameraHeightStep, 2.5f);
    EXPECT_EQ(GetCameraCtrl()->m_fMin, 10.0f);
    EXPECT_EQ(GetCameraCtrl()->m_fMax, 20.0f);

    EXPECT_STREQ(world->GetModel7zPack(12).c_str(), "pack_b") << "a later line replaces the entry";
    // Reading the number stops at the x of 0x10, which leaves 0.
    EXPECT_STREQ(world->GetModel7zPack(0).c_str(), "hexpack") << "a hexadecimal key reads as 0";
    // Spaces before the key do no harm, and a negative number is kept.
    EXPECT_STREQ(world->GetModel7zPack(-3).c_str(), "negative");
    EXPECT_STREQ(world->GetModel7zPack(7).c_str(), "") << "a line with one part is skipped";
    EXPECT_EQ(world->m_mapModel7zPack.size(), 3u);
    // An unknown key gives an empty text, the same as a key whose line was skipped.
    EXPECT_STREQ(world->GetModel7zPack(99).c_str(), "");
    EXPECT_STREQ(world->GetModelSound(12).c_str(), "");
    EXPECT_NE(LogText().find("load model2sound.ini error"), std::string::npos);
}

TEST_F(SettingsTest, ClientVersionFromTheCurrentFolder)
{
    // The current folder belongs to the whole process, so it is put back at the end. The checks
    // are EXPECTs, which let a failing test reach that last line.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_strWork);
    CGameObj::Destroy();
    EXPECT_EQ(CGameObj::Instance()->m_uClientVersion, 0) << "no version.dat";
    worldtest::WriteFile(Work("version.dat"), "107\n");
    // The version is read when the world is made, so the world has to be destroyed before a new
    // file can show.
    CGameObj::Destroy();
    EXPECT_EQ(CGameObj::Instance()->m_uClientVersion, 107);
    std::filesystem::current_path(before);
}

TEST_F(SettingsTest, ScriptGlobalsAreRegisteredAgainOnTheChannelsState)
{
    WriteIni("GameSetUp.ini", "[GameDefinition]\nGraphicDetail=2\n");
    WriteIni("system.ini", "[Hero]\n");
    lua_State* L = luaex_newstate();
    // The state has to be set before the settings are loaded, because that call registers the
    // globals on it.
    SystemEventMgr::Instance()->SetLuaState(L);
    CGameObj::Instance()->LoadSettings();
    lua_getglobal(L, "RegisterSystemEvent");
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_pop(L, 1);
    ASSERT_TRUE(HasScriptFuncHolder());
    EXPECT_EQ(GetScriptFuncHolder()->m_pLuaState, L);
    // The holder keeps a pointer to the state, and so does the event manager. Both let go of it
    // before it is closed.
    DestroyScriptFuncHolder();
    SystemEventMgr::Instance()->SetLuaState(nullptr);
    luaex_close(L);
}

TEST_F(SettingsTest, NumbersReadTheSameUnderACommaDecimalLocale)
{
    // The locale holds as long as this object lives, so the loads and checks below run under it.
    gctest::CommaDecimalLocale locale(m_strWork);
    if (!locale.Active()) GTEST_SKIP() << "no comma-decimal locale can be made here";

    WriteIni("GameSetUp.ini", "[GameDefinition]\n");
    // A reader that follows the locale would stop at the point and turn 0.01 into 0 and 1500.5
    // into 1500. As 1500 is also the default for Min, the half shows that the text was really read
    // in full.
    WriteIni("system.ini", "[Camera]\nSpeed=0.01\nMin=1500.5\n");
    CGameObj* world = CGameObj::Instance();
    world->LoadSettings();
    EXPECT_FLOAT_EQ(world->m_fCameraHeightStep, 0.01f);
    EXPECT_FLOAT_EQ(GetCameraCtrl()->m_fMin, 1500.5f);

    // The navigation mask's header and cells.
    worldtest::WriteFile(Work("data/maps/kmrv/navgrid.mask"), "0.5 -1.5 0.25 2 1\r\n0 0 1.0\n1 0 0\n");
    // In the header the third number is the cell size, 0.25, followed by 2 columns and 1 row. The
    // two lines after it are the cells of that 2 by 1 grid.
    world->RtsMapInit();
    ASSERT_TRUE(world->m_pMaskData2);
    unsigned columns = 0, rows = 0;
    float cell = 0;
    world->m_pMaskData2->GetGrid(columns, rows, cell);
    EXPECT_EQ(columns, 2u);
    EXPECT_EQ(rows, 1u);
    EXPECT_FLOAT_EQ(cell, 0.25f);
    world->RtsMapDestroy();
}
