// Game data preparation: pack copies, refused member names, cut copies, the missing
// "config.ini", loose-files mode and the ini reads of every part of the module.
#include <filesystem>
#include <string>
#include <vector>

#include "Ludrack/map/GameData.h"
#include "core/LooseFiles.h"
#include "Ludrack/world/GameObj.h"
#include "core/LoadIniFile.h"
#include "Ludrack/shell/SysCB.h"
#include "WorldFixture.h"

using worldtest::ReadFile;
using worldtest::WorldTest;

namespace {

// RequestedNames() is compared with this list as a whole vector, so a change of order, a missing
// pack or an extra request fails the test. The same list is expected whether or not the pack holds
// a config.ini.
const std::vector<std::string> kSoundPacks = {
    "data/sound/sfx/ui.q7p",       "data/sound/sfx/system.q7p",  "data/sound/sfx/item.q7p",
    "data/sound/sfx/creature.q7p", "data/sound/sfx/monster.q7p", "data/sound/kill.q7p",
};

// Returns the names in request order and checks on the way that the priority is 5. The check is an
// EXPECT, so a wrong priority is reported while the caller still gets the full list to compare.
std::vector<std::string> RequestedNames()
{
    std::vector<std::string> names;
    for (const zeph::ResourceRequest& r : zeph::GetResourceRequests()) {
        EXPECT_EQ(r.priority, 5) << r.name;
        names.push_back(r.name);
    }
    return names;
}

// The text is built from Data() and Size(), so it needs no terminator. A null stream becomes
// "<null>", which keeps a missing file apart from an empty one.
std::string StreamText(const ref_ptr<FileMemStream>& s)
{
    return s ? std::string(s->Data(), static_cast<size_t>(s->Size())) : "<null>";
}

}  // namespace

TEST_F(WorldTest, PackCopiesFollowReplaceAndCreateFolders)
{
    // These three files exist before the start, so the replace value alone decides what happens to
    // them: absent and 0 keep the old text, 1 overwrites it.
    worldtest::WriteFile(Work("keep.txt"), "old keep");
    worldtest::WriteFile(Work("over.txt"), "old over");
    worldtest::WriteFile(Work("zero.txt"), "old zero");
    // Section d names a file that is not on disk yet, so it is copied without replace, folders
    // included. Section e names a member the pack does not hold and f has no file key at all;
    // neither may stop the run or keep the data from becoming ready.
    WriteGameDataPack({
        {"config.ini",
         "[a]\nfile=keep.txt\n"
         "[b]\nfile=over.txt\nreplace=1\n"
         "[c]\nfile=zero.txt\nreplace=0\n"
         "[d]\nfile=sub/dir/new.txt\n"
         "[e]\nfile=absent.txt\nreplace=1\n"
         "[f]\nreplace=1\n"},
        {"keep.txt", "pack keep"},
        {"over.txt", "pack over"},
        {"zero.txt", "pack zero"},
        {"sub/dir/new.txt", "pack new"},
    });
    StartEngine(false);
    GetGameData()->initGameData();

    EXPECT_TRUE(GetGameData()->IsDataReady());
    EXPECT_EQ(ReadFile(Work("keep.txt")), "old keep");
    EXPECT_EQ(ReadFile(Work("over.txt")), "pack over");
    EXPECT_EQ(ReadFile(Work("zero.txt")), "old zero");
    EXPECT_EQ(ReadFile(Work("sub/dir/new.txt")), "pack new");
    // A member missing from the pack must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(Work("absent.txt")));
    EXPECT_EQ(RequestedNames(), kSoundPacks);

    // A second start overwrites the replace=1 copy again and keeps the others.
    worldtest::WriteFile(Work("over.txt"), "edited");
    // On the second run this file already exists and its section has no replace, so it now behaves
    // like keep.txt and the edit survives.
    worldtest::WriteFile(Work("sub/dir/new.txt"), "edited");
    GetGameData()->initGameData();
    EXPECT_EQ(ReadFile(Work("over.txt")), "pack over");
    EXPECT_EQ(ReadFile(Work("sub/dir/new.txt")), "edited");
}

TEST_F(WorldTest, MemberNamesLeavingTheWorkFolderAreRefused)
{
    // The third and fourth names go down one folder and up two, which ends one level above the
    // start, so a check of the leading characters alone would let them through. The last three are
    // rooted names.
    const std::vector<std::string> names = {
        "../escape1.txt", "..\\escape2.txt", "sub/../../escape3.txt", "sub\\..\\..\\escape4.txt",
        "/tmp/shell_world_escape5.txt", "\\escape6.txt", "C:\\escape7.txt",
    };
    std::string config;
    std::map<std::string, std::string> members;
    // Every refused name has a real member in the pack and replace=1, so neither a missing member
    // nor an existing target can explain why no file appears.
    for (size_t i = 0; i < names.size(); ++i) {
        config += "[s" + std::to_string(i) + "]\nfile=" + names[i] + "\nreplace=1\n";
        members[names[i]] = "bad";
    }
    // This section comes last, so fine.txt shows that the refusals before it do not end the loop.
    config += "[ok]\nfile=fine.txt\n";
    members["fine.txt"] = "good";
    members["config.ini"] = config;
    WriteGameDataPack(members);
    StartEngine(false);
    GetGameData()->initGameData();

    const std::filesystem::path parent = std::filesystem::path(m_strWork).parent_path().parent_path();
    // The numbers in the file names start at 1, and 1 to 4 are the names that climb with "..".
    // Number 5 has its own check below, while 6 and 7 are checked through the log only.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(std::filesystem::exists(parent / ("escape" + std::to_string(i) + ".txt"))) << i;
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/shell_world_escape5.txt"));
    EXPECT_EQ(ReadFile(Work("fine.txt")), "good");
    EXPECT_TRUE(GetGameData()->IsDataReady());
    const std::string log = LogText();
    // The log line has to carry the name exactly as config.ini spells it, backslashes included.
    for (const std::string& name : names) {
        EXPECT_NE(log.find("initGameData refused member name: " + name), std::string::npos) << name;
    }
}

TEST_F(WorldTest, CopyFailingHalfwayIsLoggedAndRemoved)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fail the writes";
    // The link can only be created once the folder that holds it exists.
    std::filesystem::create_directories(Work(""));
    // Every write to the target fails once the bytes leave the buffer.
    std::filesystem::create_symlink("/dev/full", Work("big.bin"));
    // The link makes big.bin an existing target, so replace=1 is needed to have it written at all.
    // The section for after.txt follows to show that a failed copy does not end the run.
    WriteGameDataPack({
        {"config.ini", "[a]\nfile=big.bin\nreplace=1\n[b]\nfile=after.txt\n"},
        {"big.bin", std::string(300 * 1024, 'x')},
        {"after.txt", "after"},
    });
    StartEngine(false);
    GetGameData()->initGameData();

    // symlink_status looks at the link itself and does not follow it to the device, so this asks
    // whether the entry in the work folder is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Work("big.bin"))));
    EXPECT_EQ(ReadFile(Work("after.txt")), "after");
    EXPECT_TRUE(GetGameData()->IsDataReady());
    EXPECT_NE(LogText().find("initGameData write file err: " + Work("big.bin")), std::string::npos);
}

TEST_F(WorldTest, WithoutConfigIniTheDataNeverBecomesReady)
{
    struct Case {
        const char* name;
        bool writePack;
    };
    for (const Case& c : {Case{"pack without config.ini", true}, Case{"no pack at all", false}}) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each case first tears that state down and
        // builds a new one. The framework's closing TearDown then pairs with the SetUp of the last
        // case.
        TearDown();
        SetUp();
        if (c.writePack) WriteGameDataPack({{"keep.txt", "x"}});
        StartEngine(false);
        GetGameData()->initGameData();
        EXPECT_FALSE(GetGameData()->IsDataReady());
        // The sound packs are requested even though the data does not become ready.
        EXPECT_EQ(RequestedNames(), kSoundPacks);
        EXPECT_NE(LogText().find("no config.ini in the pack data/gamedata"), std::string::npos);
    }
}

TEST_F(WorldTest, SystemCallbackInLooseFilesModeMakesTheDataReadyAtOnce)
{
    // The test makes no call to initGameData here: starting the engine with the system callback is
    // enough, and no pack is requested.
    StartEngine(true, GetSysCB());
    EXPECT_TRUE(GetGameData()->IsDataReady());
    EXPECT_TRUE(zeph::GetResourceRequests().empty());
}

TEST_F(WorldTest, LoadIniFileSources)
{
    // Both names exist on disk and in the pack with different texts, so the returned text tells
    // which source was read.
    worldtest::WriteFile(Work("data/game/ini/RoleInfo.ini"), "disk role");
    worldtest::WriteFile(Work("data/game/ini/system.ini"), "disk system");
    WriteGameDataPack({
        {"data/game/ini/roleinfo.ini", "pack role"},
        {"data/game/ini/system.ini", "pack system"},
    });
    StartEngine(false);

    // Pack mode: the lower-cased member, except the user's own system.ini which is read from disk.
    EXPECT_EQ(StreamText(LoadIniFile("ini/RoleInfo.ini")), "pack role");
    EXPECT_EQ(StreamText(LoadIniFile("ini/system.ini")), "disk system");
    EXPECT_EQ(StreamText(LoadIniFile("ini/nothere.ini")), "<null>");

    // Loose-files mode: the disk path with the name as given; a missing file is logged.
    CGameObj::Instance();  // made up front, as in the running module
    // The flag is switched after the engine has started, and the very next LoadIniFile has to
    // follow it.
    g_bLooseFiles = true;
    EXPECT_EQ(StreamText(LoadIniFile("ini/RoleInfo.ini")), "disk role");
    EXPECT_EQ(StreamText(LoadIniFile("ini/nothere.ini")), "<null>");
    const std::string log = LogText();
    EXPECT_NE(log.find("LoadIniFile file not found " + Work("data/game/ini/nothere.ini")), std::string::npos);
    // Equal first and last positions mean the message occurs exactly once. The check above is
    // needed too, because two failed searches would also compare equal.
    EXPECT_EQ(log.find("file not found " + Work("data/game/ini/nothere.ini")),
              log.rfind("file not found " + Work("data/game/ini/nothere.ini")))
        << "pack mode logs no missing file";
}
