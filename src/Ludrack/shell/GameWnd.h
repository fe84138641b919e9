#pragma once
// The game window's procedure and the window-wide state it keeps. Main thread only.
#include "Ludrack/view/ViewWindow.h"  // the window state it writes
#include "windows.h"

extern bool g_bCursorClipped;
extern bool g_bFirstFocus;
extern bool g_bFullScreen;
extern bool g_bFullScreenToggleRequest;
extern bool g_bVerticalSync;
// The anti-aliasing level the scripts set; the device reset does not pass it on.
extern int g_nFSAALevel;

constexpr UINT kTrayMsg = WM_USER + 4;
constexpr UINT kIgnoredMsg = WM_USER + 110;
constexpr UINT_PTR kHostTimerId = 1002;
constexpr UINT kHostTimerMs = 800;
constexpr UINT_PTR kEditTimerId = 100;

LRESULT CALLBACK GameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Input the host forwards from its own windows; the result carries no information.
int MessageRoute(UINT message, WPARAM wParam, LPARAM lParam);
void ResetDevice();
void SetGameWindowFullScreen(bool on);
void CALLBACK EditTimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

// Back to the values of a fresh load.
void ResetWindowState();
