// The crash report's text over a made-up process: its sections and their exact lines, the
// degraded forms, the buffer, the once-only rule and the file names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeCrashEnv.h"
#include "core/CrashReport.h"
#include "core/CrashTexts.h"

namespace {

// Small addresses, so the report has to pad them to eight digits, as in 0x00401000.
constexpr uintptr_t kCode = 0x401000;
constexpr uintptr_t kStack = 0x7f00;
const char* const kWork = "/work/game/";
// Both names carry the fake clock's time, 2026-03-04 05:06:07, padded with zeros; the report's own
// text shows the same date unpadded, as 3/4/2026.
const std::string kReportName = "/work/game/Dump/ERRORLOG 20260304 050607.log";
const std::string kDumpName = "/work/game/Dump/CRASH 20260304 050607.dmp";

// Holds the basic crash, a write to address 0 by code in client.exe. The pointers refer to rec and
// ctx, so a test may change either right up to its call of Report. env is declared before writer
// because members are built in that order and the writer is made from it.
class CrashReportTest : public ::testing::Test {
protected:
    CrashReportTest()
    {
        rec.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        rec.ExceptionAddress = reinterpret_cast<void*>(kCode);
        rec.NumberParameters = 2;
        // For an access violation the first value is the kind of access and the second the
        // address: 1 and 0 become "Write to location 00000000".
        rec.ExceptionInformation[0] = 1;
        rec.ExceptionInformation[1] = 0;
        ctx.Eip = kCode;
        ctx.Esp = kStack;
        ctx.SegCs = 0x23;
        ctx.SegSs = 0x2b;
        ctx.Eax = 0x11;
        // Wider than 32 bits, to show that a register is printed whole and not cut to eight
        // digits.
        ctx.Edi = 0x1234567890ull;
        env.SetBytes(kCode, {0x55, 0x8b, 0xec, 0x00, 0xff, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90,
                             0xa0, 0xb0});
        // The module covers 0x400000 up to 0x410000, so the fault address lies inside it and can
        // be given a module name.
        env.AddModule(kCode - 0x1000, 0x10000, "C:\\Games\\Stellhorn\\client.exe");
    }

    // The result is 1 when a report was written and 0 when none was.
    int Report(const char* work = kWork) { return writer->Report(&pointers, "_tWinMain", work, 0); }
    std::string Text() { return env.files[kReportName]; }

    FakeCrashEnv env;
    EXCEPTION_RECORD rec{};
    CONTEXT ctx{};
    EXCEPTION_POINTERS pointers{&rec, &ctx};
    std::unique_ptr<CrashReportWriter> writer = std::make_unique<CrashReportWriter>(env);
};

TEST_F(CrashReportTest, WriteToZeroGivesEverySectionInOrderThenTheDump)
{
    // Four bytes with the stack's end right behind them give one word. It is read little-endian,
    // so "abcd" prints as 64636261, and the rest of the row is padded up to the text column.
    env.SetBytes(kStack, {'a', 'b', 'c', 'd'});
    env.stackEnd = kStack + 4;
    ASSERT_EQ(Report(), 1);
    // The work folder becomes the current folder, and "Dump/" is made below it.
    EXPECT_EQ(env.currentFolder, kWork);
    EXPECT_EQ(env.folders.at(0), "/work/game/Dump/");
    const std::string expected =
        "client caused an Access Violation (0xc0000005) \r\nin module client.exe at 0023:00401000.\r\n\r\n"
        "Exception handler called in _tWinMain.\r\n"
        "Error occurred at 3/4/2026 05:06:07.\r\n"
        "C:\\Games\\Stellhorn\\client.exe, run by player.\r\n"
        "Operating system:  Linux (6.1.66).\r\n"
        "4 processor(s), type 8664.\r\n"
        "37% memory in use.\r\n"
        "8192 MBytes physical memory.\r\n"
        "3073 MBytes physical memory free.\r\n"
        "0 MBytes paging file.\r\n"
        "0 MBytes paging file free.\r\n"
        "0 MBytes user address space.\r\n"
        "0 MBytes user address space free.\r\n"
        "Write to location 00000000 caused an access violation.\r\n"
        "\r\nContext:\r\n"
        "EDI:    0x1234567890  ESI: 0x00000000  EAX:   0x00000011\r\n"
        "EBX:    0x00000000  ECX: 0x00000000  EDX:   0x00000000\r\n"
        "EIP:    0x00401000  EBP: 0x00000000  SegCs: 0x00000023\r\n"
        "EFlags: 0x00000000  ESP: 0x00007f00  SegSs: 0x0000002b\r\n"
        "\r\nBytes at CS:EIP:\r\n"
        "55 8b ec 00 ff 10 20 30 40 50 60 70 80 90 a0 b0 "
        "\r\n\r\nStack:\r\n"
        "0x00007f00: 64636261                            abcd\r\n"
        "\r\n"
        "Module 1\r\n"
        "C:\\Games\\Stellhorn\\client.exe\r\n"
        "Image Base: 0x00400000  Image Size: 0x00010000\r\n"
        "Checksum:   0x00000000  Time Stamp: 0x00000000\r\n"
        "File Size:  0           File Time:  \r\n"
        "Version Information:\r\n"
        "   Company:    \r\n"
        "   Product:    \r\n"
        "   FileDesc:   \r\n"
        "   FileVer:    0.0.0.0\r\n"
        "   ProdVer:    0.0.0.0\r\n"
        "\r\n"
        "\r\n===== [end of ERRORLOG] =====\r\n";
    EXPECT_EQ(Text(), expected);
    EXPECT_EQ(env.files[kDumpName], "DUMP");
    EXPECT_EQ(env.debug, std::vector<std::string>{"writing minidump\r\n"});

    // Only the first crash of a process is reported; the folder is still made.
    env.now.second = 9;
    // The changed second would give new file names, so a count still at two shows that nothing
    // more was written, rather than that the first report was overwritten.
    EXPECT_EQ(Report(), 0);
    EXPECT_EQ(env.files.size(), 2u);
    EXPECT_EQ(env.folders.size(), 2u);
}

TEST_F(CrashReportTest, ExceptionLineAndAccessLineFollowTheRecord)
{
    // The access line needs both the access violation code and at least two parameters: the row
    // with one parameter and the stack overflow with two have none. Access 0 reads as "Read"; the
    // other values tried, 1 and 8, read as "Write".
    const struct {
        DWORD code;
        DWORD parameters;
        ULONG_PTR access;
        ULONG_PTR address;
        const char* first;
        const char* accessLine;  // null: no such line
    } cases[] = {
        {0x12345678, 2, 1, 0, "client caused an Unknown exception type (0x12345678) ", nullptr},
        {EXCEPTION_ACCESS_VIOLATION, 2, 0, 0xdeadbeef, "client caused an Access Violation (0xc0000005) ",
         "Read from location deadbeef caused an access violation.\r\n"},
        {EXCEPTION_ACCESS_VIOLATION, 2, 8, 0x10, "client caused an Access Violation (0xc0000005) ",
         "Write to location 00000010 caused an access violation.\r\n"},
        {EXCEPTION_ACCESS_VIOLATION, 1, 1, 0, "client caused an Access Violation (0xc0000005) ", nullptr},
        {EXCEPTION_FLT_DIVIDE_BY_ZERO, 0, 0, 0, "client caused a Float Divide by Zero (0xc000008e) ", nullptr},
        {EXCEPTION_STACK_OVERFLOW, 2, 1, 0x7000, "client caused a Stack Overflow (0xc00000fd) ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Each row needs its own writer, since a writer reports only once, and its own environment
        // so that files of earlier rows can't be mistaken for its own.
        FakeCrashEnv fresh;
        // A path with forward slashes and no extension: program and module are then both called
        // "client", whereas client.exe gives "client" and "client.exe".
        fresh.AddModule(kCode - 0x1000, 0x10000, "/opt/stellhorn/client");
        CrashReportWriter one(fresh);
        rec.ExceptionCode = c.code;
        rec.NumberParameters = c.parameters;
        rec.ExceptionInformation[0] = c.access;
        rec.ExceptionInformation[1] = c.address;
        ASSERT_EQ(one.Report(&pointers, "_tWinMain", kWork, 0), 1);
        const std::string text = fresh.files[kReportName];
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // of how the text begins.
        EXPECT_EQ(text.rfind(c.first, 0), 0u) << text.substr(0, 80);
        EXPECT_NE(text.find("\r\nin module client at 0023:00401000.\r\n"), std::string::npos);
        // The search is case-sensitive: the first line says "Access Violation" in capitals, so
        // only the access line can match.
        EXPECT_EQ(text.find("caused an access violation") != std::string::npos, c.accessLine != nullptr);
        if (c.accessLine) {
            // Also fixes the place of the line, directly between the memory figures and the
            // register block.
            EXPECT_NE(text.find(std::string("space free.\r\n") + c.accessLine + "\r\nContext:"), std::string::npos);
        }
    }
}

TEST_F(CrashReportTest, UnreadableInstructionsAndUnknownPlaceDegrade)
{
    env.memory.clear();
    // Only the third byte can be read. The bytes are tried one by one, so it is still shown
    // between the question marks instead of the whole row being lost.
    env.SetBytes(kCode + 2, {0xcc});
    // Without modules, a program path or a user name, each of these places in the text falls back
    // to "Unknown".
    env.modules.clear();
    env.program.clear();
    env.user.clear();
    ASSERT_EQ(Report(), 1);
    const std::string text = Text();
    EXPECT_EQ(text.rfind("Unknown caused an Access Violation (0xc0000005) \r\nin module Unknown at 0023:00401000.", 0), 0u);
    EXPECT_NE(text.find("Unknown, run by Unknown.\r\n"), std::string::npos);
    EXPECT_NE(text.find("Bytes at CS:EIP:\r\n?? ?? cc ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? \r\n\r\nStack:\r\n\r\n"),
              std::string::npos)
        << "no stack range: an empty stack block";
    // The capital letter matters: "in module Unknown" is still in the text, but no numbered module
    // block may be.
    EXPECT_EQ(text.find("Module "), std::string::npos);

    // An environment with nothing set up at all still gets its report, with sixteen unreadable
    // bytes.
    FakeCrashEnv blank;
    CrashReportWriter other(blank);
    ASSERT_EQ(other.Report(&pointers, "_tWinMain", kWork, 0), 1);
    std::string none = "Bytes at CS:EIP:\r\n";
    for (int i = 0; i < 16; ++i) none += "?? ";
    EXPECT_NE(blank.files[kReportName].find(none + "\r\n"), std::string::npos);
}

TEST_F(CrashReportTest, StackRowsArePaddedShownAsTextAndCapped)
{
    // Six words: a full row and a row of two, with control bytes and 127 shown as ".".
    env.SetBytes(kStack, {'A', 0x00, 0x1f, 0x7f, 'B', 'C', 'D', 'E', 0x20, 0x7e, 0x80, 'F', 1, 2, 3, 4,
                          'x', 'y', 'z', 'w', 0xff, 0x0a, 'q', 'r'});
    // A row holds four words, so these 24 bytes fill one row and leave two words for a second row
    // at 0x7f10.
    env.stackEnd = kStack + 24;
    ASSERT_EQ(Report(), 1);
    // Each missing word leaves nine spaces, its eight digits and a gap; two of them make 18, which
    // keeps the text column in line.
    const std::string row2 = std::string("0x00007f10: 777a7978 72710aff ") + std::string(18, ' ') + "xyzw\xff.qr\r\n";
    // Bytes from 0x80 up go into the text column unchanged, unlike control bytes. The literal is
    // split after \x80 so that the "F" isn't taken as part of the escape.
    EXPECT_NE(Text().find("\r\n\r\nStack:\r\n"
                          "0x00007f00: 7f1f0041 45444342 46807e20 04030201 A...BCDE ~\x80" "F....\r\n" +
                          row2 + "\r\nModule 1"),
              std::string::npos)
        << Text();

    // A long stack stops 0x3000 bytes above the stack pointer.
    FakeCrashEnv deep;
    // The readable stack is longer than the limit, so only the limit can end the rows: 0x7f00 plus
    // 0x3000 is 0xaf00, which makes 0xaef0 the last row.
    for (uintptr_t a = kStack; a < kStack + 0x5000; ++a) deep.memory[a] = 'k';
    deep.stackEnd = kStack + 0x5000;
    CrashReportWriter one(deep);
    ASSERT_EQ(one.Report(&pointers, "_tWinMain", kWork, 0), 1);
    const std::string text = deep.files[kReportName];
    EXPECT_NE(text.find("0x0000aef0: "), std::string::npos);
    EXPECT_EQ(text.find("0x0000af00: "), std::string::npos);

    // A stack overflow stops in the unreadable guard page below the stack: the rows begin at
    // the first one that can be read.
    FakeCrashEnv overflow;
    // The first 64 bytes above the stack pointer can't be read, and the 32 bytes after them make
    // exactly two rows, at 0x7f40 and 0x7f50.
    for (uintptr_t a = kStack + 0x40; a < kStack + 0x60; ++a) overflow.memory[a] = 'g';
    overflow.stackEnd = kStack + 0x60;
    CrashReportWriter guarded(overflow);
    ASSERT_EQ(guarded.Report(&pointers, "_tWinMain", kWork, 0), 1);
    EXPECT_NE(overflow.files[kReportName].find("\r\n\r\nStack:\r\n0x00007f40: 67676767 "), std::string::npos)
        << overflow.files[kReportName];
    EXPECT_NE(overflow.files[kReportName].find("\r\n0x00007f50: 67676767 "), std::string::npos);
}

TEST_F(CrashReportTest, ModulesAreNumberedFromOneByBase)
{
    env.modules.clear();
    // Added out of order, so the numbers in the report can only come from sorting by base address.
    env.AddModule(0x30000, 0x1000, "/lib/third.so");
    env.AddModule(0x10000, 0x1000, "/lib/first.so");
    env.AddModule(0x20000, 0x2000, "/lib/second.so");
    // Index 2 is the order of adding; by base address this module comes second, hence "Module 2"
    // below.
    CrashModule& second = env.modules[2];
    second.checksum = 0xabc;
    second.timeStamp = 0x5f000000;
    second.fileOpened = true;
    second.fileSize = 123456;
    // The odd second is deliberate: the file time is printed in steps of two seconds, so 59 is
    // expected as 58.
    second.fileTime = {2025, 12, 31, 23, 59, 59};
    const uint16_t fileVersion[4] = {1, 2, 3, 4};
    // The largest 16-bit value shows that version parts are printed unsigned.
    const uint16_t productVersion[4] = {5, 6, 7, 65535};
    std::memcpy(second.fileVersion, fileVersion, sizeof fileVersion);
    std::memcpy(second.productVersion, productVersion, sizeof productVersion);
    // Too long on purpose: 197 of the 300 characters reach the report, and the lines after it must
    // still be intact.
    std::snprintf(second.company, sizeof second.company, "%s", std::string(300, 'c').c_str());
    std::snprintf(second.product, sizeof second.product, "Stellhorn");
    std::snprintf(second.description, sizeof second.description, "Game client");
    ASSERT_EQ(Report(), 1);
    const std::string text = Text();
    EXPECT_LT(text.find("Module 1\r\n/lib/first.so\r\n"), text.find("Module 2\r\n/lib/second.so\r\n"));
    EXPECT_LT(text.find("Module 2\r\n"), text.find("Module 3\r\n/lib/third.so\r\n"));
    const std::string block = "Module 2\r\n/lib/second.so\r\n"
                              "Image Base: 0x00020000  Image Size: 0x00002000\r\n"
                              "Checksum:   0x00000abc  Time Stamp: 0x5f000000\r\n"
                              "File Size:  123456      File Time:  12/31/2025 23:59:58\r\n"
                              "Version Information:\r\n"
                              "   Company:    " + std::string(197, 'c') + "\r\n"
                              "   Product:    Stellhorn\r\n"
                              "   FileDesc:   Game client\r\n"
                              "   FileVer:    1.2.3.4\r\n"
                              "   ProdVer:    5.6.7.65535\r\n\r\n";
    EXPECT_NE(text.find(block), std::string::npos) << text;
    EXPECT_NE(text.find("in module Unknown at"), std::string::npos) << "no module holds the address";
}

TEST_F(CrashReportTest, ReportLongerThanTheBufferIsWrittenWhole)
{
    env.modules.clear();
    // Bases rise with i, so module 59 becomes number 60, and the blocks together overflow the
    // report buffer several times.
    for (int i = 0; i < 60; ++i) env.AddModule(0x100000 * static_cast<uintptr_t>(i + 1), 0x1000, "/lib/libmodule" + std::to_string(i) + ".so");
    ASSERT_EQ(Report(), 1);
    const std::string text = Text();
    // More than twice the buffer means it was emptied and used again, with no text dropped in
    // between.
    EXPECT_GT(text.size(), CrashReportWriter::kBufferSize * 2);
    EXPECT_NE(text.find("Module 60\r\n/lib/libmodule59.so\r\n"), std::string::npos);
    const std::string end = "\r\n\r\n===== [end of ERRORLOG] =====\r\n";
    // The closing line stands at the very end, so the last, partly filled buffer is written out
    // too.
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    EXPECT_GT(env.writeSizes.size(), 2u);
    // No single write may exceed the buffer, or the report would have been gathered somewhere
    // else.
    for (size_t size : env.writeSizes) EXPECT_LE(size, CrashReportWriter::kBufferSize);
}

TEST_F(CrashReportTest, OverlongPathsWriteNothing)
{
    // This is 252 characters with its slashes, too long already as a folder.
    const std::string longFolder = "/" + std::string(250, 'f') + "/";
    EXPECT_EQ(Report(longFolder.c_str()), 0);
    // 240 characters fit the folder but not the report's name after "Dump/".
    const std::string folder = "/" + std::string(238, 'g') + "/";
    // "Dump/" adds 5 characters and the report's name 28, so 240 grows to 273. The path is refused
    // as a whole, because a cut one would name a different file.
    EXPECT_EQ(Report(folder.c_str()), 0);
    EXPECT_TRUE(env.files.empty());
    EXPECT_EQ(env.debug.back(), "Error creating exception report\r\n");
}

TEST_F(CrashReportTest, TakenNamesGetTheProcessId)
{
    // Both names exist already, as after another crash in the same second. Neither file may be
    // overwritten; the process id, 4321 here, goes in before the extension.
    env.files[kReportName] = "first";
    env.files[kDumpName] = "first dump";
    ASSERT_EQ(Report(), 1);
    EXPECT_EQ(env.files[kReportName], "first");
    EXPECT_EQ(env.files[kDumpName], "first dump");
    EXPECT_NE(env.files["/work/game/Dump/ERRORLOG 20260304 050607 4321.log"].find("[end of ERRORLOG]"), std::string::npos);
    EXPECT_EQ(env.files["/work/game/Dump/CRASH 20260304 050607 4321.dmp"], "DUMP");
}

TEST_F(CrashReportTest, MissingOrOldDumpLibraryIsShownToTheUser)
{
    // Each way of failing to load the dump library has its own message, shown in a box titled
    // "Load DbgHelp.dll". The text report doesn't depend on the library and still returns 1.
    const struct {
        ICrashEnv::DumpLoad load;
        const char* text;
    } cases[] = {
        {ICrashEnv::DumpLoad::kNoLibrary, "dbghelp.dll 文件不存在"},
        {ICrashEnv::DumpLoad::kNoFunction, "dbghelp.dll 文件太旧,不能支持MiniDumpWriteDump函数"},
    };
    for (const auto& c : cases) {
        FakeCrashEnv fresh;
        fresh.dumpLoad = c.load;
        CrashReportWriter one(fresh);
        ASSERT_EQ(one.Report(&pointers, "_tWinMain", kWork, 0), 1) << "the text report stands";
        ASSERT_EQ(fresh.boxes.size(), 1u);
        EXPECT_EQ(fresh.boxes[0].first, c.text);
        EXPECT_EQ(fresh.boxes[0].second, "Load DbgHelp.dll");
        EXPECT_EQ(fresh.dumpsWritten, 0);
        // "writing minidump" is not announced either, so the library is checked before that line
        // is sent.
        EXPECT_TRUE(fresh.debug.empty());
    }
}

TEST(CrashTexts, WindowsSystemNames)
{
    // The rows stand on both sides of the limits: build 950 of 4.0 is plain Windows 95 and 951 is
    // SP1, while 1080 of 4.3 is SP1 and 1081 is OSR2. The build with high bits set would pass the
    // 2222 of Windows 98 SE if compared whole. Versions outside the table, such as 6.1 or 4.50,
    // are unknown rather than taken for the nearest one, and the same numbers on another platform
    // don't match.
    const struct {
        DWORD platform, major, minor, build;
        const char* name;
    } cases[] = {
        {kPlatformWindows9x, 4, 0, 950, "Windows 95"},
        {kPlatformWindows9x, 4, 0, 951, "Windows 95 SP1"},
        {kPlatformWindows9x, 4, 3, 1080, "Windows 95 SP1"},
        {kPlatformWindows9x, 4, 3, 1081, "Windows 95 OSR2"},
        {kPlatformWindows9x, 4, 10, 1998, "Windows 98"},
        {kPlatformWindows9x, 4, 10, 0x040A0000 | 2182, "Windows 98 SP1"},  // only the low 16 bits count
        {kPlatformWindows9x, 4, 10, 2222, "Windows 98 SE"},
        {kPlatformWindows9x, 4, 90, 3000, "Windows ME"},
        {kPlatformNT, 3, 51, 1057, "Windows NT 3.51"},
        {kPlatformNT, 4, 0, 1381, "Windows NT 4"},
        {kPlatformNT, 5, 0, 2195, "Windows 2000"},
        {kPlatformNT, 5, 1, 2600, "Windows XP"},
        {kPlatformNT, 5, 2, 3790, "Windows 2003 Server"},
        {kPlatformCE, 6, 0, 0, "Windows CE"},
        {kPlatformNT, 6, 1, 7601, "unknown Windows version"},
        {kPlatformWindows9x, 4, 50, 0, "unknown Windows version"},
        {kPlatformWin32s, 4, 0, 950, "unknown Windows version"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(WindowsSystemName(c.platform, c.major, c.minor, c.build), c.name)
            << c.platform << " " << c.major << "." << c.minor << "." << c.build;
}

}  // namespace
