#include <google/protobuf/stubs/common.h>

#include "Ludrack/CameraCtrl.h"
#include "Ludrack/CurrentTerrain.h"
#include "Ludrack/GameData.h"
#include "Ludrack/GameObj.h"
#include "Ludrack/GameShell.h"
#include "fog/WarfogState.h"
#include "Ludrack/ReplayMgr.h"
#include "Ludrack/ResCallback.h"
#include "Ludrack/ScriptFuncHolder.h"
#include "Ludrack/GameWnd.h"
#include "Ludrack/MainTick.h"
#include "core/ModuleGlobals.h"
#include "core/SystemEventMgr.h"
#include "lobby/LoginThread.h"
#include "luaex.h"
#include "network/NetworkManager.h"
#include "physics/PhysOper.h"
#include "script/ScriptClasses.h"
#include "script/ScriptControl.h"
#include "units/EffectConfig.h"
#include "units/PlayerMgr.h"
#include "units/RoleModelConfig.h"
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
}

}  // namespace

bool EngineShutdown()
{
    ClipCursor(nullptr);
    google::protobuf::ShutdownProtobufLibrary();

    // The simple-skill manager, then the map caches, are deleted here as their parts join the
    // module.
    DestroyResCallback();
    CPlayerMgr::GetInstance()->DelAllPlayers();
    CPlayerMgr::DestroyInstance();
    DeleteScriptMadeRegistries();
    // The overlay renderer with its geometry buffers, then the list of pending server
    // resources, are deleted here as their parts join the module.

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

    if (g_pLuaState) {
        luaex_close(g_pLuaState);
        g_pLuaState = nullptr;
    }

    LoginThread::Instance().Stop();
    SetLoginResultWindow(nullptr);

    // The physics shape manager is deleted here once the physics shapes are part of the module.
    if (ref_ptr<zeph::CPhysOper>& physics = GetPhysOperGlobal()) physics->ReleaseAll();

    g_pScriptControl.release();
    SetCurrentTerrain(nullptr);

    zeph::system_uninit();
    if (g_hGameWnd) DestroyWindow(g_hGameWnd);

    RestoreCrashFilter();
    ResetShellState();
    return true;
}
