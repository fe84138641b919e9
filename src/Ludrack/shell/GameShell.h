#pragma once
// The shell's module-wide state: the windows, the start-up choices of the host, the Lua state
// and the one-time deferred initialisation. Main thread only.
#include <string>

#include "Ludrack/view/RenderSettings.h"  // the render settings it keeps
#include "Ludrack/view/ViewWindow.h"  // the window state it writes
#include "core/LooseFiles.h"
#include "windows.h"

struct lua_State;

constexpr UINT kGameUpMessage = WM_USER + 2;  // posted to the host window once the game is up
constexpr int kWindowTextSize = 100;

// A top-level window of this process found after start-up; restored by the tray message.
extern HWND g_hHostFrameWnd;
extern char g_szWindowTitle[kWindowTextSize];
extern char g_szWindowClass[kWindowTextSize];
extern HBRUSH g_hBackgroundBrush;
extern float g_fAspectRatio;
extern bool g_bScriptsFromPack;
extern lua_State* g_pLuaState;
// Until the deferred initialisation turns it on, the window answers only the login message.
extern bool g_bInputRouting;
extern bool g_bDeferredInitPending;


// The host's calls (the C exports forward to these).
HWND EngineInit(HWND parent, int x, int y, int width, int height, const char* engineText, const char* workFolder,
                bool looseFiles, bool scriptsFromPack, bool reserved);
HWND CreateGameWindow(HWND parent, const char* workFolder, int x, int y, int width, int height,
                      const char* engineText, bool looseFiles);
void OpenLuaState();
void GameInit(const char* account, const char* key, const char* serverAddress);
void SetNavigator(const char* text);
bool EngineShutdown();
// Unregisters the game window's class and deletes its brush, once its window is gone: every start
// registers a class of a fresh name.
void ReleaseGameWindowClass();

// The log file under the work folder: "/" is added only when the folder ends in neither "/"
// nor a backslash.
std::string MakeLogPath(const char* workFolder);
// Gives the crash filter slot back to what was installed before engineInit.
void RestoreCrashFilter();
