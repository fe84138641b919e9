// Script globals of the shell around the game: restart and close the program, open web pages,
// minimise the windows the settings name and flash this program's task-bar buttons. The game
// window owns every shell call and receives the close.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/ViewWindow.h"
#include "core/LoadIniFile.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "types/EngineString.h"
#include "script/ScriptBinding.h"
#include "windows.h"

namespace {

constexpr int kTitleSize = 128;  // 127 characters and the zero
constexpr size_t kLoggedUrlSize = 128;

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

// Only web addresses reach the shell: a file path, a program or another scheme would be started
// by the shell as it is.
bool IsWebAddress(const std::string& text)
{
    return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

// The text as it may stand in a log line: cut, and without control characters that could forge
// a line of their own.
std::string LoggedText(const std::string& text)
{
    std::string out = text.substr(0, kLoggedUrlSize);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

// Opens a web address through the shell; anything else is refused with a log line. The empty
// text opens nothing and says nothing.
void OpenWebAddress(const char* caller, const std::string& url)
{
    if (url.empty()) return;
    if (!IsWebAddress(url)) {
        LogPrintf(LOG_MAIN, LOG_ERR, "%s: refused \"%s\": only http:// and https:// addresses are opened", caller,
                  LoggedText(url).c_str());
        return;
    }
    ShellExecuteA(g_hGameWnd, nullptr, url.c_str(), nullptr, nullptr, SW_SHOW);
}

// LudrackRestart(): starts the running host program again with "blacknull", then closes the game
// window. The program is named by its full path, so that no other file of that name in the
// current folder or the search path is started in its place.
static int LudrackRestart(lua_State*)
{
    char host[4096];
    if (GetModuleFileNameA(nullptr, host, sizeof host) == 0) {
        LogPrintf(LOG_MAIN, LOG_ERR, "LudrackRestart: the running program's path is unknown; not restarted");
        return 0;
    }
    ShellExecuteA(g_hGameWnd, "open", host, "blacknull", "", SW_SHOW);
    SendMessageA(g_hGameWnd, WM_CLOSE, 0, 0);
    return 0;
}

// LudrackClose(): opens the "Quit_URL" page of the settings (unless it is "NULL"), then closes the
// game window.
static int LudrackClose(lua_State*)
{
    std::string url;
    if (ref_ptr<FileMemStream> stream = LoadIniFile("ini/system.ini")) {
        IniFile system;
        system.Parse(stream.get());
        url = system.GetValueOr("Hero", "Quit_URL", "NULL").c_str();
    }
    if (url != "NULL") OpenWebAddress("LudrackClose", url);
    SendMessageA(g_hGameWnd, WM_CLOSE, 0, 0);
    return 0;
}

// Per top-level window: each fragment of the "MinWindow" setting found in its title minimises it
// once. Empty fragments are skipped: they would match every title.
BOOL CALLBACK MinimiseMatching(HWND hwnd, LPARAM param)
{
    const auto& fragments = *reinterpret_cast<const std::vector<String>*>(param);
    char title[kTitleSize] = {};
    GetWindowTextA(hwnd, title, kTitleSize);
    const std::string text = title;
    for (const String& fragment : fragments) {
        if (fragment.IsEmpty()) continue;
        if (text.find(fragment.c_str()) != std::string::npos) SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
    return TRUE;
}

// MinOtherWin(): minimises every top-level window whose title holds a fragment of "MinWindow".
static int MinOtherWin(lua_State*)
{
    std::vector<String> fragments;
    String::Split(CGameObj::Instance()->m_strMinWindow, ",", fragments);
    EnumWindows(MinimiseMatching, reinterpret_cast<LPARAM>(&fragments));
    return 0;
}

// OpenURL(url): opens a web address; the empty text opens nothing.
static int OpenURL(lua_State* L)
{
    ScriptArgs args(L);
    std::string url;
    if (!args.Exactly(1) || !args.String(url)) return 0;
    OpenWebAddress("OpenURL", url);
    return 0;
}

// GetWorkDir() → the working folder the host passed at start-up.
static int GetWorkDir(lua_State* L)
{
    ScriptResults out(L);
    out.String(GetWorkFolder().c_str());
    return out.Count();
}

BOOL CALLBACK FlashOwnWindow(HWND hwnd, LPARAM)
{
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    FLASHWINFO flash{sizeof(FLASHWINFO), hwnd, FLASHW_TRAY | FLASHW_TIMERNOFG, 1, 0};
    FlashWindowEx(&flash);
    return TRUE;
}

// SetFocus(): flashes the task-bar button of each top-level window of this program until it comes
// to the foreground.
static int FlashOwnWindows(lua_State*)
{
    EnumWindows(FlashOwnWindow, 0);
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(LudrackRestart),
    SCRIPT_ENTRY(LudrackClose),
    SCRIPT_ENTRY(MinOtherWin),
    SCRIPT_ENTRY(OpenURL),
    SCRIPT_ENTRY(GetWorkDir),
    // Named apart from the window call of the same name.
    {"SetFocus", FlashOwnWindows},
};

}  // namespace

ScriptFuncTable ScriptFuncShellEntries() { return kEntries; }
