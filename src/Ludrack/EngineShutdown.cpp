#include <google/protobuf/stubs/common.h>

#include "Ludrack/GameData.h"
#include "Ludrack/GameObj.h"
#include "Ludrack/GameShell.h"
#include "Ludrack/ScriptFuncHolder.h"
#include "Ludrack/GameWnd.h"
#include "Ludrack/MainTick.h"
#include "core/ModuleGlobals.h"
#include "core/SystemEventMgr.h"
#include "lobby/LoginThread.h"
#include "luaex.h"
#include "network/NetworkManager.h"
#include "physics/PhysOper.h"
#include "script/ScriptControl.h"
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

    // In this order, each as its part joins the module: the simple-skill manager; the map
    // caches and map load callbacks (DestoryMap with 0); every unit (CPlayerMgr::DelAllPlayers),
    // then the unit registry; the overlay renderer with its geometry buffers; the list of
    // pending server resources.

    DestroyNetworkManager();

    CGameObj::Destroy();
    SystemEventMgr::Destroy();
    DestroyGameData();

    // In this order, each as its part joins the module: the role model configuration; the fog
    // state (stopping and joining its worker); the camera controller.

    DestroyScriptFuncHolder();

    // In this order, each as its part joins the module: the replay manager; the effect table.

    if (g_pLuaState) {
        luaex_close(g_pLuaState);
        g_pLuaState = nullptr;
    }

    LoginThread::Instance().Stop();

    // The physics shape manager is deleted here once the physics shapes are part of the module.
    if (ref_ptr<zeph::CPhysOper>& physics = GetPhysOperGlobal()) physics->ReleaseAll();

    g_pScriptControl.release();
    // The current terrain (g_pTerrain) is released here once the map functions keep one.

    zeph::system_uninit();
    if (g_hGameWnd) DestroyWindow(g_hGameWnd);

    RestoreCrashFilter();
    ResetShellState();
    return true;
}
