/*
 * Runs the log against a real file and a loopback datagram socket, and checks what reaches each of
 * them. The fixture restarts the process-wide log for each test, and StartUp gives it the usual
 * two-step configuration. Server lines are read back as datagrams with a 12-byte header, file
 * lines by closing the log and reading the file. A replaceable wall clock makes the time stamps
 * predictable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>

#include "core/Log.h"
#include "core/LogOut.h"
#include "support/LoopbackSockets.h"

namespace {

// Reads a little-endian value: the bytes F4 07 00 00 give 2036. The top byte is widened to
// unsigned first, so that shifting it by 24 cannot overflow a signed int. The caller must make
// sure four bytes exist at that offset.
int32_t ReadInt32(const std::vector<uint8_t>& d, size_t at)
{
    return static_cast<int32_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24));
}

// Skips the header of three 32-bit numbers: line length, module and level. The datagram must hold
// at least those 12 bytes.
std::string LineOf(const std::vector<uint8_t>& d) { return std::string(d.begin() + 12, d.end()); }

// A log started the way the shell starts it, with its server on a port of the test's own.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stamps show local time, so the zone is pinned to UTC to make fixed clock values give the
        // same hours on every machine.
        setenv("TZ", "UTC", 1);
        tzset();
        // The log's state outlives a fixture object, so anything still running is shut down before
        // the port is changed.
        LogShutdown();
        LogSetServerPort(m_server.Port());
        m_file = m_folder.Path() / "log" / "kvl.log";
    }
    // The log is closed while the folder and socket still exist, and the clock is reset so that a
    // fixed time does not leak into the next test.
    void TearDown() override
    {
        LogShutdown();
        Win32ClearTestWallClock();
    }
    // The two calls add up: the first sends levels 0 to 3 to the server, the second adds the file
    // for levels 0 and 1. The order matters for the threshold, which keeps the last level given,
    // here 1.
    void StartUp()
    {
        LogInit(m_file.string().c_str());
        LogConfigure(3, "LOGSERVER");
        LogConfigure(1, "LOGSERVER,FILE");
    }
    void FixWallClock(int64_t ms) { Win32SetTestWallClock([ms] { return ms; }); }
    // The datagrams up to and including the sentinel line, which the caller logs last.
    std::vector<std::vector<uint8_t>> DatagramsUntilSentinel()
    {
        // The sentinel marks the end of the output, so a test need not wait for silence to know
        // that nothing more is coming. It is part of the returned list, and its level must be
        // configured for the server.
        LogPrintf(LOG_MAIN, LOG_ERR, "sentinel");
        std::vector<std::vector<uint8_t>> all;
        while (auto d = m_server.Receive()) {
            all.push_back(*d);
            if (LineOf(*d).find("sentinel") != std::string::npos)
                break;
        }
        return all;
    }
    // Shuts the log down, so a test that wants to log again afterwards has to call StartUp once
    // more.
    std::string FileText()
    {
        LogShutdown();  // closing writes out what the C library still buffers
        return gctest::ReadWholeFile(m_file);
    }

    gctest::TempFolder m_folder;
    gctest::LoopbackSocket m_server{SOCK_DGRAM};
    std::filesystem::path m_file;
};

TEST_F(LogTest, ErrLineReachesFileAndServerInItsLayout)
{
    FixWallClock(3661007);  // 01:01:01 and 7 ms
    StartUp();
    LogPrintf(LOG_NETWORK, LOG_ERR, "connect %s %d", "gamehost", 5);
    // Milliseconds are not padded with zeros: 7 stays "7".
    const std::string line = "[01:01:01 7] NETWORK(ERR): connect gamehost 5\r\n";

    auto d = m_server.Receive();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->size(), line.size() + 12);
    // The length field counts the line with its CR and LF but not the 12 header bytes.
    EXPECT_EQ(ReadInt32(*d, 0), static_cast<int32_t>(line.size()));
    EXPECT_EQ(ReadInt32(*d, 4), LOG_NETWORK);
    EXPECT_EQ(ReadInt32(*d, 8), LOG_ERR);
    EXPECT_EQ(LineOf(*d), line);
    EXPECT_EQ(FileText(), line);
}

TEST_F(LogTest, LinesAreOnDiskWhileTheLogIsOpen)
{
    // What a killed process leaves: the file as it stands, read without closing the log.
    LogInit(m_file.string().c_str());
    LogConfigure(LOG_INFO, "FILE");
    const struct {
        int level;
        const char* text;
    } lines[] = {{LOG_ERR, "error line"}, {LOG_INFO, "info line"}, {LOG_FATAL, "fatal line"}};
    // The file is read directly after each line, since FileText would close the log and so hide
    // text that was still buffered.
    for (const auto& l : lines) {
        LogPrintf(LOG_MAIN, l.level, "%s", l.text);
        EXPECT_NE(gctest::ReadWholeFile(m_file).find(l.text), std::string::npos) << l.text;
    }
}

TEST_F(LogTest, StampAndNamesOfEveryModuleAndLevel)
{
    struct Case {
        int64_t ms;
        int module;
        int level;
        const char* prefix;
    };
    // Only the time of day is shown: 1614834367089 ms is 18367 s and 89 ms into its day, which
    // gives 05:06:07 89. The value 86399999 is the last millisecond before midnight. WARN and
    // DEBUG lines go only to the server in this configuration, so the prefixes are compared there.
    const Case cases[] = {
        {0, LOG_MAIN, LOG_ERR, "[00:00:00 0] MAIN(ERR): "},
        {3661007, LOG_GRAPHIC, LOG_ERR, "[01:01:01 7] GRAPHIC(ERR): "},
        {86399999, LOG_ROLE, LOG_ERR, "[23:59:59 999] ROLE(ERR): "},
        {36000045, LOG_ANIMATION, LOG_WARN, "[10:00:00 45] ANIMATION(WARN): "},
        {1614834367089, LOG_SCRIPT, LOG_DEBUG, "[05:06:07 89] SCRIPT(DEBUG): "},
        {0, LOG_NETWORK, LOG_ERR, "[00:00:00 0] NETWORK(ERR): "},
        {0, LOG_PHYX, LOG_ERR, "[00:00:00 0] PHYX(ERR): "},
        {0, LOG_PLUGIN, LOG_ERR, "[00:00:00 0] PLUGIN(ERR): "},
        {0, LOG_RES, LOG_ERR, "[00:00:00 0] RES(ERR): "},
        {0, LOG_GUI, LOG_ERR, "[00:00:00 0] GUI(ERR): "},
        {0, LOG_SOUND, LOG_ERR, "[00:00:00 0] SOUND(ERR): "},
    };
    StartUp();
    for (const Case& c : cases) {
        FixWallClock(c.ms);
        LogPrintf(c.module, c.level, "x");
        auto d = m_server.Receive();
        ASSERT_TRUE(d) << c.prefix;
        EXPECT_EQ(LineOf(*d), std::string(c.prefix) + "x\r\n");
    }
}

TEST_F(LogTest, StartUpConfigurationDecidesTargetsPerLevel)
{
    StartUp();
    for (int level = 0; level < LOG_LEVEL_COUNT; ++level)
        LogPrintf(LOG_RES, level, "level %d", level);

    std::set<int> atServer;
    // The sentinel is logged under MAIN, so filtering on RES keeps its level out of the set.
    for (const auto& d : DatagramsUntilSentinel())
        if (ReadInt32(d, 4) == LOG_RES)
            atServer.insert(ReadInt32(d, 8));
    // The bits decide: a FATAL line still reaches both targets.
    EXPECT_EQ(atServer, (std::set<int>{LOG_FATAL, LOG_ERR, LOG_WARN, LOG_DEBUG}));

    for (int module = 0; module < LOG_MODULE_COUNT; ++module) {
        auto out = LogGetOutput(module);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->Threshold(), 1);
        // Bit 2 stands for the file and bit 4 for the server, so 6 means both. Levels 2 and 3 keep
        // their server bit although the threshold has dropped to 1.
        const int expected[LOG_LEVEL_COUNT] = {6, 6, 4, 4, 0};
        for (int level = 0; level < LOG_LEVEL_COUNT; ++level)
            EXPECT_EQ(out->Flags(level), expected[level]);
    }
    // This closes the log, so it comes after the checks on the running outputs.
    const std::string text = FileText();
    EXPECT_NE(text.find("RES(FATAL): level 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("RES(ERR): level 1\r\n"), std::string::npos);
    for (const char* absent : {"level 2", "level 3", "level 4"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;

}

TEST_F(LogTest, DroppedLines)
{
    const char* noFormat = nullptr;
    LogPrintf(LOG_MAIN, LOG_ERR, "before init");  // no sink yet
    LogInit(m_file.string().c_str());
    LogPrintf(LOG_MAIN, LOG_ERR, "before configure");  // no module settings yet
    LogConfigure(1, "LOGSERVER,FILE");
    LogPrintf(LOG_MAIN, LOG_ERR, noFormat);
    LogPrintf(LOG_MODULE_COUNT, LOG_ERR, "module too high");
    LogPrintf(-1, LOG_ERR, "module negative");
    LogPrintf(LOG_MAIN, LOG_LEVEL_COUNT, "level too high");
    LogPrintf(LOG_MAIN, -1, "level negative");

    // The sentinel arriving alone shows that none of the seven earlier calls got through, and that
    // the first two were not held back and sent once the log was ready.
    const auto datagrams = DatagramsUntilSentinel();
    ASSERT_EQ(datagrams.size(), 1u);
    const std::string text = FileText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_NE(text.find("MAIN(ERR): sentinel\r\n"), std::string::npos);
}

TEST_F(LogTest, ConfigureTargetsTable)
{
    struct Step {
        const char* targets;
        int level;
    };
    struct Case {
        std::vector<Step> steps;
        // Expected bits per level: 2 for the file, 4 for the server, 6 for both.
        int flags[LOG_LEVEL_COUNT];
        int threshold;
    };
    // Names are matched without regard to case, and unknown ones add no bits but still set the
    // threshold. A level covers itself and all lower ones, so 1 fills two entries, -1 fills none
    // and 9 fills the whole table. In the last case the empty list lowers the threshold to 0 while
    // the bits from the first two steps stay.
    const Case cases[] = {
        {{{" file , LogServer", 1}}, {6, 6, 0, 0, 0}, 1},
        {{{"FILES,LOG SERVER,", 3}}, {0, 0, 0, 0, 0}, 3},
        {{{"FILE", -1}}, {0, 0, 0, 0, 0}, -1},
        {{{"FILE", 9}}, {2, 2, 2, 2, 2}, 9},  // levels past the table are not written to
        {{{",,FILE,", 0}}, {2, 0, 0, 0, 0}, 0},
        {{{"\tFILE", 2}}, {0, 0, 0, 0, 0}, 2},  // only spaces are trimmed
        {{{"", 4}}, {0, 0, 0, 0, 0}, 4},
        {{{"LOGSERVER", 3}, {"LOGSERVER,FILE", 1}, {"", 0}}, {6, 6, 4, 4, 0}, 0},  // bits only added
    };
    for (const Case& c : cases) {
        // A fresh object for each case, because bits from one configuration carry over into the
        // next.
        zeph::CLogOut out;
        for (const Step& s : c.steps)
            out.Configure(s.targets, s.level);
        for (int level = 0; level < LOG_LEVEL_COUNT; ++level)
            EXPECT_EQ(out.Flags(level), c.flags[level]) << c.steps.front().targets << " level " << level;
        EXPECT_EQ(out.Threshold(), c.threshold);
    }
    zeph::CLogOut out;
    out.Configure(nullptr, 2);
    EXPECT_EQ(out.Flags(0), 0);
    // A level outside the table answers 0 at either end.
    EXPECT_EQ(out.Flags(-1), 0);
    EXPECT_EQ(out.Flags(LOG_LEVEL_COUNT), 0);
}

TEST_F(LogTest, StartTruncatesTheFileAndMakesItsFolder)
{
    std::filesystem::create_directories(m_file.parent_path());
    std::ofstream(m_file) << "line of the previous run\r\n";
    StartUp();
    EXPECT_TRUE(std::filesystem::exists(m_file));
    // The old line is gone, and starting and closing the log writes no lines of its own.
    EXPECT_EQ(FileText(), "");

    // A fresh folder: the missing "log" folder is made.
    std::filesystem::remove_all(m_file.parent_path());
    StartUp();
    LogPrintf(LOG_MAIN, LOG_ERR, "new");
    EXPECT_NE(FileText().find("MAIN(ERR): new\r\n"), std::string::npos);
}

TEST_F(LogTest, FileFailureLeavesTheServerWorking)
{
    // A plain file stands where a parent folder is needed, so the log's folder cannot be created.
    std::ofstream(m_folder.Path() / "plain") << "a file, not a folder";
    m_file = m_folder.Path() / "plain" / "log" / "kvl.log";
    StartUp();
    LogPrintf(LOG_MAIN, LOG_ERR, "still sent");
    auto d = m_server.Receive();
    ASSERT_TRUE(d);
    EXPECT_NE(LineOf(*d).find("MAIN(ERR): still sent\r\n"), std::string::npos);

    LogShutdown();
    // The port set in SetUp still applies after the restart, and FILE stays among the targets
    // although there is no file to write to.
    LogInit(nullptr);  // no file at all
    LogConfigure(1, "LOGSERVER,FILE");
    LogPrintf(LOG_MAIN, LOG_ERR, "no file");
    d = m_server.Receive();
    ASSERT_TRUE(d);
    EXPECT_NE(LineOf(*d).find("no file"), std::string::npos);
}

TEST_F(LogTest, SocketStartFailureLeavesTheFileWorking)
{
    Win32SetSocketStartupFailure(WSASYSNOTREADY);
    StartUp();
    // The failure is needed only while the log starts, so it is lifted at once and cannot reach
    // later socket use.
    Win32SetSocketStartupFailure(0);
    LogPrintf(LOG_MAIN, LOG_ERR, "file only");
    EXPECT_FALSE(m_server.Receive(200));
    EXPECT_NE(FileText().find("MAIN(ERR): file only\r\n"), std::string::npos);
}

TEST_F(LogTest, LongTextIsCutToItsBounds)
{
    FixWallClock(0);
    StartUp();
    // 6000 characters exceed both limits, which differ between server and file.
    const std::string text(6000, 'x');
    LogPrintf(LOG_MAIN, LOG_ERR, "%s", text.c_str());
    const std::string prefix = "[00:00:00 0] MAIN(ERR): ";

    auto d = m_server.Receive();
    ASSERT_TRUE(d);
    // 2048 bytes are 12 of header and 2036 of line. Of the line, 24 are the prefix and 2 the CR
    // and LF, which leaves 2010 x.
    EXPECT_EQ(d->size(), 2048u);
    EXPECT_EQ(ReadInt32(*d, 0), 2036);
    const std::string sent = LineOf(*d);
    EXPECT_EQ(sent.size(), 2036u);
    EXPECT_EQ(sent.substr(0, prefix.size()), prefix);
    EXPECT_EQ(sent.substr(2034), "\r\n");

    // In the file the limit applies to the message text alone: 4095 characters, with prefix and
    // line end added on top.
    EXPECT_EQ(FileText(), prefix + std::string(4095, 'x') + "\r\n");
}

TEST_F(LogTest, LogThreadLinesNeverInterleave)
{
    LogInit(m_file.string().c_str());
    LogConfigure(1, "FILE");
    constexpr int kLines = 300;
    // The lambda captures nothing, so it converts to a plain thread function. The writer's number
    // travels inside the pointer value itself.
    auto writer = [](LPVOID p) -> DWORD {
        const int id = static_cast<int>(reinterpret_cast<intptr_t>(p));
        for (int i = 0; i < kLines; ++i)
            LogPrintf(LOG_NETWORK, LOG_ERR, "writer %d line %d %s", id, i, std::string(100, 'a' + id).c_str());
        return 0;
    };
    HANDLE a = CreateThread(nullptr, 0, writer, reinterpret_cast<LPVOID>(intptr_t{0}), 0, nullptr);
    HANDLE b = CreateThread(nullptr, 0, writer, reinterpret_cast<LPVOID>(intptr_t{1}), 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both writers must have finished before FileText closes the log.
    WaitForSingleObject(a, INFINITE);
    WaitForSingleObject(b, INFINITE);
    CloseHandle(a);
    CloseHandle(b);

    const std::string text = FileText();
    std::istringstream in(text);
    std::string line;
    int count[2] = {};
    while (std::getline(in, line)) {
        int hh, mm, ss, ms, id, n;
        int end = 0;
        // %n stores the position reached without counting as a conversion, hence 6 and not 7. The
        // blank before it skips the space, so end points at the first letter of the writer's text.
        ASSERT_EQ(sscanf(line.c_str(), "[%2d:%2d:%2d %3d] NETWORK(ERR): writer %1d line %d %n", &hh, &mm, &ss, &ms,
                         &id, &n, &end),
                  6)
            << line;
        ASSERT_TRUE(id == 0 || id == 1) << line;
        // The whole line: its own writer's text, then CR, nothing of the other line in it.
        EXPECT_EQ(line.substr(static_cast<size_t>(end)), std::string(100, static_cast<char>('a' + id)) + "\r") << line;
        ++count[id];
    }
    // The counts catch lost lines, which the checks on each line cannot see.
    EXPECT_EQ(count[0], kLines);
    EXPECT_EQ(count[1], kLines);
}

}  // namespace
