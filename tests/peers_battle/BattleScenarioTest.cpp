// The test battle server's scenario files: what a line builds (wire messages with their fields
// by name, values of the frame and of the message that triggered it, navigation frames, raw
// frames), and the line and reason a file that cannot be played is refused with.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "MsgGeneration.pb.h"
#include "kqv_frames.h"
#include "peers/BattleScenario.h"
#include "support/TestFiles.h"

using namespace battlepeer;

namespace {

std::optional<Scenario> Load(const std::string& text, std::string& error)
{
    const std::string path = gctest::FreshTestFolder(GC_BINARY_DIR) + "scenario";
    // The stream is a temporary, so it is flushed and closed at the end of this statement;
    // LoadScenario would otherwise read a file that may still be empty.
    std::ofstream(path) << text;
    return LoadScenario(path, error);
}

// Makes an action straight from its words, past the loader, so that BuildScenarioFrame can be
// tested with words that no scenario line had to supply.
ScenarioAction Action(std::initializer_list<std::string> words)
{
    ScenarioAction action;
    action.words = words;
    return action;
}

TEST(BattleScenario, LinesBuildTheFramesTheyName)
{
    std::string error;
    const auto scenario = Load("# two battles\n"
                               "battle first\nstart 4056\nend 3\n"
                               "frame 2 msg 10008 MsgDamage FrameNum=$frame PlayerID=4 skill=7 effect=0 "
                               "targetinfo{ idtarget=1 power=-35 curlife=65 } targetinfo{ idtarget=2 power=1 curlife=0 }\n"
                               "frame 2 move 2 40,26 34,22 8 16   # a comment after the statement\n"
                               "on 10018#2 MsgPlayerMoveRequest move $idUser 20,20 $dx,$dy 20 0\n"
                               "on 1038 - echo\n"
                               "battle second\nstart 4056\nend 1\n",
                               error);
    ASSERT_TRUE(scenario) << error;
    ASSERT_EQ(scenario->size(), 2u);
    const ScenarioBattle& first = (*scenario)[0];
    EXPECT_EQ(first.name, "first");
    EXPECT_EQ(first.startId, 4056);
    EXPECT_EQ(first.lastFrame, 3u);
    // Both "frame 2" lines are kept under the same key, so a frame number can carry several
    // actions and a lookup by number alone gives just one of them.
    ASSERT_EQ(first.frames.count(2), 2u);
    ASSERT_EQ(first.reactions.size(), 2u);
    // The "#2" behind the message id becomes the occurrence; a line without it gets 0, which
    // stands for no particular one.
    EXPECT_EQ(first.reactions[0].occurrence, 2);
    EXPECT_TRUE(first.reactions[1].action.Echo());
    EXPECT_EQ(first.reactions[1].occurrence, 0) << "every ping";

    // The damage, with the frame it goes out with and both of its targets.
    const std::vector<uint8_t> frame = BuildScenarioFrame(first.frames.find(2)->second, {{"frame", "2"}}, error);
    ASSERT_GT(frame.size(), 4u) << error;
    // The header is two little-endian 16-bit words: the length, which counts the four header bytes
    // too, and the id. 10008 is 0x2718, so frame[2] is 0x18 and frame[3] is 0x27.
    EXPECT_EQ(frame[0] | frame[1] << 8, static_cast<int>(frame.size()));
    EXPECT_EQ(frame[2] | frame[3] << 8, 10008);
    MsgDamage damage;
    ASSERT_TRUE(damage.ParseFromArray(frame.data() + 4, static_cast<int>(frame.size()) - 4));
    EXPECT_EQ(damage.framenum(), 2u);
    ASSERT_EQ(damage.targetinfo_size(), 2);
    EXPECT_EQ(damage.targetinfo(0).power(), -35);
    EXPECT_EQ(damage.targetinfo(1).idtarget(), 2u);

    // The move answers the order with the order's own unit and point.
    MsgPlayerMoveRequest order;
    order.set_iduser(10001);
    order.set_dx(30.5f);
    order.set_dy(20);
    order.set_dz(0);
    ScenarioValues values{{"frame", "5"}};
    // Only "frame" is in the map before this call. The names $idUser, $dx and $dy in the
    // reaction's line can be replaced only because the order's fields are added under their own
    // names.
    AddFieldValues(order, values);
    const std::vector<uint8_t> move = BuildScenarioFrame(first.reactions[0].action, values, error);
    kqv::Frame parsed;
    ASSERT_EQ(kqv::ParseFrame(move.data(), move.size(), parsed), kqv::FrameError::None) << error;
    const auto* walk = std::get_if<kqv::UnitMove>(&parsed);
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->unit, 10001u);
    // 30.5 has a fraction so that a value cut to an integer on its way through the text map would
    // show here.
    EXPECT_FLOAT_EQ(walk->toX, 30.5f);
    EXPECT_FLOAT_EQ(walk->fromY, 20.0f);

    // 1004 is 0x03EC, sent low byte first as EC 03, and the length is 4 header bytes + 2 body
    // bytes = 6.
    EXPECT_EQ(BuildScenarioFrame(Action({"raw", "1004", "00ff"}), {}, error),
              (std::vector<uint8_t>{6, 0, 0xEC, 0x03, 0x00, 0xFF}));
    // A dash stands for an empty body, which still gives a frame of four bytes. An empty vector is
    // therefore free to mean failure, as the next check uses it.
    EXPECT_EQ(BuildScenarioFrame(Action({"raw", "1004", "-"}), {}, error), (std::vector<uint8_t>{4, 0, 0xEC, 0x03}));
    EXPECT_TRUE(BuildScenarioFrame(Action({"stop", "2", "1,2", "$angle", "15"}), {}, error).empty());
    EXPECT_EQ(error, "no value for $angle");
}

TEST(BattleScenario, AFileThatCannotBePlayedNamesItsLineAndWhy)
{
    // The texts are kept so short that the faulty line is the last one, and the number in the
    // expected message is that line's, counted from 1. A missing end or a file with no battle
    // shows only once everything is read, so those two messages carry no line. The value -1 is
    // refused for skill although power took -35 above: the range depends on the field.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"frame 1 notify 7\n", ":1: a statement before the first battle"},
        {"battle b\nstart 4056\nend 2\nmarch 1\n", ":4: unknown statement march"},
        {"battle b\nframe 0 notify 7\n", ":2: frame needs N and an action"},
        {"battle b\nframe 1 msg 10008 MsgNothing\n", ":2: no wire message type MsgNothing"},
        {"battle b\nframe 1 msg 10008 MsgDamage shield=3\n", ":2: MsgDamage has no field shield"},
        {"battle b\nframe 1 msg 10008 MsgDamage skill=-1\n", ":2: field skill cannot take -1"},
        {"battle b\nframe 1 msg 10008 MsgDamage targetinfo{ idtarget=1\n", ":2: a { without its }"},
        {"battle b\nframe 1 move 2 40;26 34,22 8 16\n", ":2: move needs UNIT X,Y X,Y SPEED TYPE"},
        {"battle b\nframe 1 echo\n", ":2: echo answers a message"},
        {"battle b\non 10018 MsgPlayerMoveRequest move $idUser 1,1 $nowhere,1 2 0\n", ":2: no value for $nowhere"},
        {"battle b\nframe 1 raw 1004 0g\n", ":2: raw needs hex bytes, found 0g"},
        {"battle b\nstart 4056\n", "battle b needs its start and its end"},
        {"# nothing but a comment\n", "no battle"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Load(c.text, error)) << c.text;
        // Only a part of the message is compared, because the path in front of it changes with the
        // test folder.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << "\n" << error;
    }
    std::string error;
    EXPECT_FALSE(LoadScenario(GC_BINARY_DIR "/no/such/scenario", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

}  // namespace
