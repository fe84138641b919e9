/*
 * Gathers the process, system and module facts of a crash report and writes its files, from system
 * calls and values cached beforehand. Prepare() fills the cached members, and CrashReport() passes
 * the crash to the one writer, which is built on g_crashEnv. The region table is scratch space
 * that System(), StackEnd() and ModuleCount() each refill, while the image table holds its own
 * copies for Module(). Both tables are static and unlocked, so calls that use them must not
 * overlap.
 */
#include "core/LinuxCrashEnv.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/CrashClock.h"
#include "core/CrashReport.h"

namespace {

constexpr int kMaxRegions = 2048;
constexpr int kMaxImages = 512;
constexpr int kProcessorAmd64 = 8664;

// Static storage, because a table this large could overrun a small signal stack and the heap may
// be unusable in a crash.
Win32MapRegion g_regions[kMaxRegions];
int g_regionCount = 0;

struct Image {
    uintptr_t base;
    uintptr_t size;
    char path[256];
    bool opened;
    int64_t fileSize;
    time_t fileTime;
};
Image g_images[kMaxImages];
int g_imageCount = 0;

bool IsElfImage(uintptr_t base)
{
    unsigned char magic[4];
    // The literal is split because "E" is a hex digit and would otherwise be taken into the \x7f
    // escape.
    return Win32ReadMemory(base, magic, sizeof magic) && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

// Each image is the run of regions of one file from the region that maps the file's start.
void CollectImages()
{
    g_regionCount = Win32ReadMemoryMap(g_regions, kMaxRegions);
    g_imageCount = 0;
    for (int i = 0; i < g_regionCount && g_imageCount < kMaxImages; ++i) {
        const Win32MapRegion& r = g_regions[i];
        if (r.path[0] != '/' || r.fileOffset != 0 || !r.readable || !IsElfImage(r.start)) continue;
        Image& image = g_images[g_imageCount++];
        uintptr_t end = r.end;
        // Regions of one file at 0x1000-0x2000 and 0x2000-0x5000 give the end 0x5000 and so the
        // size 0x4000. A region with another path, or with none, ends the run.
        for (int j = i + 1; j < g_regionCount && std::strcmp(g_regions[j].path, r.path) == 0; ++j) end = g_regions[j].end;
        image.base = r.start;
        image.size = end - r.start;
        std::memcpy(image.path, r.path, sizeof image.path);
        struct stat info {};
        // The file may be gone since it was mapped; the image is still listed then, with size and
        // time 0.
        image.opened = stat(r.path, &info) == 0;
        image.fileSize = image.opened ? static_cast<int64_t>(info.st_size) : 0;
        image.fileTime = image.opened ? info.st_mtime : 0;
    }
}

// Skips to the next digits, reads them and leaves p behind them, so repeated calls walk a text:
// "5.15.0-91" gives 5, 15 and 0. At the end of the text it gives 0.
unsigned NextNumber(const char*& p)
{
    unsigned value = 0;
    while (*p && (*p < '0' || *p > '9')) ++p;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<unsigned>(*p++ - '0');
    return value;
}

}  // namespace

// The dump library is opened here once and stays for the process: loading a library inside
// the handler takes the loader's lock and the heap.
void LinuxCrashEnv::Prepare()
{
    // localtime_r() need not read the time zone settings itself, so they are loaded first.
    tzset();
    time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local)) m_nUtcOffset = local.tm_gmtoff;
    // A repeated call does not load the library again once it was found, with or without the
    // function; only a failed load is retried.
    if (m_dumpLoad == DumpLoad::kNoLibrary) {
        m_hDumpLibrary = LoadLibraryA("DBGHELP.DLL");
        if (m_hDumpLibrary) {
            m_pfnWriteDump = reinterpret_cast<MINIDUMPWRITEDUMP>(GetProcAddress(m_hDumpLibrary, "MiniDumpWriteDump"));
            if (!m_pfnWriteDump) {
                FreeLibrary(m_hDumpLibrary);
                m_hDumpLibrary = nullptr;
            }
            m_dumpLoad = m_pfnWriteDump ? DumpLoad::kReady : DumpLoad::kNoFunction;
        }
    }
    m_nProcessors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    // The environment comes first and the password database is the fallback. When neither has a
    // name, m_szUser stays empty, which UserName() reports as failure.
    const char* user = std::getenv("USER");
    if (!user || !*user) {
        struct passwd* entry = getpwuid(getuid());
        user = entry ? entry->pw_name : nullptr;
    }
    std::snprintf(m_szUser, sizeof m_szUser, "%s", user ? user : "");
}

bool LinuxCrashEnv::ProgramPath(char* out, size_t size)
{
    if (size == 0) return false;
    // readlink() writes no terminator, so one byte is held back for it; with size 0 the
    // subtraction would wrap, hence the test above.
    ssize_t n = readlink("/proc/self/exe", out, size - 1);
    if (n <= 0) return false;
    out[n] = '\0';
    return true;
}

bool LinuxCrashEnv::UserName(char* out, size_t size)
{
    if (!m_szUser[0]) return false;
    std::snprintf(out, size, "%s", m_szUser);
    return true;
}

CrashTime LinuxCrashEnv::LocalTime()
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // The cached offset stands in for localtime_r(), which may take a lock. It is the offset that
    // applied when Prepare() ran.
    return CrashTimeAt(static_cast<int64_t>(now.tv_sec), m_nUtcOffset);
}

void LinuxCrashEnv::System(CrashSystem& out)
{
    struct utsname names {};
    if (uname(&names) == 0) {
        size_t length = strnlen(names.sysname, sizeof out.name - 1);
        std::memcpy(out.name, names.sysname, length);
        out.name[length] = '\0';
        const char* p = names.release;
        out.major = NextNumber(p);
        out.minor = NextNumber(p);
        out.build = NextNumber(p);
    }
    out.processors = m_nProcessors;
#if defined(__x86_64__)
    out.processorType = kProcessorAmd64;
#endif
    struct sysinfo figures {};
    if (sysinfo(&figures) == 0) {
        // The kernel counts memory in blocks of mem_unit bytes; 0 is taken as single bytes.
        uint64_t unit = figures.mem_unit ? figures.mem_unit : 1;
        out.physicalTotal = figures.totalram * unit;
        out.physicalFree = figures.freeram * unit;
        out.pagingTotal = (figures.totalram + figures.totalswap) * unit;
        out.pagingFree = (figures.freeram + figures.freeswap) * unit;
        // Avoids a division by zero. With 8000 bytes in total and 2000 free the load is 6000 * 100
        // / 8000 = 75 percent.
        if (out.physicalTotal)
            out.memoryLoad = static_cast<int>((out.physicalTotal - out.physicalFree) * 100 / out.physicalTotal);
    }
#if defined(__x86_64__)
    out.userSpaceTotal = uint64_t(1) << 47;
#else
    out.userSpaceTotal = uint64_t(1) << 32;
#endif
    uint64_t used = 0;
    int count = Win32ReadMemoryMap(g_regions, kMaxRegions);
    for (int i = 0; i < count; ++i) used += g_regions[i].end - g_regions[i].start;
    // Clamped at 0, because the unsigned difference would wrap if the regions add up to more than
    // the assumed space.
    out.userSpaceFree = used < out.userSpaceTotal ? out.userSpaceTotal - used : 0;
}

int LinuxCrashEnv::ProcessId() { return static_cast<int>(getpid()); }

bool LinuxCrashEnv::ReadByte(uintptr_t address, uint8_t& out) { return Win32ReadMemory(address, &out, 1); }

// A stack pointer that ran into a thread's guard page lies below the stack it belongs to: the
// stack is the readable region that follows the guard without a gap.
bool LinuxCrashEnv::StackEnd(uintptr_t sp, uintptr_t& end)
{
    int count = Win32ReadMemoryMap(g_regions, kMaxRegions);
    for (int i = 0; i < count; ++i) {
        if (sp < g_regions[i].start || sp >= g_regions[i].end) continue;
        // With a guard at 0x7000-0x8000 and a stack at 0x8000-0xa000, an sp of 0x7ff0 lies in the
        // guard; the walk moves on one region and gives 0xa000.
        int stack = i;
        while (!g_regions[stack].readable && stack + 1 < count &&
               g_regions[stack + 1].start == g_regions[stack].end)
            ++stack;
        end = g_regions[stack].end;
        return true;
    }
    return false;
}

// Takes the snapshot that Module() reads, so it must be called first; each call replaces the
// images and their indexes.
int LinuxCrashEnv::ModuleCount()
{
    CollectImages();
    return g_imageCount;
}

bool LinuxCrashEnv::Module(int index, CrashModule& out)
{
    if (index < 0 || index >= g_imageCount) return false;
    const Image& image = g_images[index];
    // Cleared bytewise, so CrashModule must stay plain data.
    std::memset(&out, 0, sizeof out);
    out.base = image.base;
    out.size = image.size;
    // Copies the full size of out.path, which therefore must not exceed that of Image::path.
    std::memcpy(out.path, image.path, sizeof out.path);
    // Shared objects carry no checksum, link time or version texts: those stay 0 and empty.
    out.fileOpened = image.opened;
    out.fileSize = image.fileSize;
    if (image.opened) out.fileTime = CrashTimeAt(static_cast<int64_t>(image.fileTime), m_nUtcOffset);
    return true;
}

// An existing entry counts as success, so the folder of an earlier report can be used again.
bool LinuxCrashEnv::MakeFolder(const char* path) { return mkdir(path, 0777) == 0 || errno == EEXIST; }

bool LinuxCrashEnv::SetCurrentFolder(const char* path) { return chdir(path) == 0; }

int LinuxCrashEnv::CreateNewFile(const char* path, bool& exists)
{
    // O_EXCL makes the call fail rather than overwrite an existing file, and exists lets the
    // caller tell that case from other errors. O_SYNC makes each write wait for the storage.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_SYNC | O_CLOEXEC, 0644);
    exists = fd < 0 && errno == EEXIST;
    return fd;
}

bool LinuxCrashEnv::WriteFile(int file, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(file, data, size);
        // A signal may interrupt the write before any byte is taken, which is no failure. A short
        // write goes on with the rest, and a result of 0 ends the loop, which could otherwise spin
        // forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void LinuxCrashEnv::CloseFile(int file) { close(file); }

// The debugger's output here is the error stream: the layer's record takes a lock that the
// crashed code may hold.
void LinuxCrashEnv::DebugOutput(const char* text)
{
    ssize_t n = write(STDERR_FILENO, text, std::strlen(text));
    (void)n;
}

// The message box's stand-in records under a lock and on the heap, so the user is told on the
// error stream, in the same words.
void LinuxCrashEnv::ShowMessageBox(const char* text, const char* caption)
{
    DebugOutput("MessageBoxA: [");
    DebugOutput(caption);
    DebugOutput("] ");
    DebugOutput(text);
    DebugOutput("\n");
}

// Only reports how the load in Prepare() went; before that it answers kNoLibrary.
ICrashEnv::DumpLoad LinuxCrashEnv::OpenDumpWriter() { return m_dumpLoad; }

bool LinuxCrashEnv::WriteDump(int file, EXCEPTION_POINTERS* pointers, bool fullMemory)
{
    if (!m_pfnWriteDump) return false;
    // The thread id is the caller's, so this must run on the thread that the exception pointers
    // belong to.
    MINIDUMP_EXCEPTION_INFORMATION info{static_cast<DWORD>(syscall(SYS_gettid)), pointers, FALSE};
    return m_pfnWriteDump(nullptr, static_cast<DWORD>(getpid()), Win32FileHandle(file),
                          fullMemory ? MiniDumpWithFullMemory : MiniDumpNormal, pointers ? &info : nullptr, nullptr,
                          nullptr) != FALSE;
}

// Freeing the library would take the loader's lock; it stays loaded until the process ends.
void LinuxCrashEnv::CloseDumpWriter() {}

namespace {
// Defined ahead of the writer, which takes a reference to it on construction.
LinuxCrashEnv g_crashEnv;
CrashReportWriter g_crashWriter(g_crashEnv);
}  // namespace

int CrashReport(EXCEPTION_POINTERS* pointers, const char* where, const char* workFolder, int fullMemory)
{
    return g_crashWriter.Report(pointers, where, workFolder, fullMemory);
}

// Must run before a crash is reported: until then there is no user name, times are in UTC, the
// processor count is 0 and WriteDump() fails.
void PrepareCrashReport() { g_crashEnv.Prepare(); }
