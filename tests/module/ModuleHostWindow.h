#pragma once
// What the module tests need of a host: the export signatures, a host window procedure that
// counts the game-up notices (WM_USER+2), and the message pump.
#include "windows.h"

namespace moduletest {

using EngineInitFn = HWND (*)(HWND, int, int, int, int, const char*, const char*, bool, bool, bool);
using EngineCallFn = bool (*)();

// Game-up notices the host window received; a test sets it to 0 before a start.
extern int g_nGameUp;
LRESULT CALLBACK CountingHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PumpMessages();

}  // namespace moduletest
