/*
 * Brings the game from a running engine to a playable state, in one pass guarded by
 * g_bDeferredInitPending. DeferredInit scores the graphics, loads the configuration tables,
 * registers the script classes and functions, and only then runs the start scripts, which may need
 * all of these. Scene lighting, the game-up notices and the search for the host's frame window
 * follow. The window is hidden while the score is taken.
 */
#include "Ludrack/shell/DeferredInit.h"

#include <unistd.h>

#include <cstring>

#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/map/RigidBodyXml.h"
#include "Ludrack/world/ScriptFuncHolder.h"
#include "Ludrack/ScriptFunc/GameObjClass.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/Log.h"
#include "core/ModuleGlobals.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "luaex.h"
#include "script/ScriptClasses.h"
#include "core/ScriptControl.h"
#include "units/EffectConfig.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "Ludrack/view/OverlayRender.h"
#include "units/RoleModelConfig.h"
#include "zeph.h"

namespace {

constexpr int kWindowTextProbe = 128;

}  // namespace

BOOL CALLBACK FindHostFrame(HWND hwnd, LPARAM processId)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != static_cast<DWORD>(processId)) return TRUE;
    char title[kWindowTextProbe] = {};
    char className[kWindowTextProbe] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    GetClassNameA(hwnd, className, sizeof className);
    // Both texts must match, for example a title "Stellhorn42" with a class name that contains
    // "Frame". FALSE ends the enumeration, so the first match wins. Each buffer holds 127
    // characters and the terminator; anything past that is cut off and not searched.
    if (std::strstr(title, "Stellhorn") && std::strstr(className, "Frame")) {
        g_hHostFrameWnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

bool RunStartScripts()
{
    Tessaryn::System& gui = Tessaryn::System::getSingleton();
    bool ok = true;
    if (g_bScriptsFromPack) {
        ok = RunScriptFile("main.lua");
        // Set before mainUI.lua is started below, so that the GUI already reads from the pack when
        // it looks for that file.
        gui.setReadFromPack(true);
        gui.setReadPackName("data/gamedata");
    } else {
        ok = RunScriptFile("main_nopack.lua");
    }
    // Runs even when the main script failed: ok only remembers the failure, and a good mainUI.lua
    // does not turn it back to true.
    if (!gui.executeAppScriptFile("mainUI.lua")) {
        LogPrintf(LOG_SCRIPT, LOG_ERR, "start script mainUI.lua failed");
        ok = false;
    }
    return ok;
}

void DeferredInit()
{
    if (!g_bDeferredInitPending) return;
    zeph::CSystem* system = zeph::GetSystem();
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    // The pending flag is still set here, so a call that comes before the engine or scene exists
    // is simply tried again later.
    if (!system || !scene) return;

    ShowWindow(g_hGameWnd, SW_HIDE);
    if (system->GetRenderSystemType() == 1) {
        // Render system type 1 gets a fixed score and skips the measurement.
        g_dGraphicsScore = 5000.0;
    } else {
        zeph::CGraphicPerformance performance;
        g_dGraphicsScore = static_cast<double>(performance.Run());
    }
    ShowWindow(g_hGameWnd, SW_SHOWNORMAL);
    zeph::GetCamera()->SetPosition(zeph::Vector3(0.0f, 0.0f, 0.0f));

    // The overlay's buffers, and the world's render-started handler joined to the GUI's main
    // surface for the rest of the run (the engine's stop drops it).
    COverlayRender::GetInstance()->Init();

    Tessaryn::System::getSingleton().loadConfig("Config.xml");

    scene->SetGlowEnabled(true);
    scene->SetGlow(g_fGlowStrength, zeph::Vector3(0.5f, 0.5f, 0.5f), 1.0f);

    g_bInputRouting = true;

    LoadEffectConfig();
    // Missing model files are reported by the units that ask for them.
    LoadRoleModelConfig();
    LoadAnimationData();

    SystemEventMgr::Instance()->SetLuaState(g_pLuaState);

    RegisterCPlayerMgrClass(g_pLuaState);
    RegisterCPlayerClass(g_pLuaState);
    RegisterCGameObjClass(g_pLuaState);
    RegisterScriptFunctions(g_pLuaState, GetScriptFuncHolder());

    CGameObj::Instance()->LoadSettings();

    GetCameraCtrl()->CreateDriveMotion();
    CHeadTopMgr::GetInstance()->LoadHeadTopSettings();

    // The Lua state and the registrations above must come first, or the scripts would call classes
    // and functions that do not exist yet. The lighting set below comes after the scripts and so
    // overrides any they chose.
    const bool scriptsRan = RunStartScripts();

    scene->SetAmbientColour(zeph::ColourValue(0.5451f, 0.6471f, 0.6294f, 0.7f));
    scene->SetDirectionalLight(zeph::ColourValue(0.493f, 0.65f, 0.95f, 2.1f), zeph::Vector3(-1.8f, 0.5f, -5.0f));
    scene->m_SceneColour = zeph::ColourValue(0.0f, 0.0f, 0.0f, 1.0f);
    scene->SetShadowEnabled(true);
    scene->SetDecal(true);

    SystemEventMgr::Instance()->PushArgInt(0);
    // The scripts get this event whether or not the start scripts succeeded; only the message to
    // the host depends on scriptsRan.
    SystemEventMgr::Instance()->FireEvent(kScriptCategory, kGameUpEvent, kEverySubId);

    // A game whose start scripts did not run is not up: the host is not told that it is.
    if (scriptsRan) PostMessageA(g_hHostWnd, kGameUpMessage, 0, 0);
    ShowWindow(g_hGameWnd, SW_SHOW);
    // Cleared after failed scripts as well, so a failed start is not repeated on the next call.
    g_bDeferredInitPending = false;

    // Model meshes loaded from here on hand their XML to the rigid-body reader.
    if (zeph::CSystem* system = zeph::GetSystem()) system->SetResourceCallback(GetResourceCallbackInstance());

    // The layer's process id is getpid().
    EnumWindows(FindHostFrame, static_cast<LPARAM>(getpid()));
}
