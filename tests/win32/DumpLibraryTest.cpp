// The dump library as LoadLibraryA("DBGHELP.DLL") finds it: the file it writes holds the
// documented header and streams of the faulting thread, and nothing more.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "windows.h"

namespace {

// Copies the bytes instead of casting the pointer, since fields in the file need not be aligned
// for T. A read past the end gives a zero value, so a short file fails a comparison and does not
// read outside the string.
template <class T>
T Read(const std::string& data, size_t at)
{
    T value{};
    if (at + sizeof(T) <= data.size()) std::memcpy(&value, data.data() + at, sizeof(T));
    return value;
}

}  // namespace

TEST(DumpLibrary, WritesTheFaultingThreadsRecordRegistersModulesAndStack)
{
    HMODULE library = LoadLibraryA("DBGHELP.DLL");
    ASSERT_TRUE(library) << "found beside the layer";
    auto write = reinterpret_cast<MINIDUMPWRITEDUMP>(GetProcAddress(library, "MiniDumpWriteDump"));
    ASSERT_TRUE(write);

    // A known pattern on this thread's own stack. The stack pointer in the context is aimed at it
    // below, so the stack stream must begin with these 64 bytes.
    volatile char marker[64];
    std::memset(const_cast<char*>(marker), 'M', sizeof marker);
    EXCEPTION_RECORD rec{};
    rec.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    rec.ExceptionAddress = reinterpret_cast<void*>(0x1234);
    rec.NumberParameters = 2;
    // For an access violation, 1 in the first parameter means a write.
    rec.ExceptionInformation[0] = 1;
    CONTEXT ctx{};
    ctx.Eip = 0x1234;
    ctx.Esp = reinterpret_cast<DWORD_PTR>(marker);
    EXCEPTION_POINTERS pointers{&rec, &ctx};
    // The thread id 77 is made up and must come back in the header. FALSE says that the exception
    // pointers belong to this process.
    MINIDUMP_EXCEPTION_INFORMATION info{77, &pointers, FALSE};

    FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    ASSERT_TRUE(write(nullptr, 4321, Win32FileHandle(fileno(file)), MiniDumpNormal, &info, nullptr, nullptr));
    std::fflush(file);
    std::string data;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) data.push_back(static_cast<char>(c));
    std::fclose(file);
    FreeLibrary(library);

    ASSERT_GE(data.size(), 28u);
    // The explicit length of 8 keeps the closing zero byte as part of the comparison.
    EXPECT_EQ(data.compare(0, 8, std::string("GCCRASH\0", 8)), 0);
    EXPECT_EQ(Read<uint32_t>(data, 8), 1u);
    EXPECT_EQ(Read<uint32_t>(data, 12), 4321u);
    EXPECT_EQ(Read<uint32_t>(data, 16), 77u);
    EXPECT_EQ(Read<uint32_t>(data, 20), static_cast<uint32_t>(MiniDumpNormal));
    // This count closes the header: 8 bytes of mark and five 32-bit numbers make 28 bytes.
    ASSERT_EQ(Read<uint32_t>(data, 24), 4u);
    std::map<uint32_t, std::string> streams;
    size_t at = 28;
    for (int i = 0; i < 4; ++i) {
        // Each stream has a 12-byte head, a 32-bit kind and a 64-bit length, followed directly by
        // its data with no padding. The length is checked against the file before the data is cut
        // out.
        uint32_t kind = Read<uint32_t>(data, at);
        uint64_t length = Read<uint64_t>(data, at + 4);
        ASSERT_LE(at + 12 + length, data.size());
        streams[kind] = data.substr(at + 12, length);
        at += 12 + length;
    }
    EXPECT_EQ(at, data.size()) << "nothing after the streams";
    EXPECT_EQ(Read<uint32_t>(streams[1], 0), EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(Read<uint64_t>(streams[1], 8), 0x1234u);
    // Registers are stored as 64-bit slots. Eip is in slot 7, at byte 56.
    EXPECT_EQ(Read<uint64_t>(streams[2], 7 * 8), 0x1234u) << "Eip";
    EXPECT_NE(streams[3].find("libwin32.so"), std::string::npos);
    // The stack stream starts with the 64-bit address it was copied from, so the copied bytes
    // begin at offset 8.
    EXPECT_EQ(Read<uint64_t>(streams[4], 0), reinterpret_cast<uint64_t>(marker));
    EXPECT_EQ(streams[4].compare(8, sizeof marker, std::string(sizeof marker, 'M')), 0);
}
