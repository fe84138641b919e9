#pragma once
// The crash report's fixed names: what an exception code is called, and the name of a Windows
// release from its version figures.
#include "windows.h"

// "an Unknown exception type" for a code not in the table.
const char* CrashExceptionText(DWORD code);

// Platform ids as the system reports them.
enum : DWORD { kPlatformWin32s = 0, kPlatformWindows9x = 1, kPlatformNT = 2, kPlatformCE = 3 };
const char* WindowsSystemName(DWORD platformId, DWORD major, DWORD minor, DWORD build);
