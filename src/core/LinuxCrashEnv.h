#pragma once
// The crash report's environment on this system: the process's own maps, the kernel's figures
// and plain file calls. What needs the heap, a library load or a lock (the user name, the
// offset from UTC, the dump library) is taken by Prepare() at installation, never inside the
// signal handler.
#include "core/CrashEnv.h"

class LinuxCrashEnv : public ICrashEnv {
public:
    void Prepare();

    bool ProgramPath(char* out, size_t size) override;
    bool UserName(char* out, size_t size) override;
    CrashTime LocalTime() override;
    void System(CrashSystem& out) override;
    int ProcessId() override;
    bool ReadByte(uintptr_t address, uint8_t& out) override;
    bool StackEnd(uintptr_t sp, uintptr_t& end) override;
    int ModuleCount() override;
    bool Module(int index, CrashModule& out) override;
    bool MakeFolder(const char* path) override;
    bool SetCurrentFolder(const char* path) override;
    int CreateNewFile(const char* path, bool& exists) override;
    bool WriteFile(int file, const char* data, size_t size) override;
    void CloseFile(int file) override;
    void DebugOutput(const char* text) override;
    void ShowMessageBox(const char* text, const char* caption) override;
    DumpLoad OpenDumpWriter() override;
    bool WriteDump(int file, EXCEPTION_POINTERS* pointers, bool fullMemory) override;
    void CloseDumpWriter() override;

private:
    char m_szUser[128] = "";
    int m_nProcessors = 0;
    int64_t m_nUtcOffset = 0;  // seconds east of UTC
    DumpLoad m_dumpLoad = DumpLoad::kNoLibrary;
    HMODULE m_hDumpLibrary = nullptr;
    MINIDUMPWRITEDUMP m_pfnWriteDump = nullptr;
};
