#include "Ludrack/shell/GameShell.h"

HWND g_hGameWnd = nullptr;
HWND g_hHostWnd = nullptr;
HWND g_hHostFrameWnd = nullptr;
char g_szWindowTitle[kWindowTextSize] = {};
char g_szWindowClass[kWindowTextSize] = {};
HBRUSH g_hBackgroundBrush = nullptr;
int g_nClientWidth = 0;
int g_nClientHeight = 0;
float g_fAspectRatio = 0.0f;
bool g_bScriptsFromPack = false;
lua_State* g_pLuaState = nullptr;
bool g_bInputRouting = false;
bool g_bDeferredInitPending = true;
double g_dGraphicsScore = 0.0;
float g_fGlowStrength = 0.0f;

