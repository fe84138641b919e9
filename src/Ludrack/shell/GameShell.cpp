/*
 * Holds the shell's shared globals at their fresh-load values; state added here also needs
 * resetting for a second start.
 */
#include "Ludrack/shell/GameShell.h"

HWND g_hHostFrameWnd = nullptr;
char g_szWindowTitle[kWindowTextSize] = {};
char g_szWindowClass[kWindowTextSize] = {};
HBRUSH g_hBackgroundBrush = nullptr;
float g_fAspectRatio = 0.0f;
bool g_bScriptsFromPack = false;
lua_State* g_pLuaState = nullptr;
bool g_bInputRouting = false;
bool g_bDeferredInitPending = true;

