#pragma once
// The dump library's interface: "DBGHELP.DLL" (libdbghelp.so beside the layer) exports
// MiniDumpWriteDump, which writes the crash dump of this process into an open file.
//
// The file (all numbers little-endian, no padding between fields):
//   header   char magic[8] = "GCCRASH\0"; u32 version = 1; u32 process id; u32 thread id;
//            u32 dump type (the MINIDUMP_TYPE asked for); u32 stream count
//   streams  each: u32 kind; u64 byte length of its body; the body
//   kind 1 exception: u32 code; u32 flags; u64 address; u32 parameter count; u64 parameters[15]
//   kind 2 context:   u64 Edi, Esi, Ebx, Edx, Ecx, Eax, Ebp, Eip, SegCs, EFlags, Esp, SegSs
//   kind 3 modules:   u32 count; each: u64 base; u64 size; u16 path length; the path's bytes
//   kind 4 stack:     u64 start address (the faulting stack pointer); the bytes from there to
//                     the end of the faulting thread's stack, at most 64 KB
// Only the faulting thread is in the file: its registers and its stack. Other threads' stacks
// and the heap are never written, whatever the dump type, so nothing they hold (passwords,
// tokens) can reach the file. Without exception information the exception and context streams
// are left out and the stack stream starts at the caller's stack.
#include "win32_exception.h"

typedef enum _MINIDUMP_TYPE {
    MiniDumpNormal = 0x00000000,
    MiniDumpWithFullMemory = 0x00000002,
} MINIDUMP_TYPE;

struct MINIDUMP_EXCEPTION_INFORMATION {
    DWORD ThreadId;
    PEXCEPTION_POINTERS ExceptionPointers;
    BOOL ClientPointers;
};
typedef MINIDUMP_EXCEPTION_INFORMATION* PMINIDUMP_EXCEPTION_INFORMATION;

// The two trailing arguments (user streams, callback) are accepted and unused.
typedef BOOL(WINAPI* MINIDUMPWRITEDUMP)(HANDLE hProcess, DWORD processId, HANDLE hFile, MINIDUMP_TYPE dumpType,
                                        const MINIDUMP_EXCEPTION_INFORMATION* exceptionParam, const void* userStreamParam,
                                        const void* callbackParam);

// A file handle for the dump writer is the file's descriptor (see Win32FileHandle).
inline HANDLE Win32FileHandle(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1); }
inline int Win32FileDescriptor(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle) - 1); }
