#pragma once
// What the module tests need of a host: the export signatures, a host window procedure that
// counts the game-up notices (WM_USER+2), and the message pump.
#include <string>

#include "windows.h"

namespace moduletest {

using EngineInitFn = HWND (*)(HWND, int, int, int, int, const char*, const char*, bool, bool, bool);
using EngineCallFn = bool (*)();

// Game-up notices the host window received; a test sets it to 0 before a start.
extern int g_nGameUp;
LRESULT CALLBACK CountingHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PumpMessages();

// The module's start, tick and shutdown exports; a missing one is null.
struct ModuleEntryPoints {
    EngineInitFn init = nullptr;
    EngineCallFn tick = nullptr;
    EngineCallFn shutdown = nullptr;
    bool Complete() const { return init && tick && shutdown; }
};
ModuleEntryPoints EntryPointsOf(HMODULE module);

// Starts the game on the loose files of folder inside host and plays three frames, counting the
// game-up notices from 0. False when the start gives no game window.
bool StartForThreeFrames(const ModuleEntryPoints& entry, HWND host, const std::string& folder);

}  // namespace moduletest
