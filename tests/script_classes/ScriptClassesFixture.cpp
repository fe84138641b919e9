/*
 * Gives every test its own engine, configuration files and Lua state, and runs script code whose
 * results come back as text. SetUp writes each file before the loader that needs it, then
 * registers the script classes and globals on a new state. TearDown closes that state first, so
 * that script values let go of their units before the registry, the other singletons and the
 * engine go. Run leaves its message in m_strError, which ErrorOf trims; Eval returns its errors in
 * its own result instead.
 */
#include "ScriptClassesFixture.h"
#include "core/LooseFiles.h"

#include <filesystem>
#include <fstream>

#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/view/CursorCtrl.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "core/SystemEventMgr.h"
#include "script/ScriptClasses.h"
#include "support/LuaTestState.h"
#include "support/TestFiles.h"
#include "units/EffectConfig.h"
#include "units/RoleModelConfig.h"
#include "units/LocalHero.h"

namespace classtest {

namespace {

// Static because ServeModelFile is handed over as a plain function and has no fixture to read
// from. The map outlives a test, so SetUp clears and refills it.
std::map<std::string, std::string>& ModelFiles()
{
    static std::map<std::string, std::string> files;
    return files;
}

// The stored unit ids never go back to 0; one that no test registers stands for "none".
constexpr uint32_t kNoUnit = 0xFFFFFFFFu;
ref_ptr<FileMemStream> ServeModelFile(const char* name) { return gctest::StreamOf(ModelFiles(), name); }

}  // namespace

void ScriptClassesTest::WriteIni(const std::string& name, const std::string& text) const
{
    gctest::WriteFile(m_strWork + "data/game/" + name, text);
}

void ScriptClassesTest::SetUp()
{
    m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/classes_work");
    // An ofstream creates no folders, so these must exist before hero.role and spark.eff are
    // written.
    std::filesystem::create_directories(m_strWork + "data/engine/fx");
    ASSERT_TRUE(zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(m_strWork.c_str()), "engine", nullptr,
                                  true, false, 0));

    // Units of configuration 12 have model key 1001: action 7 lasts 300 ms, action 8 200 ms,
    // the idle action 100 500 ms. Their model has the sockets "v_hit" and "v_head".
    std::ofstream(m_strWork + "data/engine/hero.role")
        << "[role]\nbox = -1 -1 0 1 1 2\n[socket v_hit]\noffset = 0 0 1\n[socket v_head]\noffset = 0 0 2\n";
    std::ofstream(m_strWork + "data/engine/fx/spark.eff") << "[effect]\nlife = 0\n";
    // The load succeeds although configuration 13 names the unlisted role 99; the failure shows
    // only when a script asks for such a unit and gets nil.
    ASSERT_TRUE(zeph::CRoleConfig::loadConfigListFromText(
        "[role 3]\nmodel = hero.role\n[config 12]\nrole = 3\nvar.1 = 1\nvar.101 = 1\n[config 13]\nrole = 99\n",
        "roleconfig.ini"));
    ModelFiles().clear();
    ModelFiles()["body.ini"] = "";
    ModelFiles()["bodymotion.ini"] = "1000007=1\n1000008=1\n1000100=1\n";
    ModelFiles()["motion.ini"] = "";
    ModelFiles()["skeleton.ini"] = "";
    // The keys match those of bodymotion.ini: 1000007 leads to ani_7, and ani.xml below gives
    // index 7 its 300 ms.
    ModelFiles()["bodyani.ini"] = "1000007=ani_7\n1000008=ani_8\n1000100=ani_100\n";
    ASSERT_TRUE(CRoleModelConfig::GetInstance()->Load(&ServeModelFile));
    std::ofstream(m_strWork + "data/engine/ani.xml") << "<AnimationData>"
                                                        "<Animation index=\"7\" name=\"attack\" duration=\"300\"/>"
                                                        "<Animation index=\"8\" name=\"cast\" duration=\"200\"/>"
                                                        "<Animation index=\"100\" name=\"idle\" duration=\"500\"/>"
                                                        "</AnimationData>";
    std::ofstream(m_strWork + "data/engine/TransformPath.xml") << "<Paths/>";
    std::ofstream(m_strWork + "data/engine/FloatPath.xml") << "<Paths/>";
    ASSERT_TRUE(LoadAnimationData());

    SetWorkFolder(String(m_strWork.c_str()));
    SetLocalHeroId(kNoUnit);
    SetControlPlayerId(kNoUnit);
    CGameObj::Instance();  // made up front, as in the running module
    g_bLooseFiles = true;  // no model preload
    WriteIni("ini/EngineData/Effect.ini", "1=fx/spark.eff\n");
    WriteIni("ini/EngineData/EffectCombin.ini",
             "[Spark]\nEffectAmount=1\nEffect0=1\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n"
             "[Glow]\nEffectAmount=1\nEffect0=1\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n");
    ASSERT_TRUE(LoadEffectConfig());

    L = luaex_newstate();
    luaL_openlibs(L);
    SystemEventMgr::Instance()->SetLuaState(L);
    RegisterCPlayerMgrClass(L);
    RegisterCPlayerClass(L);
    // The state receives the address of a fixture member, so it has to be closed before the
    // fixture is destroyed.
    RegisterScriptFunctions(L, &m_holder);
    ASSERT_TRUE(Run(gctest::kLuaRecorder)) << m_strError;
}

void ScriptClassesTest::TearDown()
{
    // A failed assertion can end SetUp before the state is made, and gtest calls TearDown even
    // then.
    if (L) {
        luaex_close(L);
        L = nullptr;
    }
    // Takes the registered units out of the scene while the scene still exists.
    CPlayerMgr::GetInstance()->DelAllPlayers();
    CPlayerMgr::DestroyInstance();
    if (CGameObj::Exists()) CGameObj::Destroy();
    DestroyCursorController();
    SetCurrentTerrain(nullptr);
    CRoleModelConfig::DestroyInstance();
    DestroyEffectConfig();
    DestroyRoleInfoMgr();
    zeph::CRoleConfig::clearConfigList();
    SystemEventMgr::Destroy();
    zeph::system_uninit();
    SetWorkFolder(String());
    // Checked last, when the state, the registry and the scene have all dropped their references.
    EXPECT_EQ(CPlayer::GetLiveCount(), 0) << "a unit outlived every holder";
}

bool ScriptClassesTest::Run(const std::string& code) { return gctest::RunLua(L, code, m_strError); }

// For [string "x"]:1: message, the search for ": " starts after "]:", finds the one behind the
// line number and keeps "message". Text without a position comes back whole.
std::string ScriptClassesTest::ErrorOf(const std::string& code)
{
    if (Run(code)) return "(no error)";
    // The position the interpreter puts first: [string "..."]:N:
    const size_t mark = m_strError.find("]:");
    if (mark == std::string::npos) return m_strError;
    const size_t colon = m_strError.find(": ", mark + 2);
    return colon == std::string::npos ? m_strError : m_strError.substr(colon + 2);
}

std::string ScriptClassesTest::Eval(const std::string& expression)
{
    const int top = lua_gettop(L);
    const std::string code = "return " + expression;
    // Both steps leave their message on top of the stack, so one branch serves compile and runtime
    // errors.
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, top);
        return "error: " + error;
    }
    std::string text;
    // Each turn pops the string it made, so the top stays where the expression's values end. A nil
    // among them prints as "nil"; no values give "".
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        text += (text.empty() ? "" : " ") + std::string(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return text;
}

std::string ScriptClassesTest::Calls()
{
    return Eval("table.concat(calls, ' ')");
}

void ScriptClassesTest::Collect() { lua_gc(L, LUA_GCCOLLECT, 0); }

void ScriptClassesTest::Frame(unsigned int ms) { zeph::GetSystem()->Process(ms); }

zeph::CNode* ScriptClassesTest::Root() { return zeph::GetSceneManager(0)->GetRootNode(); }

}  // namespace classtest
