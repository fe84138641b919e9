/*
 * Turns one crash into a text report and then a memory dump, both named from the same time stamp.
 * Report drives the order: it prepares the folder, lets a single caller through, opens the log,
 * runs the section writers and closes the log before it starts the dump, so trouble while dumping
 * cannot cost the text. The section writers hand their text to Piece, which collects it in the one
 * member buffer, and Flush passes that on to the environment. The module lookups share m_module as
 * scratch space, so a new read overwrites the one before.
 */
#include "core/CrashReport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/CrashTexts.h"

namespace {

constexpr size_t kPieceLimit = 1024;
// This is kBufferSize less kPieceLimit. A piece starts at 7167 at the latest, and 7167 + 1024
// characters + the NUL come to exactly 8192 bytes; raising either limit alone would overrun the
// buffer.
constexpr size_t kFlushAt = 7168;
constexpr size_t kFolderLimit = 250;  // leaves room for "Dump/" and the NUL in 256 bytes
constexpr size_t kPathLimit = 255;
// Caps the stack section at 12288 bytes, which is 768 rows of 16.
constexpr uintptr_t kStackSpan = 0x3000;

// %llx takes an unsigned long long from the variable arguments, and uintptr_t may be narrower, so
// addresses are widened before they reach Piece.
unsigned long long Wide(uintptr_t value) { return static_cast<unsigned long long>(value); }

// Cuts a text that is too long and still ends it with a NUL. The two buffers must not overlap.
void CopyText(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text);
}

// The file name without folder and extension.
void ProgramName(const char* path, char* out, size_t size)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    CopyText(out, size, name);
    // The dot is sought in the copied name, so one in a folder does not count: "/opt/v1.2/server"
    // gives "server", and "server.1.exe" gives "server.1".
    if (char* dot = std::strrchr(out, '.')) *dot = '\0';
}

// Returns a pointer into path, not a copy, so the result lasts only as long as path stays
// unchanged.
const char* BaseName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

}  // namespace

void CrashReportWriter::Piece(const char* format, ...)
{
    if (m_count >= kFlushAt) Flush();
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(m_buffer + m_count, kPieceLimit + 1, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had. A cut piece therefore counts as
    // 1024; adding the raw value would move m_count past the bytes really written. An error
    // (negative) adds nothing.
    if (n > 0) m_count += static_cast<size_t>(n) > kPieceLimit ? kPieceLimit : static_cast<size_t>(n);
}

// The count goes back to zero even when the write fails or no file is open: text may be lost, but
// the buffer always has room for the next piece.
void CrashReportWriter::Flush()
{
    if (m_count > 0 && m_file >= 0) m_env.WriteFile(m_file, m_buffer, m_count);
    m_count = 0;
}

// Never replaces a file: a name that is taken (another process crashed in the same second)
// gets the process id after the time, for this file and the ones after it.
int CrashReportWriter::OpenFresh(const char* folder, const char* prefix, const char* stamp, const char* extension)
{
    for (int attempt = m_bWithPid ? 1 : 0; attempt < 2; ++attempt) {
        char path[kPathLimit + 1];
        int n = attempt == 0 ? std::snprintf(path, sizeof path, "%s%s %s.%s", folder, prefix, stamp, extension)
                             : std::snprintf(path, sizeof path, "%s%s %s %d.%s", folder, prefix, stamp,
                                             m_env.ProcessId(), extension);
        if (n < 0 || static_cast<size_t>(n) > kPathLimit) return -1;  // a cut path names another file
        bool exists = false;
        int file = m_env.CreateNewFile(path, exists);
        if (file >= 0) {
            m_bWithPid = attempt == 1;
            return file;
        }
        // Only a taken name is worth the second attempt; any other failure ends the search.
        if (!exists) return -1;
    }
    return -1;
}

int CrashReportWriter::Report(EXCEPTION_POINTERS* pointers, const char* where, const char* workFolder, int fullMemory)
{
    if (!workFolder) workFolder = "";
    if (!where) where = "";
    // Checked before the writer is disarmed, so a call with an overlong folder does not use up the
    // one report.
    if (std::strlen(workFolder) > kFolderLimit) {
        m_env.DebugOutput("Error creating exception report\r\n");
        return 0;
    }
    char folder[kFolderLimit + 1];
    CopyText(folder, sizeof folder, workFolder);
    if (folder[0]) m_env.SetCurrentFolder(folder);
    char reportFolder[kPathLimit + 1];
    // "Dump/" is appended as it is, so the work folder has to end with its own separator:
    // "/srv/game/" gives "/srv/game/Dump/". An empty one gives "Dump/" in the current folder.
    std::snprintf(reportFolder, sizeof reportFolder, "%sDump/", folder);
    m_env.MakeFolder(reportFolder);

    // The atomic exchange lets one caller past even when two threads crash together. Nothing sets
    // the flag again, so a log that cannot be created below also ends reporting for this writer.
    if (!m_bArmed.exchange(false)) return 0;

    char exePath[kPathLimit + 1];
    if (!m_env.ProgramPath(exePath, sizeof exePath)) CopyText(exePath, sizeof exePath, "Unknown");
    char program[kPathLimit + 1];
    ProgramName(exePath, program, sizeof program);

    // Read once for both file names, so that log and dump can be paired: 5 March 2024, 07:08:09
    // becomes "20240305 070809".
    CrashTime now = m_env.LocalTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d %02d%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);

    m_bWithPid = false;
    m_count = 0;
    m_file = OpenFresh(reportFolder, "ERRORLOG", stamp, "log");
    if (m_file < 0) {
        m_env.DebugOutput("Error creating exception report\r\n");
        return 0;
    }

    // The pointers, the record and the context may each be null. Zeros then stand in for the
    // missing values, and the report keeps all its sections.
    const EXCEPTION_RECORD* record = pointers ? pointers->ExceptionRecord : nullptr;
    const CONTEXT* context = pointers ? pointers->ContextRecord : nullptr;
    uintptr_t address = record ? reinterpret_cast<uintptr_t>(record->ExceptionAddress) : 0;
    char module[kPathLimit + 1];
    FaultingModule(address, module, sizeof module);

    DWORD code = record ? record->ExceptionCode : 0;
    Piece("%s caused %s (0x%08x) \r\nin module %s at %04llx:%08llx.\r\n\r\n", program, CrashExceptionText(code),
          code, module, Wide(context ? context->SegCs : 0), Wide(address));
    Piece("Exception handler called in %s.\r\n", where);
    WriteSystem();
    // For an access violation the first parameter is 0 for a read and the second is the address
    // that was touched. Both are used only when the record says it carries them.
    if (record && record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
        Piece("%s location %08llx caused an access violation.\r\n",
              record->ExceptionInformation[0] != 0 ? "Write to" : "Read from", Wide(record->ExceptionInformation[1]));
    CONTEXT empty{};
    WriteRegisters(context ? *context : empty);
    WriteInstructionBytes(address);
    WriteStack(context ? static_cast<uintptr_t>(context->Esp) : 0);
    WriteModules();
    Piece("\r\n===== [end of %s] =====\r\n", "ERRORLOG");
    // Sends out what is still below the flush mark, which must happen while the file is open. With
    // m_file back at -1, a later Flush writes nothing.
    Flush();
    m_env.CloseFile(m_file);
    m_file = -1;

    // m_bWithPid carries over from the log, so a log named with the process id gets a dump named
    // the same way.
    int dump = OpenFresh(reportFolder, "CRASH", stamp, "dmp");
    if (dump >= 0) {
        WriteMiniDump(dump, pointers, fullMemory);
        m_env.CloseFile(dump);
    }
    return 1;
}

void CrashReportWriter::WriteSystem()
{
    CrashTime now = m_env.LocalTime();
    Piece("Error occurred at %d/%d/%d %02d:%02d:%02d.\r\n", now.month, now.day, now.year, now.hour, now.minute,
          now.second);
    char exePath[kPathLimit + 1];
    if (!m_env.ProgramPath(exePath, sizeof exePath)) CopyText(exePath, sizeof exePath, "Unknown");
    char user[kPathLimit + 1];
    if (!m_env.UserName(user, sizeof user)) CopyText(user, sizeof user, "Unknown");
    Piece("%s, run by %s.\r\n", exePath, user);

    CrashSystem system{};
    // Preset, so a name that System leaves untouched prints as "Unknown".
    CopyText(system.name, sizeof system.name, "Unknown");
    m_env.System(system);
    Piece("Operating system:  %s (%u.%u.%u).\r\n", system.name, system.major, system.minor, system.build & 0xFFFF);
    Piece("%d processor(s), type %d.\r\n", system.processors, system.processorType);
    Piece("%d%% memory in use.\r\n", system.memoryLoad);
    // Rounds up to whole mebibytes: 1 byte gives 1, 1048576 bytes give 1 and 1048577 give 2.
    auto megabytes = [](uint64_t bytes) { return static_cast<int>((bytes + (1u << 20) - 1) >> 20); };
    Piece("%d MBytes physical memory.\r\n", megabytes(system.physicalTotal));
    Piece("%d MBytes physical memory free.\r\n", megabytes(system.physicalFree));
    Piece("%d MBytes paging file.\r\n", megabytes(system.pagingTotal));
    Piece("%d MBytes paging file free.\r\n", megabytes(system.pagingFree));
    Piece("%d MBytes user address space.\r\n", megabytes(system.userSpaceTotal));
    Piece("%d MBytes user address space free.\r\n", megabytes(system.userSpaceFree));
}

void CrashReportWriter::WriteRegisters(const CONTEXT& c)
{
    Piece("\r\n");
    Piece("Context:\r\n");
    Piece("EDI:    0x%08llx  ESI: 0x%08llx  EAX:   0x%08llx\r\n", Wide(c.Edi), Wide(c.Esi), Wide(c.Eax));
    Piece("EBX:    0x%08llx  ECX: 0x%08llx  EDX:   0x%08llx\r\n", Wide(c.Ebx), Wide(c.Ecx), Wide(c.Edx));
    Piece("EIP:    0x%08llx  EBP: 0x%08llx  SegCs: 0x%08llx\r\n", Wide(c.Eip), Wide(c.Ebp), Wide(c.SegCs));
    Piece("EFlags: 0x%08llx  ESP: 0x%08llx  SegSs: 0x%08llx\r\n", Wide(c.EFlags), Wide(c.Esp), Wide(c.SegSs));
}

void CrashReportWriter::WriteInstructionBytes(uintptr_t address)
{
    Piece("\r\nBytes at CS:EIP:\r\n");
    for (uintptr_t i = 0; i < 16; ++i) {
        uint8_t byte = 0;
        if (m_env.ReadByte(address + i, byte)) Piece("%02x ", byte);
        else Piece("?? ");
    }
}

void CrashReportWriter::WriteStack(uintptr_t sp)
{
    Piece("\r\n\r\nStack:\r\n");
    uintptr_t end = 0;
    if (sp != 0 && m_env.StackEnd(sp, end) && end > sp) {
        if (end - sp > kStackSpan) end = sp + kStackSpan;
        // A stack overflow stops in the unreadable guard page below the stack; the rows begin
        // at the first one that can be read.
        uintptr_t first = sp;
        // Steps by whole rows, so the row addresses keep their distance from sp. When nothing is
        // readable, first passes the end and the loop below prints no row.
        for (uint8_t probe = 0; first + 4 <= end && !m_env.ReadByte(first, probe);) first += 16;
        for (uintptr_t row = first; row + 4 <= end; row += 16) {
            uint8_t bytes[16];
            int words = 0;
            // A word counts only if it lies wholly below the end and all four bytes can be read.
            // With 40 bytes of stack the rows hold 4, 4 and 2 words.
            for (; words < 4 && row + static_cast<uintptr_t>(words) * 4 + 4 <= end; ++words) {
                bool readable = true;
                for (int b = 0; b < 4; ++b)
                    readable = readable && m_env.ReadByte(row + static_cast<uintptr_t>(words * 4 + b), bytes[words * 4 + b]);
                if (!readable) break;
            }
            if (words == 0) break;
            Piece("0x%08llx: ", Wide(row));
            for (int w = 0; w < words; ++w) {
                const uint8_t* p = bytes + w * 4;
                // Joins the bytes as a little-endian word: 78 56 34 12 prints as 12345678. The top
                // byte is cast first because shifting it as an int could reach the sign bit.
                Piece("%08x ", static_cast<unsigned>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24));
            }
            // Blanks as wide as a printed word keep the text column aligned in a short row.
            for (int w = words; w < 4; ++w) Piece("         ");
            for (int i = 0; i < words * 4; ++i) Piece("%c", bytes[i] < 32 || bytes[i] == 127 ? '.' : bytes[i]);
            Piece("\r\n");
            // A short row means the end or unreadable memory was reached, so no further row is
            // tried.
            if (words < 4) break;
        }
    }
    Piece("\r\n");
}

// Images in rising order of their bases, numbered from 1, without a list to sort.
void CrashReportWriter::WriteModules()
{
    uintptr_t last = 0;
    int number = 0;
    const int count = m_env.ModuleCount();
    // Each pass finds the lowest base above the last one: bases 0x3000, 0x1000, 0x2000 come out as
    // 0x1000, 0x2000, 0x3000. This costs count reads per pass but needs no memory. Images that
    // share a base are listed once, and one at base 0 is left out.
    for (;;) {
        int next = -1;
        uintptr_t nextBase = 0;
        for (int i = 0; i < count; ++i) {
            if (m_env.Module(i, m_module) && m_module.base > last && (next < 0 || m_module.base < nextBase)) {
                next = i;
                nextBase = m_module.base;
            }
        }
        if (next < 0) break;
        // Moved on before the read below can fail, so a module that cannot be read again is
        // skipped instead of being chosen forever.
        last = nextBase;
        CrashModule& m = m_module;
        // The search left the last module it looked at in m_module, so the chosen one has to be
        // read again.
        if (!m_env.Module(next, m)) continue;
        ++number;
        Piece("Module %d\r\n", number);
        Piece("%s\r\n", m.path);
        Piece("Image Base: 0x%08llx  Image Size: 0x%08llx\r\n", Wide(m.base), Wide(m.size));
        Piece("Checksum:   0x%08x  Time Stamp: 0x%08x\r\n", m.checksum, m.timeStamp);
        // Stays empty when the file could not be opened. Seconds are rounded down to an even
        // number, 37 to 36.
        char fileTime[64] = "";
        if (m.fileOpened)
            std::snprintf(fileTime, sizeof fileTime, "%d/%d/%d %02d:%02d:%02d", m.fileTime.month, m.fileTime.day,
                          m.fileTime.year, m.fileTime.hour, m.fileTime.minute, m.fileTime.second & ~1);
        Piece("File Size:  %-10lld  File Time:  %s\r\n", static_cast<long long>(m.fileOpened ? m.fileSize : 0), fileTime);
        Piece("Version Information:\r\n");
        Piece("   Company:    %.197s\r\n", m.company);
        Piece("   Product:    %.197s\r\n", m.product);
        Piece("   FileDesc:   %.197s\r\n", m.description);
        Piece("   FileVer:    %d.%d.%d.%d\r\n", m.fileVersion[0], m.fileVersion[1], m.fileVersion[2], m.fileVersion[3]);
        Piece("   ProdVer:    %d.%d.%d.%d\r\n", m.productVersion[0], m.productVersion[1], m.productVersion[2],
              m.productVersion[3]);
        Piece("\r\n");
    }
}

void CrashReportWriter::FaultingModule(uintptr_t address, char* out, size_t size)
{
    CopyText(out, size, "Unknown");
    const int count = m_env.ModuleCount();
    for (int i = 0; i < count; ++i) {
        // Subtracting the base avoids base + size, which could wrap at the top of the address
        // space. With base 0x1000 and size 0x200, 0x11ff is inside and 0x1200 is not.
        if (m_env.Module(i, m_module) && address >= m_module.base && address - m_module.base < m_module.size) {
            CopyText(out, size, BaseName(m_module.path));
            return;
        }
    }
}

// The caller opens and closes the file. When the library cannot be used, the file stays behind
// without a dump in it.
void CrashReportWriter::WriteMiniDump(int file, EXCEPTION_POINTERS* pointers, int fullMemory)
{
    switch (m_env.OpenDumpWriter()) {
    case ICrashEnv::DumpLoad::kNoLibrary:
        m_env.ShowMessageBox("dbghelp.dll 文件不存在", "Load DbgHelp.dll");
        return;
    case ICrashEnv::DumpLoad::kNoFunction:
        m_env.ShowMessageBox("dbghelp.dll 文件太旧,不能支持MiniDumpWriteDump函数", "Load DbgHelp.dll");
        return;
    case ICrashEnv::DumpLoad::kReady:
        break;
    }
    // Without pointers the dump is of the caller's own place, which is what a raised
    // breakpoint would have recorded.
    m_env.DebugOutput(pointers ? "writing minidump\r\n" : "raising exception\r\n");
    m_env.WriteDump(file, pointers, fullMemory != 0);
    m_env.CloseDumpWriter();
}
