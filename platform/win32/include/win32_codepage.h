#pragma once
// Code page conversions. The system code page (CP_ACP) is UTF-8; code page 936 is also known.
// Text that is not valid in its code page converts to nothing (result 0), never to a partial
// or replaced text.
#include "win32_types.h"

#define CP_ACP 0
#define CP_UTF8 65001
#define CP_GBK 936

// Source length -1: the source is NUL-terminated and the NUL is converted too. A destination
// size of 0 asks for the size needed. Returns the units written (or needed), 0 on failure:
// invalid text, an unknown code page, a bad length or a destination too small.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR destination,
                        int destinationUnits);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceUnits, LPSTR destination,
                        int destinationBytes, LPCSTR defaultChar, BOOL* usedDefaultChar);
