#pragma once
// The crash report: for the first crash of a process, a text report "Dump/ERRORLOG <time>.log"
// and a dump "Dump/CRASH <time>.dmp" under the work folder. It runs inside the fatal-signal
// filter, so it formats into a fixed buffer and takes everything else from its environment.
#include <atomic>
#include <cstddef>

#include "core/CrashEnv.h"

class CrashReportWriter {
public:
    explicit CrashReportWriter(ICrashEnv& env) : m_env(env) {}

    // 1 when the text report was written (the dump is attempted afterwards), 0 when nothing was
    // written: a crash was reported already, or the report file could not be made.
    int Report(EXCEPTION_POINTERS* pointers, const char* where, const char* workFolder, int fullMemory);
    // Writes the dump into an open file through the system's dump library, or tells the user
    // that the library is missing or too old.
    void WriteMiniDump(int file, EXCEPTION_POINTERS* pointers, int fullMemory);

    static constexpr size_t kBufferSize = 8192;

private:
    void Piece(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Flush();
    int OpenFresh(const char* folder, const char* prefix, const char* stamp, const char* extension);
    void WriteSystem();
    void WriteRegisters(const CONTEXT& context);
    void WriteInstructionBytes(uintptr_t address);
    void WriteStack(uintptr_t sp);
    void WriteModules();
    void FaultingModule(uintptr_t address, char* out, size_t size);

    ICrashEnv& m_env;
    std::atomic<bool> m_bArmed{true};
    int m_file = -1;
    size_t m_count = 0;
    bool m_bWithPid = false;
    CrashModule m_module;  // large: kept off the small signal stack
    char m_buffer[kBufferSize];
};

// The process-wide reporter over this system, as the crash filter calls it.
int CrashReport(EXCEPTION_POINTERS* pointers, const char* where, const char* workFolder, int fullMemory);
// Takes what cannot be had safely inside a signal handler (the user name, the offset from UTC,
// the dump library) while the module starts.
void PrepareCrashReport();
