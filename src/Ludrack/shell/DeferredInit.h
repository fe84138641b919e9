#pragma once
// The one-time start of the game on the first frame whose data is ready, and the start scripts.
#include "windows.h"

// Does its work once; later calls return at once.
void DeferredInit();
// "main.lua" or "main_nopack.lua", then "mainUI.lua"; false (logged) when one could not be read
// or failed.
bool RunStartScripts();
// Runs one script file through the script manager under its error handler, as the start
// scripts run; false, with a line in the module's log, when it cannot be read or fails.
bool RunScriptFile(const char* file);
// EnumWindows callback: finds this process's host frame window (param: the process id).
BOOL CALLBACK FindHostFrame(HWND hwnd, LPARAM processId);
