// Packs of 10 MB in their worst shapes: a hundred thousand members, each found by its name in
// any case and a name the pack does not hold asked for as often, and member names of 60,000
// characters or 30,000 folders, which are listed and read. The tests' timeout bounds a hang.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ZephFixture.h"
#include "support/LargeInput.h"
#include "zeph_log.h"
#include "zeph_pack.h"

using namespace zeph;

namespace {

class PackLargeInput : public zephtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        StartEngine();
    }
};

// About 100 bytes of the archive per empty member.
constexpr int kMembers = static_cast<int>(gctest::kLargeInputBytes / 100);

}  // namespace

TEST_F(PackLargeInput, ManyMembersAreFoundInAnyCaseAndMissingNamesCostNoScanEach)
{
    std::map<std::string, std::string> members;
    for (int k = 0; k < kMembers; ++k) members["ini/m" + std::to_string(k) + ".ini"] = "";
    members["ini/Last.ini"] = "[last]\n";
    ASSERT_TRUE(zephtest::WriteZip(m_strWork + "data/many.q7p", members));
    ref_ptr<CPack> pack = CPack::Open(m_strWork + "data/many.q7p");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->ListMembers().size(), members.size());
    EXPECT_TRUE(pack->HasMember("INI\\LAST.INI"));
    ASSERT_TRUE(pack->ReadMember("ini/last.ini"));
    for (int k = 0; k < kMembers; ++k) {
        ASSERT_TRUE(pack->HasMember("INI/M" + std::to_string(k) + ".INI")) << k;
        ASSERT_FALSE(pack->HasMember("ini/missing" + std::to_string(k) + ".ini")) << k;
    }
}

TEST_F(PackLargeInput, LongAndDeepMemberNamesAreRead)
{
    std::string deep;
    for (int i = 0; i < 30000; ++i) deep += "a/";
    const std::string longName = "ini/" + std::string(60000, 'n');
    ASSERT_TRUE(zephtest::WriteZip(m_strWork + "data/names.q7p", {{longName, "long"}, {deep + "f", "deep"}}));
    ref_ptr<CPack> pack = CPack::Open(m_strWork + "data/names.q7p");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->ListMembers().size(), 2u);
    for (const std::string& name : {longName, deep + "f"}) {
        SCOPED_TRACE(name.substr(0, 12));
        EXPECT_TRUE(pack->HasMember(name));
        EXPECT_TRUE(pack->ReadMember(name));
    }
}
