#pragma once
// The game window's procedure and the window-wide state it keeps. Main thread only.
#include "Ludrack/view/RenderSettings.h"  // the render settings it applies
#include "Ludrack/view/ViewWindow.h"  // the window state it writes
#include "windows.h"

extern bool g_bCursorClipped;
extern bool g_bFirstFocus;
extern bool g_bFullScreen;
extern bool g_bFullScreenToggleRequest;

constexpr UINT kTrayMsg = WM_USER + 4;
constexpr UINT kIgnoredMsg = WM_USER + 110;
constexpr UINT_PTR kHostTimerId = 1002;
constexpr UINT kHostTimerMs = 800;

LRESULT CALLBACK GameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Input the host forwards from its own windows; the result carries no information.
int MessageRoute(UINT message, WPARAM wParam, LPARAM lParam);
void ResetDevice();
void SetGameWindowFullScreen(bool on);

// Back to the values of a fresh load.
void ResetWindowState();
