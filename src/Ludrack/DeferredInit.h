#pragma once
// The one-time start of the game on the first frame whose data is ready, and the start scripts.
#include "windows.h"

// Does its work once; later calls return at once.
void DeferredInit();
void RunStartScripts();
// Runs one script file through the script manager under its error handler, as the start
// scripts run; a file that cannot be read or raises is a line in the module's log.
void RunScriptFile(const char* file);
// EnumWindows callback: finds this process's host frame window (param: the process id).
BOOL CALLBACK FindHostFrame(HWND hwnd, LPARAM processId);
