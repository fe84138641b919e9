#pragma once
// Drives the module's entry points in this process (through the static library, so tests can
// read its inner state directly), with a host window and a work folder of the test's own.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "windows.h"

struct lua_State;
#include "core/SystemEventMgr.h"

using EventCallback = NativeEventCallback;

class ModuleHost {
public:
    ModuleHost();
    ~ModuleHost();

    // Files of the work folder, relative to it.
    void WriteFile(const std::string& relative, const std::string& content);
    std::string ReadFile(const std::string& relative) const;
    bool FileExists(const std::string& relative) const;
    // A pack (zip) under the work folder from member name -> content.
    bool WritePack(const std::string& relative, const std::map<std::string, std::string>& members);
    // The start scripts and settings of a small game that comes up.
    void WriteGame();
    // The sample work folder's data tree (roles, effects, maps, game settings) under this folder.
    void CopySampleData();

    const std::string& Folder() const { return m_folder; }

    HWND Init(bool looseFiles, bool scriptsFromPack = false);
    // The work folder exactly as given (the fixture's folder is also the current one).
    HWND InitIn(const std::string& work, bool looseFiles, bool scriptsFromPack = false);
    bool Tick(int frames = 1);
    bool Shutdown();
    void Pump();  // delivers the posted messages of this thread

    void RegisterNativeHandler(int eventId, EventCallback callback);
    // The module's Lua state while the engine runs.
    lua_State* Lua() const;
    double LuaNumber(const char* global) const;

    HWND HostWindow() const { return m_hHost; }
    HWND GameWindow() const { return m_hGame; }
    int GameUpMessages() const;  // WM_USER+2 seen by the host window
    int F11Messages() const;

    // The layer's clock: starts at 1000 ms and moves by the step on every tick.
    void SetClockStep(uint32_t ms) { m_uClockStep = ms; }
    uint32_t Now() const;
    void Advance(uint32_t ms);

private:
    std::string m_folder;
    std::string m_savedCwd;
    HWND m_hHost = nullptr;
    HWND m_hGame = nullptr;
    bool m_bRunning = false;
    uint32_t m_uClockStep = 16;
};
