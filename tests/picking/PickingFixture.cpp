/*
 * Builds and removes the surroundings of a picking test: work folder, window, engine, camera and
 * event listeners. SetUp goes from the outside in, since the engine needs the window handle and
 * the folder, and TearDown removes what was built on the engine before the engine itself. Two
 * pieces of state reach beyond the fixture object: the list behind Fired, which Record fills and
 * SetUp empties, and the global physics operator, which is saved and put back.
 */
#include "PickingFixture.h"

#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/view/CursorCtrl.h"
#include "Ludrack/view/DebugLines.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/GameWnd.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "Ludrack/view/SkillCursorState.h"
#include "core/SystemEventMgr.h"
#include "types/EngineString.h"
#include "support/BoxedUnit.h"
#include "support/TestFiles.h"
#include "Ludrack/view/OverlayRender.h"
#include "units/EffectConfig.h"
#include "units/PlayerMgr.h"
#include "units/LocalHero.h"

namespace pickingtest {

namespace {

constexpr const char* kClassName = "PickingTestWindow";

// Keeps integer arguments alone, so a position in ints counts integers and not the event's full
// argument list.
void Record(int /*category*/, int eventId, int argCount, const NativeEventArg* args)
{
    FiredEvent fired{eventId, {}};
    for (int i = 0; i < argCount; ++i)
        if (args[i].m_nType == NativeEventArg::TYPE_INT) fired.ints.push_back(args[i].m_nValue);
    Fired().push_back(fired);
}

// The effect table's two files: every select circle and the zoom effect as one sub-effect of
// the circle effect file.
std::string EffectCombinText()
{
    // Effect0=1 names entry 1 of Effect.ini, which LoadSelectCircles points at the circle file.
    // Each section ends with a line break, so the next header starts on its own line.
    std::string text;
    for (const char* section : {"Choose_Circle01", "Common_choose02", "Zoom"})
        text += std::string("[") + section + "]\nEffectAmount=1\nEffect0=1\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n";
    return text;
}

}  // namespace

std::vector<FiredEvent>& Fired()
{
    // One list for the whole program, made on first use, because the listener is a plain function
    // and has no test object to write to.
    static std::vector<FiredEvent> events;
    return events;
}

bool StandInPhysOper::RaycastClosest(const zeph::Vector3* from, const zeph::Vector3* to, zeph::PhysNodeHit* result,
                                     uint32_t mask)
{
    // Recorded before the hit is decided, so casts that miss are counted as well. A miss leaves
    // the result untouched, and a hit fills in the point but no node.
    m_vCasts.push_back({*from, *to, mask});
    if (!m_bHit) return false;
    result->m_vPoint[0] = m_vHit.x;
    result->m_vPoint[1] = m_vHit.y;
    result->m_vPoint[2] = m_vHit.z;
    return true;
}

void PickingTest::SetUp()
{
    m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/picking_work");
    SetWorkFolder(String(m_strWork.c_str()));

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = GameWndProc;
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc);
    m_hWnd = CreateWindowExA(0, kClassName, "game", WS_VISIBLE, 100, 50, kWidth, kHeight, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(m_hWnd, nullptr);
    // Messages sent while the window is being created reach the procedure before this handle is
    // set.
    g_hGameWnd = m_hWnd;
    g_nClientWidth = kWidth;
    g_nClientHeight = kHeight;
    g_bInputRouting = true;

    ASSERT_TRUE(zeph::system_init(m_hWnd, kWidth, kHeight, false, nullptr, 1, String(m_strWork.c_str()), "engine",
                                  nullptr, true, false, 0));
    zeph::GetCamera()->SetPosition(zeph::Vector3(0, 0, 0));
    zeph::GetCamera()->SetDirection(zeph::Vector3(0, 1, 0));

    SetLocalHeroId(0xFFFFFFFFu);  // an id no test registers: no local hero
    GetSkillCursorState() = SkillCursorState();
    Fired().clear();
    SystemEventMgr* events = SystemEventMgr::Instance();
    // The hover step fires 10011 when a unit comes under the cursor and 10012 when it is left.
    for (int id : {10011, 10012}) events->RegisterNativeHandler(1, id, -1, &Record);
    // Tests may swap or empty the global operator, so the one in use at the start is kept for
    // TearDown.
    m_pSavedPhys = GetPhysOperGlobal();
}

void PickingTest::TearDown()
{
    GetPhysOperGlobal() = m_pSavedPhys;
    m_pSavedPhys.release();
    // The world takes its grid out of the scene as it goes, so it has to go while the engine still
    // has a scene. The other holders here are likewise cleared before system_uninit.
    CGameObj::Destroy();
    DestroyCursorController();
    DestroyCameraCtrl();
    CPlayerMgr::GetInstance()->DelAllPlayers();
    CPlayerMgr::DestroyInstance();
    DestroyEffectConfig();
    DestroyRoleInfoMgr();
    ReleaseBoxLines();
    SetCurrentTerrain(nullptr);
    GetSkillCursorState() = SkillCursorState();
    COverlayRender::DestroyInstance();
    SystemEventMgr::Destroy();
    zeph::system_uninit();
    // Messages still waiting are delivered while their window exists.
    Pump();
    DestroyWindow(m_hWnd);
    // Windows refuses to unregister a class that still has a window, so the window is destroyed
    // first.
    UnregisterClassA(kClassName, nullptr);
    g_hGameWnd = nullptr;
    g_bInputRouting = false;
    ResetWindowState();
    SetCursor(nullptr);
    SetWorkFolder(String());
}

ref_ptr<CPlayer> PickingTest::AddUnit(uint64_t id, const zeph::Vector3& pos, int kind, int camp, int life)
{
    return gctest::AddBoxedUnit(id, pos, kind, camp, life);
}

void PickingTest::Render() { zeph::GetSystem()->Show(); }

void PickingTest::Pump()
{
    // Peeking returns at once when the queue is empty, where waiting for a message would block the
    // test.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void PickingTest::WriteWorkFile(const std::string& name, const std::string& text) const
{
    // Folder and name are joined as they are, so the folder has to end with a separator.
    gctest::WriteFile(m_strWork + name, text);
}

StandInPhysOper* PickingTest::UseStandInPhysics()
{
    // The global reference holds the object. The returned pointer is for arming it and reading its
    // casts, and is good only while the global still refers to it.
    auto* oper = new StandInPhysOper();
    GetPhysOperGlobal() = oper;
    return oper;
}

void PickingTest::LoadSelectCircles()
{
    // The files have to be in place before LoadEffectConfig reads them.
    WriteWorkFile("data/engine/fx/circle.eff", "[effect]\nlife = 0\n");
    WriteWorkFile("data/game/ini/EngineData/Effect.ini", "1=fx/circle.eff\n");
    WriteWorkFile("data/game/ini/EngineData/EffectCombin.ini", EffectCombinText());
    ASSERT_TRUE(LoadEffectConfig());
}

zeph::Vector3 PickingTest::Screen(const zeph::Vector3& world) { return zeph::GetCamera()->WorldToScreen(world); }

}  // namespace pickingtest
