// The layer's dump library. It runs inside a crash handler: no heap, fixed buffers, plain
// system calls (the file format is documented in win32_minidump.h).
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

#include "win32_memory_map.h"
#include "win32_minidump.h"

namespace {

// A dump is written front to back in one pass: a header, then streams that each begin with their
// kind and length. To know the lengths without seeking back, MiniDumpWriteDump first reads the
// memory map into g_regions, copies the stack into g_stack and walks the modules once to measure
// them. The two buffers are shared by all calls without a lock, so calls must not overlap.
// DumpFile remembers a failed write, and the result is checked once at the end.
constexpr uint32_t kExceptionStream = 1;
constexpr uint32_t kContextStream = 2;
constexpr uint32_t kModuleStream = 3;
constexpr uint32_t kStackStream = 4;
constexpr size_t kStackLimit = 64 * 1024;
constexpr int kMaxRegions = 2048;

// Static because a table of this size could overrun what is left of the crashing thread's stack.
// The helpers see just the first count entries as filled.
Win32MapRegion g_regions[kMaxRegions];
unsigned char g_stack[kStackLimit];

// Failure is sticky: after one failed write, later ones do nothing, so callers need to test only
// Ok at the end. The descriptor is borrowed and is not closed here.
class DumpFile {
public:
    explicit DumpFile(int fd) : m_fd(fd) {}
    void Bytes(const void* data, size_t size)
    {
        const char* p = static_cast<const char*>(data);
        while (m_ok && size > 0) {
            // write may take fewer bytes than asked, so the loop goes on from where it stopped.
            ssize_t n = write(m_fd, p, size);
            if (n <= 0) {
                m_ok = false;
                break;
            }
            p += n;
            size -= static_cast<size_t>(n);
        }
    }
    template <class T>
    void Number(T value)
    {
        unsigned char bytes[sizeof(T)];
        // Writes the lowest byte first whatever the machine's order: the uint16_t 0x0102 becomes
        // 02 01. Widening to 64 bits first keeps shifts of up to 56 bits valid.
        for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(value) >> (8 * i));
        Bytes(bytes, sizeof bytes);
    }
    // The length counts the payload only, not these 12 bytes, and must equal what the caller
    // writes next.
    void Stream(uint32_t kind, uint64_t length)
    {
        Number<uint32_t>(kind);
        Number<uint64_t>(length);
    }
    bool Ok() const { return m_ok; }

private:
    int m_fd;
    bool m_ok = true;
};

// Regions of one mapped file, from the first one that maps its start.
struct ModuleSpan {
    uintptr_t base;
    uintptr_t end;
    const char* path;
};

// Finds the next module at or after from and returns the index to continue at, or -1 when there is
// none. If regions 3 to 5 map one file and 3 has offset 0, the span runs from the start of 3 to
// the end of 5 and the result is 6.
int NextModule(int count, int from, ModuleSpan& span)
{
    for (int i = from; i < count; ++i) {
        const Win32MapRegion& r = g_regions[i];
        // Skips anonymous and special regions, and pieces of a file that do not map its start.
        if (r.path[0] != '/' || r.fileOffset != 0) continue;
        span = {r.start, r.end, r.path};
        int j = i + 1;
        while (j < count && std::strcmp(g_regions[j].path, r.path) == 0) span.end = g_regions[j++].end;
        return j;
    }
    return -1;
}

// The end address is exclusive; an address outside every region gives null.
const Win32MapRegion* RegionOf(int count, uintptr_t address)
{
    for (int i = 0; i < count; ++i)
        if (address >= g_regions[i].start && address < g_regions[i].end) return &g_regions[i];
    return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL WINAPI MiniDumpWriteDump(
    HANDLE /*hProcess*/, DWORD processId, HANDLE hFile, MINIDUMP_TYPE dumpType,
    const MINIDUMP_EXCEPTION_INFORMATION* exceptionParam, const void* /*userStreamParam*/,
    const void* /*callbackParam*/)
{
    int fd = Win32FileDescriptor(hFile);
    if (fd < 0) return FALSE;
    // Each pointer may be null, and its part of the dump is then left out.
    const EXCEPTION_POINTERS* pointers = exceptionParam ? exceptionParam->ExceptionPointers : nullptr;
    const EXCEPTION_RECORD* record = pointers ? pointers->ExceptionRecord : nullptr;
    const CONTEXT* context = pointers ? pointers->ContextRecord : nullptr;
    int regionCount = Win32ReadMemoryMap(g_regions, kMaxRegions);

    // Without a context the stack is taken from this function's own frame.
    uintptr_t stackStart = context ? static_cast<uintptr_t>(context->Esp)
                                   : reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    size_t stackLength = 0;
    if (const Win32MapRegion* region = RegionOf(regionCount, stackStart)) {
        // The stack grows downwards, so the part in use runs from the stack pointer up to the
        // region's end. With 100 KiB there, the 64 KiB nearest the pointer are kept.
        stackLength = region->end - stackStart;
        if (stackLength > kStackLimit) stackLength = kStackLimit;
        // If the copy fails, the stack stream is still written, with its address alone.
        if (!Win32ReadMemory(stackStart, g_stack, stackLength)) stackLength = 0;
    }

    uint32_t moduleCount = 0;
    // Starts with the 4 bytes of the module count. One module with a 9-character path adds 8 + 8 +
    // 2 + 9 = 27, which makes 31.
    uint64_t moduleBytes = 4;
    ModuleSpan span{};
    for (int at = 0; (at = NextModule(regionCount, at, span)) >= 0;) {
        ++moduleCount;
        moduleBytes += 8 + 8 + 2 + std::strlen(span.path);
    }

    DumpFile file(fd);
    // Seven letters and the terminating zero make the 8 bytes.
    file.Bytes("GCCRASH", 8);
    file.Number<uint32_t>(1);
    file.Number<uint32_t>(processId);
    file.Number<uint32_t>(exceptionParam ? exceptionParam->ThreadId : static_cast<DWORD>(syscall(SYS_gettid)));
    file.Number<uint32_t>(static_cast<uint32_t>(dumpType));
    // The module and stack streams are always written, hence the 2; the other two depend on their
    // pointers.
    file.Number<uint32_t>((record ? 1 : 0) + (context ? 1 : 0) + 2);
    if (record) {
        file.Stream(kExceptionStream, 4 + 4 + 8 + 4 + 8 * EXCEPTION_MAXIMUM_PARAMETERS);
        file.Number<uint32_t>(record->ExceptionCode);
        file.Number<uint32_t>(record->ExceptionFlags);
        file.Number<uint64_t>(reinterpret_cast<uintptr_t>(record->ExceptionAddress));
        file.Number<uint32_t>(record->NumberParameters);
        // All slots are written, not just NumberParameters of them, so the length above stays
        // constant.
        for (ULONG_PTR parameter : record->ExceptionInformation) file.Number<uint64_t>(parameter);
    }
    if (context) {
        // Twelve registers at 8 bytes each; the count must change with the list below.
        file.Stream(kContextStream, 12 * 8);
        for (DWORD_PTR value : {context->Edi, context->Esi, context->Ebx, context->Edx, context->Ecx, context->Eax,
                                context->Ebp, context->Eip, context->SegCs, context->EFlags, context->Esp,
                                context->SegSs})
            file.Number<uint64_t>(value);
    }
    file.Stream(kModuleStream, moduleBytes);
    file.Number<uint32_t>(moduleCount);
    // Must visit the same modules as the measuring pass, since their total length is already
    // written; g_regions is not changed in between.
    for (int at = 0; (at = NextModule(regionCount, at, span)) >= 0;) {
        size_t length = std::strlen(span.path);
        file.Number<uint64_t>(span.base);
        file.Number<uint64_t>(span.end - span.base);
        file.Number<uint16_t>(static_cast<uint16_t>(length));
        file.Bytes(span.path, length);
    }
    file.Stream(kStackStream, 8 + stackLength);
    file.Number<uint64_t>(stackStart);
    file.Bytes(g_stack, stackLength);
    return file.Ok() ? TRUE : FALSE;
}
