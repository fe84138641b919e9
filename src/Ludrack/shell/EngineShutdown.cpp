#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/skills/ContinueEffectMgr.h"
#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/view/DebugLines.h"
#include "Ludrack/map/GameData.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameShell.h"
#include "fog/WarfogState.h"
#include "Ludrack/map/ReplayMgr.h"
#include "Ludrack/map/NodeResCallback.h"
#include "Ludrack/map/ResCallback.h"
#include "Ludrack/map/ServerRes.h"
#include "Ludrack/map/MapCache.h"
#include "Ludrack/map/MapScene.h"
#include "Ludrack/world/ScriptFuncHolder.h"
#include "Ludrack/shell/GameWnd.h"
#include "Ludrack/shell/InputManager.h"
#include "Ludrack/shell/MainTick.h"
#include "core/CommandCallBack.h"
#include "core/ModuleGlobals.h"
#include "core/SystemEventMgr.h"
#include "lobby/LoginThread.h"
#include "luaex.h"
#include "network/NetworkManager.h"
#include "physics/PhysOper.h"
#include "physics/PhysShapeManager.h"
#include "script/ScriptClasses.h"
#include "core/ScriptControl.h"
#include "units/EffectConfig.h"
#include "Ludrack/view/OverlayRender.h"
#include "units/PlayerMgr.h"
#include "units/RoleModelConfig.h"
#include "Ludrack/skills/SimpleSkillMgr.h"
#include "zeph.h"


namespace {

// A later start in the same process (the host loads the module again) begins from the values
// of a fresh load.
void ResetShellState()
{
    g_hGameWnd = nullptr;
    g_hHostWnd = nullptr;
    g_hHostFrameWnd = nullptr;
    g_nClientWidth = g_nClientHeight = 0;
    g_fAspectRatio = 0.0f;
    g_bLooseFiles = false;
    g_bScriptsFromPack = false;
    g_bInputRouting = false;
    g_bDeferredInitPending = true;
    g_dGraphicsScore = 0.0;
    g_fGlowStrength = 0.0f;
    ResetFrameState();
    ResetWindowState();
    // The input manager outlives the run, but held buttons and keys do not.
    ResetInputState();
}

}  // namespace

bool EngineShutdown()
{
    ClipCursor(nullptr);
    // The protocol-buffer library is shut down when the module unloads, not here: it cannot be
    // started again in the same process, and the host may call engineInit again.

    CSimpleSkillMgr::DestroyInstance();
    // The map's loads are detached before its callbacks go; its pack belongs to this engine run.
    DestroyMapScene();
    SetMapPackRes(nullptr);
    // The repeating effects hold their units: none may outlive the engine that made them.
    GetContinueEffectMgr()->Clear();
    CPlayerMgr::GetInstance()->DelAllPlayers();
    CPlayerMgr::DestroyInstance();
    DeleteScriptMadeRegistries();
    COverlayRender::DestroyInstance();
    DestroyServerResList();

    DestroyNetworkManager();

    CGameObj::Destroy();
    SystemEventMgr::Destroy();
    DestroyGameData();

    CRoleModelConfig::DestroyInstance();
    SetWarfogState(nullptr);  // stops and joins the fog worker first
    DestroyCameraCtrl();

    DestroyScriptFuncHolder();

    DestroyReplayMgr();
    DestroyEffectConfig();

    // Per-engine caches made on first use: their script references and scene lines belong to
    // this run's Lua state and engine.
    CommandCallBackMgr::Instance()->Reset();
    ReleaseBoxLines();
    if (g_pLuaState) {
        luaex_close(g_pLuaState);
        g_pLuaState = nullptr;
    }

    LoginThread::Instance().Shutdown();
    SetLoginResultWindow(nullptr);

    // The map's ground leaves the physics world before the layer goes.
    SetCurrentTerrain(nullptr);
    zeph::DeletePhysShapeManager();
    if (ref_ptr<zeph::CPhysOper>& physics = GetPhysOperGlobal()) physics->ReleaseAll();

    g_pScriptControl.release();

    zeph::system_uninit();
    if (g_hGameWnd) DestroyWindow(g_hGameWnd);
    ReleaseGameWindowClass();

    RestoreCrashFilter();
    ResetShellState();
    return true;
}
