#include <cstdio>
#include <cstring>

#include "Ludrack/view/CursorCtrl.h"
#include "Ludrack/shell/FogLinks.h"
#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/GameWnd.h"
#include "Ludrack/shell/SysCB.h"
#include "Ludrack/world/GameObj.h"
#include "core/CrashReport.h"
#include "core/Log.h"
#include "core/ModuleGlobals.h"
#include "types/EngineString.h"
#include "lobby/LoginThread.h"
#include "luaex.h"
#include "core/ScriptControl.h"
#include "zeph.h"

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER s_pPreviousFilter = nullptr;

LONG WINAPI ModuleCrashFilter(EXCEPTION_POINTERS* info)
{
    // Whatever the report raises must not escape the filter; the system's own handling
    // (the signal's default action) ends the process afterwards.
    try {
        CrashReport(info, "_tWinMain", GetWorkFolder().c_str(), 0);
    } catch (...) {
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// Releases what a failed start made, so that a host that gives up after a null result
// leaves no Lua state, script manager or window class behind.
void UndoFailedStart()
{
    g_pScriptControl.release();
    if (g_pLuaState) {
        luaex_close(g_pLuaState);
        g_pLuaState = nullptr;
    }
    ReleaseGameWindowClass();
    RestoreCrashFilter();
}

}  // namespace

void ReleaseGameWindowClass()
{
    UnregisterClassA(g_szWindowClass, nullptr);
    if (g_hBackgroundBrush) {
        DeleteObject(g_hBackgroundBrush);
        g_hBackgroundBrush = nullptr;
    }
}

std::string MakeLogPath(const char* workFolder)
{
    // An empty folder is the current one, as for every other data path; it does not become
    // the file system's root.
    std::string path = workFolder ? workFolder : "";
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += "log/kvl.log";
    return path;
}

void OpenLuaState()
{
    lua_State* L = luaex_newstate();
    g_pLuaState = L;
    if (!L) return;
    static const struct {
        lua_CFunction open;
        const char* name;
    } libraries[] = {
        {luaopen_base, ""}, {luaopen_table, LUA_TABLIBNAME}, {luaopen_io, LUA_IOLIBNAME},
        {luaopen_os, LUA_OSLIBNAME}, {luaopen_string, LUA_STRLIBNAME}, {luaopen_math, LUA_MATHLIBNAME},
    };
    for (const auto& library : libraries) {
        lua_pushcfunction(L, library.open);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    luaex_open(L);
}

HWND CreateGameWindow(HWND parent, const char* workFolder, int x, int y, int width, int height,
                      const char* engineText, bool looseFiles)
{
    // Before anything is read: every loader asks it.
    g_bLooseFiles = looseFiles;
    LogInit(MakeLogPath(workFolder).c_str());
    LogConfigure(3, "LOGSERVER");
    LogConfigure(1, "LOGSERVER,FILE");

    g_hGameWnd = CreateWindowExA(WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW, g_szWindowClass, g_szWindowTitle,
                                 WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x, y, width, height, parent,
                                 nullptr, nullptr, nullptr);
    if (!g_hGameWnd) {
        LogPrintf(LOG_MAIN, LOG_ERR, "create game wnd err");
        return nullptr;
    }
    g_nClientWidth = width;
    g_nClientHeight = height;
    g_hHostWnd = parent;
    g_fAspectRatio = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;

    OpenLuaState();
    g_pScriptControl = new ScriptControl(g_pLuaState);

    SetWorkFolder(String(workFolder));

    if (!zeph::system_init(g_hGameWnd, width, height, false, GetSysCB(), 1, GetWorkFolder(), engineText,
                           g_pScriptControl.get(), looseFiles, false, 0)) {
        LogPrintf(LOG_MAIN, LOG_ERR, "system init err");
        DestroyWindow(g_hGameWnd);
        g_hGameWnd = nullptr;
        return nullptr;
    }
    return g_hGameWnd;
}

HWND EngineInit(HWND parent, int x, int y, int width, int height, const char* engineText, const char* workFolder,
                bool looseFiles, bool scriptsFromPack, bool /*reserved*/)
{
    if (!workFolder || !engineText) {
        std::fprintf(stderr, "engineInit refused: %s missing\n", workFolder ? "engine text" : "work folder");
        return nullptr;
    }
    if (g_hGameWnd) {
        // One game per module: a second start would replace the window, the Lua state and the
        // engine under the running game.
        LogPrintf(LOG_MAIN, LOG_ERR, "engineInit refused: the game is already running");
        return nullptr;
    }
    PrepareCrashReport();
    s_pPreviousFilter = SetUnhandledExceptionFilter(ModuleCrashFilter);
    g_hBackgroundBrush = CreateSolidBrush(0);

    // Fresh names on every load: the millisecond clock is part of both.
    std::snprintf(g_szWindowTitle, sizeof g_szWindowTitle, "Stellhorn%u", static_cast<unsigned>(timeGetTime()));
    std::snprintf(g_szWindowClass, sizeof g_szWindowClass, "Ludrakk%u", static_cast<unsigned>(timeGetTime()));

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = 0;
    wc.lpfnWndProc = GameWndProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = g_hBackgroundBrush;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = g_szWindowClass;
    RegisterClassExA(&wc);
    LinkFogToWorld();

    g_bScriptsFromPack = scriptsFromPack;
    HWND hwnd = CreateGameWindow(parent, workFolder, x, y, width, height, engineText, looseFiles);
    if (!hwnd) UndoFailedStart();
    SetLoginResultWindow(hwnd);
    return hwnd;
}

void GameInit(const char* account, const char* key, const char* serverAddress)
{
    // The token is read where the host keeps it and sealed there: no copy of it is made.
    SetupWebLogin(account ? account : "", key ? std::string_view(key) : std::string_view(),
                  serverAddress ? serverAddress : "");
    CGameObj::Instance()->m_bWebLogin = true;
}

void SetNavigator(const char* text) { g_strNavigator = text ? text : ""; }

void RestoreCrashFilter()
{
    SetUnhandledExceptionFilter(s_pPreviousFilter);
    s_pPreviousFilter = nullptr;
}
