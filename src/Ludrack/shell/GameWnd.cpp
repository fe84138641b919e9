/*
 * Handles the game window's messages, the capture of the mouse and the switch between child window
 * and full screen. GameWndProc serves login results first; once g_bInputRouting is on, it shows
 * each further message to the input manager before acting on it. MessageRoute does the same for
 * messages handed to it directly, but acts itself on mouse messages only. Both change the same
 * module-wide mouse position and capture flags. A resize only records the size and raises
 * g_bDeviceResetPending; the costly work is left to ResetDevice.
 */
#include "Ludrack/shell/GameWnd.h"

#include <cstdint>
#include <string>

#include "Ludrack/view/CameraCtrl.h"
#include "Ludrack/view/CursorCtrl.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/InputManager.h"
#include "Ludrack/shell/MainTick.h"
#include "core/ScriptEventIds.h"
#include "fog/WarfogState.h"
#include "core/ModuleGlobals.h"
#include "core/SystemEventMgr.h"
#include "types/MathConstants.h"
#include "lobby/LobbyState.h"
#include "lobby/LoginThread.h"
#include "Ludrack/view/OverlayRender.h"
#include "Ludrack/view/ViewWindow.h"
#include "units/PlayerMgr.h"
#include "zeph.h"

namespace {

constexpr int kZKey = 0x5A;

void StoreMousePosition(LPARAM lParam)
{
    g_nMouseX = LOWORD(lParam);
    g_nMouseY = HIWORD(lParam);
}

void HandleLoginResult(WPARAM wParam)
{
    // Every posted result has its own text waiting; taken for each message, so the next
    // message finds its own.
    const std::string text = TakeLoginResultText();
    SystemEventMgr* events = SystemEventMgr::Instance();
    // 0 is a successful login and 1 a failed one. Any other value has still used up its waiting
    // text above, but does nothing more.
    if (wParam == 0) {
        uint32_t accountId = 0, uin = 0, port = 0, data = 0;
        std::string address;
        GetLoginResult(accountId, uin, address, port, data);
        CLobbyState& lobby = CLobbyState::Instance();
        lobby.m_uUserId = accountId;
        lobby.Init();
        events->PushArgInt(1);
        events->FireEvent(kScriptCategory, kLoginDoneEvent, kEverySubId);
        // Ports past the int range go in as -1, refused like every port past 16 bits.
        lobby.LoginLobby(uin, address.c_str(), port > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(port), data);
    } else if (wParam == 1) {
        events->PushArgInt(static_cast<int>(kLoginResultMessage));
        events->PushArgString(text);
        events->FireEvent(kScriptCategory, kLoginFailedEvent, kEverySubId);
    }
}

// Takes the mouse for the game: confined once a battle has armed the clip, edge scrolling on
// and the game cursor shown again.
void CaptureCursor()
{
    if (CGameObj::Instance()->m_bClipArmed) ClipCursorToWindow(g_hGameWnd);
    // Set even when the clip is not armed and the mouse can still leave the window, so that
    // ReleaseCursorClip also undoes the edge scrolling in that case.
    g_bCursorClipped = true;
    GetCameraCtrl()->m_bEdgeScroll = 1;
    GetCursorController()->ReapplyCursor();
}

// Releases the mouse; the focus-loss path also tells the scripts.
void ReleaseCursorClip(bool fireEvent)
{
    // Without a capture there is nothing to undo, and a repeated loss of focus sends the scripts
    // no second event.
    if (!g_bCursorClipped) return;
    ClipCursor(nullptr);
    g_bCursorClipped = false;
    GetCameraCtrl()->m_bEdgeScroll = 0;
    SetArrowCursor();
    if (fireEvent) SystemEventMgr::Instance()->FireEvent(kScriptCategory, kFocusLostEvent, kEverySubId);
}

void HandleButtonDown(LPARAM lParam)
{
    // If the focus was elsewhere, SetFocus delivers WM_SETFOCUS to GameWndProc before it returns,
    // so the first-focus capture may run inside this call, with the clip not yet armed.
    // CaptureCursor at the end then repeats it with the final state.
    SetFocus(g_hGameWnd);
    SetActiveWindow(g_hGameWnd);
    StoreMousePosition(lParam);
    CGameObj* world = CGameObj::Instance();
    // The mouse is confined only once there is a battle to play: the first click with units.
    if (!world->m_bClipArmed && CPlayerMgr::GetInstance()->GetPlayerAmount() >= 1) {
        world->m_bClipArmed = true;
        // This click captures the mouse itself, so a later WM_SETFOCUS must not count as the first
        // one.
        g_bFirstFocus = false;
    }
    CaptureCursor();
}

void HandleKeyDown(WPARAM wParam, LPARAM lParam)
{
    if (wParam == VK_BACK && GetKeyState(VK_CONTROL) < 0) {
        // GetKeyState is negative while the key is held, so Ctrl+Backspace switches the profile
        // display on and off.
        if (zeph::CSystem* system = zeph::GetSystem()) system->SetProfileEnabled(!system->GetProfileEnabled());
    } else if (wParam == static_cast<WPARAM>(kZKey)) {
        // Gives the mouse back on request; the window keeps its focus, so the scripts get no
        // focus-lost event. The next click captures the mouse again.
        ReleaseCursorClip(false);
    } else if (wParam == VK_F11) {
        // F11 is passed on to the host window unless the navigator text contains "MSIE".
        if (g_strNavigator.find("MSIE") == std::string::npos) PostMessageA(g_hHostWnd, WM_KEYDOWN, VK_F11, lParam);
    }
}

}  // namespace

bool g_bCursorClipped = false;
bool g_bFirstFocus = true;
bool g_bFullScreen = false;
bool g_bFullScreenToggleRequest = false;

void ResetWindowState()
{
    g_nMouseX = g_nMouseY = 0;
    g_bCursorClipped = false;
    // The next start's window takes the mouse on its first focus again.
    g_bFirstFocus = true;
    g_bFullScreen = false;
    g_bFullScreenToggleRequest = false;
    g_bVerticalSync = false;
    g_nFSAALevel = 0;
    ForgetPostedCursors();
}

LRESULT CALLBACK GameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages arrive while CreateWindowExA is still running, before the engine is initialised.
    // They need the default handling: a 0 in answer to WM_NCCREATE, for one, would make the
    // creation fail.
    if (!zeph::GetSystem()) return DefWindowProcA(hwnd, message, wParam, lParam);

    // The login result is served even before input routing is on.
    if (message == kLoginResultMessage) {
        HandleLoginResult(wParam);
        return 0;
    }
    if (!g_bInputRouting) return DefWindowProcA(hwnd, message, wParam, lParam);

    GetInputManager()->HandleMessage(hwnd, message, wParam, lParam);

    switch (message) {
    case WM_DESTROY:
    // The default handling would fill the window with the class brush, over the rendered picture.
    case WM_ERASEBKGND:
        return 0;
    case WM_SIZE:
        // A minimised window reports a client area of 0 by 0; skipping it keeps the last usable
        // size for the device and the aspect of the view.
        if (wParam != SIZE_MINIMIZED) {
            g_nClientWidth = LOWORD(lParam);
            g_nClientHeight = HIWORD(lParam);
            g_bDeviceResetPending = true;
        }
        return 0;
    case WM_ACTIVATE:
        // Windows sends this to top-level windows, which the game window is only in full screen;
        // switching to another program therefore puts it back into the host.
        if (LOWORD(wParam) == WA_INACTIVE) SetGameWindowFullScreen(false);
        return 0;
    case WM_SETFOCUS:
        // Only the first focus captures the mouse by itself. After a loss of focus the player has
        // to click, which goes through HandleButtonDown.
        if (g_bFirstFocus) {
            CaptureCursor();
            g_bFirstFocus = false;
        }
        return 0;
    case WM_KILLFOCUS:
        ReleaseCursorClip(true);
        return 0;
    case WM_SETCURSOR: {
        // Only a handle the module itself posted: the same message from elsewhere carries a
        // hit-test code and a mouse message in lParam, not a cursor.
        HCURSOR cursor = reinterpret_cast<HCURSOR>(lParam);
        if (lParam != 0 && TakePostedCursor(cursor)) {
            SetCursor(cursor);
            GetCursorController()->SetCursorHandle(cursor);
        }
        return 0;
    }
    case WM_KEYDOWN:
        HandleKeyDown(wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        StoreMousePosition(lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        HandleButtonDown(lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case kTrayMsg:
        if ((lParam == WM_LBUTTONDOWN || lParam == WM_RBUTTONDOWN) && g_hHostFrameWnd)
            ShowWindow(g_hHostFrameWnd, SW_SHOWMAXIMIZED);
        return 0;
    case kIgnoredMsg:
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// The result is 0 in every case, also before routing is on. Key messages reach the input manager
// but not HandleKeyDown, so the Z release and the F11 forwarding work only through the window's
// own messages.
int MessageRoute(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!zeph::GetSystem() || !g_bInputRouting) return 0;
    GetInputManager()->HandleMessage(g_hGameWnd, message, wParam, lParam);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        HandleButtonDown(lParam);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        StoreMousePosition(lParam);
        break;
    default:
        break;
    }
    return 0;
}

void ResetDevice()
{
    // When the reset fails, the camera, the GUI and the overlay keep their old size, in step with
    // each other.
    if (!zeph::system_reset(g_hGameWnd, g_nClientWidth, g_nClientHeight, g_bFullScreen, g_bVerticalSync, 0)) return;
    // The last argument is an angle of 50 degrees in radians: 180 * 0.2777778 = 50, about 0.873.
    zeph::GetCamera()->SetWindow(g_nClientWidth, g_nClientHeight, 0.01f, 8000.0f, PI * 0.2777778f);
    if (WarfogState* fog = GetWarfogState()) fog->BlendDisplayGrid(0.0f);
    Tessaryn::System::getSingleton().setDisplaySize(static_cast<float>(g_nClientWidth),
                                                   static_cast<float>(g_nClientHeight));
    COverlayRender::GetInstance()->UpdateClipRegion();
}

void SetGameWindowFullScreen(bool on)
{
    // A request for the state the window is already in matches neither branch, so callers need not
    // check first.
    if (on && !g_bFullScreen) {
        SetParent(g_hGameWnd, nullptr);
        // SetParent leaves the style alone, so the child style has to be replaced by hand once the
        // window stands on its own.
        SetWindowLongA(g_hGameWnd, GWL_STYLE,
                       static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
        // A change of size sends WM_SIZE to GameWndProc, which stores the new client size, say
        // 1920 by 1080, and only marks the device reset as pending. The reset then finds
        // g_bFullScreen already set below.
        SetWindowPos(g_hGameWnd, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                     SWP_SHOWWINDOW);
        // The host's timer is stopped for the time in full screen; the other branch starts it
        // again under the same id.
        KillTimer(g_hHostWnd, kHostTimerId);
        g_bFullScreen = true;
    } else if (!on && g_bFullScreen) {
        SetParent(g_hGameWnd, g_hHostWnd);
        SetWindowLongA(g_hGameWnd, GWL_STYLE,
                       static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
        SetActiveWindow(g_hHostWnd);
        SetTimer(g_hHostWnd, kHostTimerId, kHostTimerMs, nullptr);
        g_bFullScreen = false;
    }
}

