/*
 * Brings up the engine, a Lua state and the unit registry for each test and takes them down again.
 * Much of that state is shared by the whole process, through singletons and stored ids, so set-up
 * resets what would carry over and tear-down destroys the rest in a fixed order. Tests then write
 * settings, add units and step the engine by frames. What scripts are told goes through the event
 * manager into the Lua recorder, and Calls() reads it back as one string.
 */
#include "UnitsFixture.h"

#include <filesystem>

#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/view/CursorCtrl.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "core/SystemEventMgr.h"
#include "support/LuaTestState.h"
#include "support/TestFiles.h"
#include "units/EffectConfig.h"
#include "units/LocalHero.h"
#include "units/RoleModelConfig.h"

namespace unitstest {

namespace {

// The stored ids never go back to 0; one that no test registers stands for "none".
constexpr uint32_t kNoUnit = 0xFFFFFFFFu;

}  // namespace

// A function-local static is built on first use, so it does not depend on the order in which the
// test files' globals are initialised. SetUp empties it for each test.
std::map<std::string, std::string>& ModelFiles()
{
    static std::map<std::string, std::string> files;
    return files;
}

ref_ptr<FileMemStream> ReadModelFile(const char* name) { return gctest::StreamOf(ModelFiles(), name); }

void UnitsTest::SetUp()
{
    // Starting from a fresh folder keeps files written by an earlier test from being read by this
    // one.
    m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/units_work");
    ASSERT_TRUE(zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(m_strWork.c_str()), "engine", nullptr,
                                  true, false, 0));

    SetWorkFolder(String(m_strWork.c_str()));
    ModelFiles().clear();
    // Both ids outlive a test, so they are put back to "none" here.
    SetLocalHeroId(kNoUnit);
    SetControlPlayerId(kNoUnit);

    L = luaex_newstate();
    luaL_openlibs(L);
    // The event manager gets the state before any test can register a handler or raise an event.
    SystemEventMgr::Instance()->SetLuaState(L);
    ASSERT_TRUE(Lua(gctest::kLuaRecorder));
}

void UnitsTest::TearDown()
{
    // Units go first, while the configurations, the event manager and the engine are still there
    // for their destructors.
    CPlayerMgr::GetInstance()->DelAllPlayers();
    CPlayerMgr::DestroyInstance();
    CRoleModelConfig::DestroyInstance();
    DestroyEffectConfig();
    DestroyRoleInfoMgr();
    DestroyCameraCtrl();
    CGameObj::Destroy();
    DestroyCursorController();
    g_hGameWnd = nullptr;
    // The event manager holds the Lua state, so it is destroyed before the state is closed.
    SystemEventMgr::Destroy();
    luaex_close(L);
    L = nullptr;
    zeph::system_uninit();
    SetWorkFolder(String());
}

void UnitsTest::WriteIni(const std::string& name, const std::string& text) const
{
    gctest::WriteFile(m_strWork + "data/game/" + name, text);
}

void UnitsTest::LoadAnimations(const std::string& aniXml) const
{
    // All three files are written before the load, as LoadAnimationData reads them together; the
    // two path tables may be empty but are present.
    gctest::WriteFile(m_strWork + "data/engine/ani.xml", aniXml);
    gctest::WriteFile(m_strWork + "data/engine/TransformPath.xml", "<Paths/>");
    gctest::WriteFile(m_strWork + "data/engine/FloatPath.xml", "<Paths/>");
    ASSERT_TRUE(LoadAnimationData());
}

void UnitsTest::RemoveIni(const std::string& name) const { std::filesystem::remove(m_strWork + "data/game/" + name); }

bool UnitsTest::Lua(const std::string& code)
{
    // The code is run only if it compiled. In both kinds of failure the message is on top of the
    // stack, and popping it leaves the stack as it was for the next call.
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
        return false;
    }
    return true;
}

std::string UnitsTest::Calls() { return gctest::JoinedCalls(L); }

ref_ptr<CPlayer> UnitsTest::AddUnit(uint64_t id, float x, float y, float halfSize, int life, int camp)
{
    ref_ptr<CPlayer> unit(new CPlayer());
    // The box is relative to the unit's position: it reaches halfSize to each side in x and y, and
    // from 0 to 2 in z.
    unit->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-halfSize, -halfSize, 0), zeph::Vector3(halfSize, halfSize, 2)));
    unit->SetPos(x, y, 0);
    unit->SetInfo(2007, life);
    unit->SetInfo(1044, camp);
    unit->SetID(id);
    // The unit joins the registry last, when its position, life, camp and id are already set.
    CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
    return unit;
}

void UnitsTest::Frame(unsigned int ms) { zeph::GetSystem()->Process(ms); }

}  // namespace unitstest
