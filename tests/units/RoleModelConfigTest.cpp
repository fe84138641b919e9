/*
 * Checks how the model configuration turns a look and an action into a key, and the key into an
 * animation. ModelFiles supplies the ini texts and ReadModelFile hands them to Load, so they must
 * be set before it runs. Lookups then go from the key through the body tables to a motion file or
 * to an indexed animation.
 */
#include <filesystem>
#include <fstream>

#include "UnitsFixture.h"
#include "units/RoleModelConfig.h"

namespace unitstest {
namespace {

using RoleModel = UnitsTest;

TEST_F(RoleModel, KeysSectionsAndMapLines)
{
    EXPECT_STREQ(CRoleModelConfig::BodySectionName(1001).c_str(), "001001");
    EXPECT_STREQ(CRoleModelConfig::BodySectionName(1234567).c_str(), "1234567");
    // The key is the look divided by 1000, without its remainder, times 1000000, plus the action:
    // 150002 gives 150, hence 150000105.
    EXPECT_EQ(CRoleModelConfig::ActionKey(1001, 7), 1000007);
    EXPECT_EQ(CRoleModelConfig::ActionKey(150002, 105), 150000105);
    // 32-bit arithmetic wraps and is widened with its sign.
    EXPECT_EQ(CRoleModelConfig::ActionKey(3000000, 0), static_cast<int32_t>(3000000000u));

    ModelFiles() = {{"body.ini", "[001001]\nSkeleton=4\n[1234567]\nSkeleton=x\n"},
                    {"bodymotion.ini", "1=a\r\n=zero\n2=b=c\n3=\n 4=four\nnoequals\n1=again\n"},
                    {"motion.ini", ""},
                    {"skeleton.ini", ""}};
    CRoleModelConfig* config = CRoleModelConfig::GetInstance();
    EXPECT_FALSE(config->Load(&ReadModelFile));  // "bodyani.ini" is missing
    const auto& motions = config->GetBodyMotions();
    EXPECT_STREQ(motions.at(1).c_str(), "again");
    EXPECT_STREQ(motions.at(0).c_str(), "zero");
    EXPECT_EQ(motions.count(2), 0u);  // three fields
    EXPECT_EQ(motions.count(3), 0u);  // a trailing "=" adds no field
    EXPECT_STREQ(motions.at(4).c_str(), "four");
    // Keys 0, 1 and 4 remain, although Load returned false: lines read before the failure are
    // kept.
    EXPECT_EQ(motions.size(), 3u);
    EXPECT_EQ(config->GetSkeletonId(1001), 4);
    EXPECT_EQ(config->GetSkeletonId(1234567), 0);
    EXPECT_EQ(config->GetSkeletonId(2002), 0);
    EXPECT_FALSE(config->GetSkeleton(1234567));
    EXPECT_FALSE(config->GetSkeleton(1001));  // id 4 has no URL: an empty one
    // Id 4 has an entry even though its skeleton is empty, so finding an id here does not prove
    // the skeleton usable.
    EXPECT_EQ(config->GetSkeletons().count(4), 1u);
}

TEST_F(RoleModel, AnimationsComeFromTheBodyAnimationsOrTheMotionFiles)
{
    std::filesystem::create_directories(m_strWork + "data/engine/motion");
    std::ofstream(m_strWork + "data/engine/motion/run.ani") << "[animation]\nduration = 800\n";
    ModelFiles() = {{"body.ini", ""},
                    {"bodymotion.ini", "1000105=3\n1000106=4\n1000107=3\n100000105=3\n1000108=3\n"},
                    {"motion.ini", "3=motion/run.ani\n"},
                    {"skeleton.ini", ""},
                    {"bodyani.ini", "1000107=abcd\n1000108=ani_9\n2000001=ani_9\n"}};
    CRoleModelConfig* config = CRoleModelConfig::GetInstance();
    ASSERT_TRUE(config->Load(&ReadModelFile));
    LoadAnimations("<AnimationData><Animation index=\"9\" name=\"nine\" duration=\"250\"/></AnimationData>");

    ref_ptr<zeph::Animation> run = config->GetAnimation(1001, 105);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->getDuration(), 800u);
    EXPECT_EQ(run->getBlendTime(), 0.2f);
    ref_ptr<zeph::Animation> indexed = config->GetAnimation(1001, 108);
    ASSERT_TRUE(indexed);
    // Key 1000108 is also in the body motions, where motion 3 would give 800; the body animation
    // wins, and the 9 after "ani_" picks the index.
    EXPECT_EQ(indexed->getDuration(), 250u);
    ref_ptr<zeph::Animation> big = config->GetAnimation(100000, 105);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->getBlendTime(), 0.0f);

    EXPECT_FALSE(config->GetAnimation(1001, 106));  // motion 4 has no file
    // Motion 3 has a file, but a body animation entry that cannot be used is not replaced by it.
    EXPECT_FALSE(config->GetAnimation(1001, 107));  // four characters
    EXPECT_FALSE(config->GetAnimation(2001, 1));    // body animation without body motion
    EXPECT_FALSE(config->GetAnimation(0, 105));
    EXPECT_FALSE(config->GetAnimation(-1001, 105));
}

}  // namespace
}  // namespace unitstest
