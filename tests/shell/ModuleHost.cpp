/*
 * Runs the engine inside the test process against a throwaway work folder, a real host window and
 * a clock that moves only when told to. A test constructs the host, writes its files, calls Init
 * or InitIn, then alternates Tick with checks on the window messages and the Lua globals, and ends
 * with Shutdown or leaves that to the destructor. The clock and the message counts are file-level
 * state shared by all instances, and the constructor resets them, so hosts must live one after
 * another.
 */
#include "ModuleHost.h"

#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <lua.hpp>

#include "Ludrack/shell/GameShell.h"
#include "Ludrack/shell/MainTick.h"
#include "ScriptManager.h"
#include "core/SystemEventMgr.h"
#include "support/TestFiles.h"
#include "zeph.h"

namespace {

std::atomic<uint32_t> s_clock{1000};
int s_gameUp = 0;
int s_f11 = 0;

LRESULT CALLBACK TestHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 2) {
        ++s_gameUp;
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_F11) {
        ++s_f11;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// The folder name keeps a trailing slash because the other methods append relative names to it
// directly.
ModuleHost::ModuleHost()
{
    std::string pattern = std::string(GC_BINARY_DIR) + "/shell-work-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) m_folder = std::string(buffer.data()) + "/";
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) m_savedCwd = cwd;
    if (!m_folder.empty() && chdir(m_folder.c_str()) != 0) m_folder.clear();
    s_gameUp = s_f11 = 0;
    s_clock = 1000;
    Win32SetTestClock([] { return static_cast<DWORD>(s_clock.load()); });

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TestHostProc;
    wc.lpszClassName = "TestHostFrame";
    RegisterClassExA(&wc);
    m_hHost = CreateWindowExA(0, "TestHostFrame", "Stellhorn test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                              600, nullptr, nullptr, nullptr, nullptr);
}

// The engine goes down while the host window it was given still exists. The saved directory is
// restored before the work folder, until then the current one, is deleted.
ModuleHost::~ModuleHost()
{
    if (m_bRunning) Shutdown();
    DestroyWindow(m_hHost);
    Pump();
    UnregisterClassA("TestHostFrame", nullptr);
    Win32ClearTestClock();
    if (!m_savedCwd.empty() && chdir(m_savedCwd.c_str()) != 0) {
    }
    std::error_code ec;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
}

void ModuleHost::WriteFile(const std::string& relative, const std::string& content)
{
    gctest::WriteFile(m_folder + relative, content);
}

std::string ModuleHost::ReadFile(const std::string& relative) const
{
    std::ifstream in(m_folder + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ModuleHost::FileExists(const std::string& relative) const
{
    return std::filesystem::is_regular_file(m_folder + relative);
}

bool ModuleHost::WritePack(const std::string& relative, const std::map<std::string, std::string>& members)
{
    const std::string path = m_folder + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const auto& [name, content] : members) {
        // The final 0 leaves the bytes owned by the caller: libzip reads them only in zip_close,
        // so members must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // A successful zip_file_add takes over the source; after a failure it is still ours to
            // free.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// OnGameUp copies StartScriptRuns when the event arrives, so GameUpAfterStartScript reads 1 only
// if the start script had already run once.
void ModuleHost::WriteGame()
{
    WriteFile("data/game/ini/GameSetUp.ini", "[GameDefinition]\nGraphicDetail=1\n");
    WriteFile("data/game/ini/system.ini", "[Camera]\nMin=1500\nMax=1800\n");
    WriteFile("Config.xml", "<GuiConfig><Window name=\"Chat\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></GuiConfig>\n");
    WriteFile("main_nopack.lua",
              "StartScriptRuns = (StartScriptRuns or 0) + 1\n"
              "GameUpCount = 0\n"
              "function OnGameUp(stage)\n"
              "  GameUpCount = GameUpCount + 1\n"
              "  GameUpStage = stage\n"
              "  GameUpAfterStartScript = StartScriptRuns\n"
              "end\n"
              "RegisterSystemEvent(10004, \"OnGameUp\")\n");
    WriteFile("main.lua", "PackStartScriptRuns = (PackStartScriptRuns or 0) + 1\n");
    WriteFile("mainUI.lua", "InterfaceScriptRuns = (InterfaceScriptRuns or 0) + 1\n");
}

HWND ModuleHost::Init(bool looseFiles, bool scriptsFromPack) { return InitIn(m_folder, looseFiles, scriptsFromPack); }

HWND ModuleHost::InitIn(const std::string& work, bool looseFiles, bool scriptsFromPack)
{
    m_hGame = EngineInit(m_hHost, 0, 0, 640, 480, "engine text", work.c_str(), looseFiles, scriptsFromPack, false);
    m_bRunning = m_hGame != nullptr;
    return m_hGame;
}

// The clock moves after each frame: from 1000 with a step of 16, Tick(2) runs frames at 1000 and
// 1016 and leaves 1032. The closing Pump delivers what the last frame posted, so message counts
// are current on return.
bool ModuleHost::Tick(int frames)
{
    for (int i = 0; i < frames; ++i) {
        Pump();
        if (!EngineTick()) return false;
        s_clock += m_uClockStep;
    }
    Pump();
    return true;
}

bool ModuleHost::Shutdown()
{
    // Cleared first, so the destructor does not shut down a second time even when EngineShutdown
    // fails.
    m_bRunning = false;
    const bool ok = EngineShutdown();
    Pump();
    return ok;
}

void ModuleHost::Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void ModuleHost::RegisterNativeHandler(int eventId, EventCallback callback)
{
    SystemEventMgr::Instance()->RegisterNativeHandler(1, eventId, -1, callback);
}

lua_State* ModuleHost::Lua() const
{
    zeph::CSystem* system = zeph::GetSystem();
    return system && system->GetScriptManager() ? system->GetScriptManager()->getLuaState() : nullptr;
}

// Gives -1 without a Lua state or for a global that is unset or not numeric, which is how tests
// see that a script never ran.
double ModuleHost::LuaNumber(const char* global) const
{
    lua_State* L = Lua();
    if (!L) return -1;
    lua_getglobal(L, global);
    const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
    lua_pop(L, 1);
    return value;
}

int ModuleHost::GameUpMessages() const { return s_gameUp; }
int ModuleHost::F11Messages() const { return s_f11; }
uint32_t ModuleHost::Now() const { return s_clock; }
void ModuleHost::Advance(uint32_t ms) { s_clock += ms; }

// Call this before WriteGame: without an overwrite option, copy throws when a target file already
// exists.
void ModuleHost::CopySampleData()
{
    std::filesystem::copy(std::string(GC_SOURCE_DIR) + "/data/sample/data", m_folder + "data",
                          std::filesystem::copy_options::recursive);
}
