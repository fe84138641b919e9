#pragma once
// Dynamic libraries: "name.dll" maps to libname.so, looked for next to the executable, then
// next to the layer (as the system folder), then on the library search path; a name with a "/" is opened as the path it is.
#include "win32_handles.h"

// Callers cast it to the export's real type; void() is the generic function type that such a
// cast may come from without a warning.
typedef void (WINAPI* FARPROC)();

HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
BOOL WINAPI FreeLibrary(HMODULE module);
