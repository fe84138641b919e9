#pragma once
// The one-time start of the game on the first frame whose data is ready, and the start scripts.
#include "Ludrack/ScriptFunc/ScriptFile.h"  // the runner of the start scripts
#include "windows.h"

// Does its work once; later calls return at once.
void DeferredInit();
// "main.lua" or "main_nopack.lua", then "mainUI.lua"; false (logged) when one could not be read
// or failed.
bool RunStartScripts();
// EnumWindows callback: finds this process's host frame window (param: the process id).
BOOL CALLBACK FindHostFrame(HWND hwnd, LPARAM processId);
