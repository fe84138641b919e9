#pragma once
// What the crash report needs from the process and the system, behind one interface so that
// the report's format can be tested on made-up figures. Every operation may be called from a
// fatal-signal handler: implementations keep to fixed buffers and plain system calls.
#include <cstddef>
#include <cstdint>

#include "windows.h"

struct CrashTime {
    int year, month, day, hour, minute, second;
};

struct CrashSystem {
    char name[64];  // "Unknown" when it cannot be had
    unsigned major, minor, build;
    int processors;
    int processorType;
    int memoryLoad;  // percent in use
    uint64_t physicalTotal, physicalFree, pagingTotal, pagingFree, userSpaceTotal, userSpaceFree;  // bytes
};

// One executable image in memory and what its file says about itself.
struct CrashModule {
    uintptr_t base;
    uintptr_t size;
    char path[256];
    uint32_t checksum;
    uint32_t timeStamp;
    bool fileOpened;  // false: file size 0 and no file time
    int64_t fileSize;
    CrashTime fileTime;
    uint16_t fileVersion[4];  // most significant first
    uint16_t productVersion[4];
    char company[520];
    char product[520];
    char description[520];
};

class ICrashEnv {
public:
    virtual ~ICrashEnv() = default;

    virtual bool ProgramPath(char* out, size_t size) = 0;
    virtual bool UserName(char* out, size_t size) = 0;
    virtual CrashTime LocalTime() = 0;
    virtual void System(CrashSystem& out) = 0;
    virtual int ProcessId() = 0;

    // Memory of this process, reported unreadable instead of faulting.
    virtual bool ReadByte(uintptr_t address, uint8_t& out) = 0;
    // The end (one past the last byte) of the stack that holds `sp`; false when unknown.
    virtual bool StackEnd(uintptr_t sp, uintptr_t& end) = 0;
    // The executable images, in any order; `index` from 0 below ModuleCount().
    virtual int ModuleCount() = 0;
    virtual bool Module(int index, CrashModule& out) = 0;

    virtual bool MakeFolder(const char* path) = 0;  // an existing folder is fine
    virtual bool SetCurrentFolder(const char* path) = 0;
    // A new file for writing; -1 when it cannot be made, with `exists` set when a file of that
    // name is already there (which is never replaced).
    virtual int CreateNewFile(const char* path, bool& exists) = 0;
    virtual bool WriteFile(int file, const char* data, size_t size) = 0;
    virtual void CloseFile(int file) = 0;

    virtual void DebugOutput(const char* text) = 0;
    virtual void ShowMessageBox(const char* text, const char* caption) = 0;

    // The dump library, opened before any crash: whether its writer was found (kReady), then
    // the writing, then the end of its use.
    enum class DumpLoad { kReady, kNoLibrary, kNoFunction };
    virtual DumpLoad OpenDumpWriter() = 0;
    virtual bool WriteDump(int file, EXCEPTION_POINTERS* pointers, bool fullMemory) = 0;
    virtual void CloseDumpWriter() = 0;
};
