// The replay list on the sample's replay files: every file in name order with its header, a
// short file without the previous file's values, and the message when there is nothing to list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "Ludrack/map/ReplayMgr.h"
#include "core/SystemEventMgr.h"
#include "support/LargeInput.h"
#include "support/TestFiles.h"

namespace {

struct Fired {
    int eventId;
    std::vector<NativeEventArg> args;
};
std::vector<Fired> s_vFired;

void Record(int, int eventId, int argCount, const NativeEventArg* args)
{
    // The arguments are copied because the pointer is only good for the length of the call.
    s_vFired.push_back({eventId, std::vector<NativeEventArg>(args, args + argCount)});
}

// Reads 32 characters at most, so a text that fills its space without a terminator does not run
// on.
std::string Str(const NativeEventArg& a) { return std::string(a.m_szValue, strnlen(a.m_szValue, 32)); }

// The replays are looked up in "Replays" under the current folder, so each test moves into a new
// work folder that starts without one. The current folder belongs to the whole process, so
// TearDown has to put it back.
class ReplayList : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strOld = std::filesystem::current_path().string();
        m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/replay_work");
        std::filesystem::current_path(m_strWork);
        s_vFired.clear();
        for (int id : {10018, 10020}) SystemEventMgr::Instance()->RegisterNativeHandler(1, id, -1, &Record);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_strOld);
        SystemEventMgr::Destroy();
        DestroyReplayMgr();
    }
    std::string m_strOld, m_strWork;
};

}  // namespace

TEST_F(ReplayList, EveryFileWithItsHeaderInNameOrder)
{
    std::filesystem::copy(GC_SOURCE_DIR "/data/sample/Replays", "Replays");
    GetReplayMgr()->ListReplays();
    // There is one event per file. This is an ASSERT because the entries are indexed below.
    ASSERT_EQ(s_vFired.size(), 2u);
    const Fired& full = s_vFired[0];
    ASSERT_EQ(full.eventId, 10020);
    ASSERT_EQ(full.args.size(), 14u) << "the fourteen values of the list";
    EXPECT_EQ(Str(full.args[0]), "a_full.rpy") << "the first match is listed too";
    // The form of the date and time is checked, not the value.
    EXPECT_TRUE(std::regex_match(Str(full.args[1]), std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"))) << Str(full.args[1]);
    EXPECT_EQ(full.args[2].m_nValue, 754000);
    EXPECT_EQ(Str(full.args[3]), "ArenaOfDawn15ch") << "15 characters, read whole";
    EXPECT_EQ(Str(full.args[4]), "Player One");
    EXPECT_EQ(full.args[6].m_nValue, 3);
    EXPECT_EQ(Str(full.args[8]), "Version 1.0.2");
    EXPECT_EQ(full.args[13].m_nValue, 50);

    const Fired& shortFile = s_vFired[1];
    EXPECT_EQ(Str(shortFile.args[0]), "b_short.rpy");
    EXPECT_EQ(Str(shortFile.args[3]), "Short");
    EXPECT_EQ(Str(shortFile.args[4]), "P1");
    EXPECT_EQ(Str(shortFile.args[5]), "") << "cut off: not the previous file's text";
    EXPECT_EQ(shortFile.args[6].m_nValue, 0);
    EXPECT_EQ(Str(shortFile.args[8]), "");
    EXPECT_EQ(shortFile.args[2].m_nValue, 0);
    // The total time follows each header as it is read, so the 754000 of the first file has been
    // replaced by the 0 of the cut one.
    EXPECT_EQ(GetReplayMgr()->m_nReplayTotalTime, 0u) << "the last file listed";
}

TEST_F(ReplayList, TextFieldsThatCannotBeRead)
{
    uint8_t bytes[ReplayHeader::kSize] = {};
    // A text field takes 28 bytes: 4 skipped here, 16 of text, then the stored length and a second
    // number, 4 bytes each. The next fields therefore start at 28 and 56. A text of 16 characters
    // fills its space and leaves no terminator.
    auto field = [&](size_t at, const char* text, uint32_t length, uint32_t fifteen) {
        std::memcpy(bytes + at + 4, text, std::min<size_t>(std::strlen(text), 16));
        std::memcpy(bytes + at + 20, &length, 4);
        std::memcpy(bytes + at + 24, &fifteen, 4);
    };
    field(0, "ABCDEFGHIJKLMNOP", 16, 15);  // no terminator, stored length 16
    field(28, "ABCDEFGHIJKLMNOP", 15, 15); // no terminator: the field's 15 characters only
    // The text and its length are fine here; the 14 in place of 15 is what makes this field come
    // back empty.
    field(56, "abc", 3, 14);
    const ReplayHeader h = ParseReplayHeader(bytes, sizeof bytes);
    EXPECT_EQ(h.text1, "");
    EXPECT_EQ(h.text2, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(h.text3, "");
}

TEST_F(ReplayList, NothingToList)
{
    // The first call finds no "Replays" folder, the second an empty one. Both give the same single
    // message under event 10018 and no list entry.
    GetReplayMgr()->ListReplays();
    std::filesystem::create_directory("Replays");
    GetReplayMgr()->ListReplays();
    ASSERT_EQ(s_vFired.size(), 2u);
    for (const Fired& f : s_vFired) {
        EXPECT_EQ(f.eventId, 10018);
        ASSERT_EQ(f.args.size(), 1u);
        EXPECT_EQ(Str(f.args[0]), std::string("打开录像文件目录错误"));
    }
}

// A replay of 10 MB is listed from its header alone, as the short sample file is.
TEST_F(ReplayList, AReplayOfTenMegabytesIsListedFromItsHeader)
{
    std::filesystem::create_directory("Replays");
    std::filesystem::copy_file(GC_SOURCE_DIR "/data/sample/Replays/a_full.rpy", "Replays/a_full.rpy");
    // The stream is a temporary, so the appended bytes are flushed and the file is closed at the
    // end of this statement, before the list is read.
    std::ofstream(std::filesystem::path("Replays/a_full.rpy"), std::ios::binary | std::ios::app)
        << gctest::Repeated(std::string(64, '\xff'));
    GetReplayMgr()->ListReplays();
    ASSERT_EQ(s_vFired.size(), 1u);
    ASSERT_EQ(s_vFired[0].args.size(), 14u);
    // The same values as for the file without the added bytes.
    EXPECT_EQ(s_vFired[0].args[2].m_nValue, 754000);
    EXPECT_EQ(Str(s_vFired[0].args[3]), "ArenaOfDawn15ch");
}
