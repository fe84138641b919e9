/*
 * Exercises reading members out of zip archives with the extension q7p, by pack name and member
 * name, and loading whole files as resources. The fixture writes one pack with a plain, a nested,
 * an empty and a folder entry under the work folder and then starts the engine, so each test
 * begins with a running system. A read goes from the pack's name to an opened pack and on to the
 * member's bytes. The list of opened packs, the recorded resource requests and the engine log are
 * checked along the way, because a refused read itself gives no more than null.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ZephFixture.h"

using namespace zeph;
using zephtest::StreamText;
using zephtest::WriteFile;
using zephtest::WriteZip;

namespace {
class PackTest : public zephtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(WriteZip(m_strWork + "data/gamedata.q7p", {{"config.ini", "[a]\nfile=ini/x.ini\n"},
                                                                {"data/game/ini/roleinfo.ini", "role"},
                                                                {"empty.txt", ""},
                                                                {"folder/", ""}}));
        StartEngine();
    }
};
}  // namespace

TEST_F(PackTest, MembersAreReadByNameFromThePackUnderTheWorkFolder)
{
    EXPECT_EQ(StreamText(readFromPack("data/gamedata", "config.ini")), "[a]\nfile=ini/x.ini\n");
    // The extension is added once: a name that already carries it is the same pack.
    EXPECT_EQ(StreamText(readFromPack("data/gamedata.q7p", "config.ini")), "[a]\nfile=ini/x.ini\n");
    // Two spellings have been read by now, yet one pack is listed, under the name that carries the
    // extension.
    EXPECT_EQ(GetOpenedPackFiles(), std::vector<std::string>{"data/gamedata.q7p"});
    // Case and backslashes in the asked name do not matter when no member matches exactly.
    EXPECT_EQ(StreamText(readFromPack("data/gamedata", "DATA\\game\\ini\\RoleInfo.ini")), "role");
    // An empty member gives a stream of size 0 and not null, which keeps it apart from a missing
    // member.
    ref_ptr<FileMemStream> empty = readFromPack("data/gamedata", "empty.txt");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Size(), 0);
    EXPECT_EQ(empty->Data()[0], '\0') << "member data reads as a C string";
}

TEST_F(PackTest, MissingThingsGiveNull)
{
    EXPECT_FALSE(readFromPack("data/gamedata", "nothere.ini"));
    EXPECT_FALSE(readFromPack("data/gamedata", "folder/")) << "a folder is not a member";
    EXPECT_FALSE(readFromPack("data/gamedata", ""));
    EXPECT_FALSE(readFromPack("data/nopack", "config.ini"));
    EXPECT_FALSE(readFromPack(nullptr, "config.ini"));
    EXPECT_TRUE(EngineLogContains("pack open failed"));
}

TEST_F(PackTest, ListsFileMembersOnly)
{
    ref_ptr<CPack> pack = GetPack("data/gamedata");
    ASSERT_TRUE(pack);
    // The expected order is both the order of writing and the alphabetical one, so this check does
    // not settle which of the two ListMembers follows.
    EXPECT_EQ(pack->ListMembers(), (std::vector<std::string>{"config.ini", "data/game/ini/roleinfo.ini", "empty.txt"}));
    EXPECT_TRUE(pack->HasMember("Config.INI"));
    EXPECT_FALSE(pack->HasMember("folder"));
}

TEST_F(PackTest, FilesThatAreNotArchivesAreRefused)
{
    WriteFile(m_strWork + "data/broken.q7p", "this is not a zip archive at all");
    EXPECT_FALSE(readFromPack("data/broken", "config.ini"));
    EXPECT_TRUE(EngineLogContains("data/broken.q7p"));
}

TEST_F(PackTest, DamagedMemberDataIsRefused)
{
    const std::string path = m_strWork + "data/damaged.q7p";
    const std::string body(4096, 'x');
    ASSERT_TRUE(WriteZip(path, {{"a.txt", body}}));
    // Flip bytes inside the compressed data: the checksum no longer matches.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // A zip local header takes 30 bytes and the name a.txt 5 more, so offset 40 lies behind both.
    f.seekp(40);
    f.write("\x55\xAA\x55\xAA", 4);
    // Closing flushes the four bytes to disk before the engine opens the pack.
    f.close();
    EXPECT_FALSE(readFromPack("data/damaged", "a.txt"));
    EXPECT_TRUE(EngineLogContains("damaged") || EngineLogContains("unreadable"));
}

TEST_F(PackTest, PacksAreOpenedOnlyInsideTheWorkFolder)
{
    const std::string beside = gctest::WriteBesideFolder(m_strWork, "outside.q7p", "");
    ASSERT_TRUE(WriteZip(m_strWork + beside, {{"a.txt", "outside"}}));
    // Cuts the four characters of ".q7p", so the engine is asked by bare name. The pack does exist
    // there, which makes the place of the file the reason for the null results.
    const std::string outside = beside.substr(0, beside.size() - 4);
    EXPECT_FALSE(readFromPack(outside.c_str(), "a.txt"));
    EXPECT_FALSE(readFromPack((m_strWork + outside).c_str(), "a.txt"));
    EXPECT_TRUE(EngineLogContains("pack refused: " + outside));
    // A pack inside the work folder is the same pack however its name is written.
    for (const std::string& name : {m_strWork + "data/gamedata", std::string("data/x/../gamedata")})
        EXPECT_EQ(StreamText(readFromPack(name.c_str(), "config.ini")), "[a]\nfile=ini/x.ini\n") << name;
    EXPECT_EQ(GetOpenedPackFiles(), std::vector<std::string>{"data/gamedata.q7p"});
}

TEST_F(PackTest, ResourceFilesLoadPacksOrDiskFilesAndAreRecorded)
{
    ASSERT_TRUE(WriteZip(m_strWork + "data/sound/sfx/ui.q7p", {{"click.wav", "RIFF"}}));
    WriteFile(m_strWork + "data/model.bin", "MODEL");

    struct Recorder : IResCallback {
        std::vector<int> states;
        void OnResourceNotify(CResource*, int state) override { states.push_back(state); }
    } recorder;

    // The resource is ready as soon as loadResFile returns; no Process call is needed in this
    // test.
    ref_ptr<FileRes> sound = loadResFile("data/sound/sfx/ui.q7p", 5, &recorder);
    EXPECT_TRUE(sound->isReady());
    EXPECT_TRUE(sound->isPack());
    // The opened pack's members are readable by the pack's name.
    EXPECT_EQ(StreamText(readFromPack("data/sound/sfx/ui", "click.wav")), "RIFF");
    ref_ptr<FileRes> model = loadResFile("data/model.bin", 0, &recorder);
    EXPECT_EQ(StreamText(model->getData()), "MODEL");
    ref_ptr<FileRes> missing = loadResFile("data/sound/sfx/none.q7p", 5, &recorder);
    EXPECT_TRUE(missing->isFailed());
    // This request and the next pass no callback, but they are still recorded as requests.
    EXPECT_TRUE(loadResFile("", 0)->isFailed());
    EXPECT_TRUE(loadResFile("data", 0)->isFailed()) << "a folder is not a file";

    // Three loads had the recorder, hence three states, while all five calls count as requests.
    // Index 2 below is the missing none.q7p.
    EXPECT_EQ(recorder.states, (std::vector<int>{RES_STATE_LOADED, RES_STATE_LOADED, RES_STATE_FAILED}));
    const std::vector<ResourceRequest> requests = GetResourceRequests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].name, "data/sound/sfx/ui.q7p");
    EXPECT_EQ(requests[0].priority, 5);
    EXPECT_TRUE(requests[0].loaded);
    EXPECT_FALSE(requests[2].loaded);
}

TEST_F(PackTest, AWorkFolderWithoutItsSeparatorStillReachesThePacks)
{
    // A second system_init is refused while a system is up, so the one started by the fixture has
    // to end first.
    system_uninit();
    std::string folder = m_strWork;
    folder.pop_back();
    ASSERT_TRUE(system_init(nullptr, 640, 480, false, nullptr, 1, String(folder.c_str()), "", nullptr, false, false, 0));
    EXPECT_EQ(WorkPath("data/x"), m_strWork + "data/x");
    EXPECT_EQ(StreamText(readFromPack("data/gamedata", "empty.txt")), "");
}
