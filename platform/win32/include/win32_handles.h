#pragma once
// Handle types and the few basic types the window, input, module and shell calls need
// beyond win32_types.h. Handles are opaque: the layer hands out numbers, never pointers
// to its own objects, so a stale handle is simply unknown.
#include "win32_types.h"

typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int INT;
typedef uint32_t ULONG;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t DWORD_PTR;
typedef uint64_t DWORD64;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef BYTE* PBYTE;
typedef const void* LPCVOID;

#define DECLARE_WIN32_HANDLE(name) struct name##__; typedef name##__* name
DECLARE_WIN32_HANDLE(HWND);
DECLARE_WIN32_HANDLE(HINSTANCE);
DECLARE_WIN32_HANDLE(HICON);
DECLARE_WIN32_HANDLE(HBRUSH);
DECLARE_WIN32_HANDLE(HMENU);
DECLARE_WIN32_HANDLE(HIMC);
DECLARE_WIN32_HANDLE(HKL);
#undef DECLARE_WIN32_HANDLE
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HGDIOBJ;

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTATOM(i) MAKEINTRESOURCEA(i)
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
