#pragma once
#include "win32_types.h"
#include <cstddef>

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpParameter);
typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;  // accepted and ignored

#define CREATE_SUSPENDED 0x00000004u
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Starts a thread at once; suspended creation is not supported and fails. Null on failure.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpAttributes, size_t dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, DWORD* lpThreadId);
// Waits for a thread handle to end: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// Closing the handle of a running thread lets the thread run on.
BOOL WINAPI CloseHandle(HANDLE hObject);
DWORD WINAPI GetCurrentThreadId();
DWORD WINAPI GetCurrentProcessId();  // getpid()
void WINAPI Sleep(DWORD dwMilliseconds);

#define STILL_ACTIVE 0x00000103u

// Test hook: while set, CreateThread fails as when the system has no room for a thread.
void Win32SetThreadCreateFailure(bool fail);
