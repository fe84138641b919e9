/*
 * Runs one host frame. EngineTick applies a requested full-screen switch, delivers lobby results
 * and network frames, then calls MainTick, which updates the timing and steps scripts, skills,
 * engine, GUI, camera and world in turn. MainTick returns early when the time scale is not above
 * 0, when there is no engine system or while the game data is not ready; the steps after that
 * point are then skipped for the frame.
 */
#include "Ludrack/shell/MainTick.h"

#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/skills/ContinueEffectMgr.h"
#include "Ludrack/shell/DeferredInit.h"
#include "Ludrack/map/GameData.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/GameWnd.h"
#include "Ludrack/shell/InputManager.h"
#include "Ludrack/map/ServerRes.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "lobby/LobbyState.h"
#include "kqv.h"
#include "luaex.h"
#include "network/CMessageParse.h"
#include "network/NetworkManager.h"
#include "Ludrack/skills/SimpleSkillMgr.h"
#include "windows.h"
#include "zeph.h"

namespace {

constexpr uint32_t kRateWindowMs = 1000;
// The test is strictly greater, so a query goes out once at least 120000 ms have passed.
constexpr uint32_t kRoleQueryIntervalMs = 119999;
bool s_bFirstTick = true;

}  // namespace

uint32_t g_uPrevFrameStamp = 0;
uint32_t g_uRateWindowStart = 0;
int g_nFramesCounted = 0;
int g_nFrameRate = 0;
uint32_t g_uRoleQueryStamp = 0;

void ResetFrameState()
{
    s_bFirstTick = true;
    g_uPrevFrameStamp = 0;
    g_uFrameTime = 0;
    g_uRateWindowStart = 0;
    g_nFramesCounted = 0;
    g_nFrameRate = 0;
    g_nPublishedFrameRate = 0;
    g_uRoleQueryStamp = 0;
    g_fTimeScale = 1.0f;
    g_bDeviceResetPending = false;
}

void MainTick()
{
    if (lua_State* L = SystemEventMgr::Instance()->GetLuaState()) luaex_gc_step(L, 3);

    const uint32_t now = timeGetTime();
    // Starts both intervals at the current time; measured from a stamp of 0 they could count as
    // over on the first tick.
    if (s_bFirstTick) {
        s_bFirstTick = false;
        g_uRateWindowStart = now;
        g_uRoleQueryStamp = now;
    }
    // The count is not scaled to the window's real length, and frames that return early are not in
    // it, since the increment comes near the end.
    if (now - g_uRateWindowStart >= kRateWindowMs) {
        g_uRateWindowStart = now;
        g_nFrameRate = g_nFramesCounted;
        g_nFramesCounted = 0;
    }
    // Unsigned arithmetic: the clock's wrap-around still gives the right difference.
    g_uFrameTime = g_uPrevFrameStamp != 0 ? now - g_uPrevFrameStamp : 0;
    // Stored before the early returns, so a frozen stretch does not build up into one long step
    // when the game resumes.
    g_uPrevFrameStamp = now;

    // A time scale of 0 or below freezes the game; above 0 it changes no speed.
    if (!(g_fTimeScale > 0.0f)) return;

    PollServerResources(GetServerResList());

    SystemEventMgr::Instance()->TickTimeoutEvents();
    SystemEventMgr::Instance()->FireEvent(kScriptCategory, kFrameHookEvent, kEverySubId);

    CSimpleSkillMgr::GetInstance()->UpdateSimpleSkillDelays();
    GetContinueEffectMgr()->Update();

    zeph::CSystem* system = zeph::GetSystem();
    if (!system) return;
    system->Process(g_uFrameTime);
    system->Show();

    if (!GetGameData()->IsDataReady()) return;

    DeferredInit();

    if (now - g_uRoleQueryStamp > kRoleQueryIntervalMs) {
        g_uRoleQueryStamp = now;
        if (CLobbyState::Exists()) CLobbyState::Instance().QueryRoleInfo(CLobbyState::Instance().m_uLocalRoleId);
    }

    GetInputManager();
    // Milliseconds become seconds: a frame of 16 ms is passed as 0.016.
    Tessaryn::System::getSingleton().injectTimePulse(static_cast<float>(g_uFrameTime) * 0.001f);

    GetCameraCtrl()->Update();

    CGameObj* world = CGameObj::Instance();
    // The navigation library calls the world back from inside: parked frames are released and
    // units move and stop here.
    if (world->m_pRtsMap) world->m_pRtsMap->Tick();
    world->UpdateWorld();
    world->UpdateRoleMotion();
    if (world->m_pPhysOper) world->m_pPhysOper->Update();

    ++g_nFramesCounted;
    g_nPublishedFrameRate = g_nFrameRate;

    // Reached only by a frame that runs to the end; after an early return the request stays set
    // for a later frame.
    if (g_bDeviceResetPending) {
        ResetDevice();
        g_bDeviceResetPending = false;
    }
}

bool EngineTick()
{
    if (g_bFullScreenToggleRequest) {
        // Cleared before the switch, so a request raised during it is kept for the next frame.
        g_bFullScreenToggleRequest = false;
        SetGameWindowFullScreen(!g_bFullScreen);
    }

    // The lobby's results are delivered from inside this call, before the battle frames.
    if (GetGameData()->IsDataReady() && CLobbyState::Exists()) CLobbyState::Instance().PumpResults();

    NetworkManager* network = GetNetworkManager();
    if (network->m_bDispatch) {
        network->DispatchFrames([](const NetFrame& frame) {
            if (CMessageParse* parse = WorldMessageParse()) parse->ReceiveMessage(&frame);
        });
    }

    MainTick();
    return true;
}
