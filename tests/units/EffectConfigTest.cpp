/*
 * Runs the effect table from ini text to a placed effect. The index file maps an id to an effect
 * file, and the combination file maps a section name to items that refer to those ids. Creating an
 * effect by name joins the two, so the creation test loads both files before it asks for one. The
 * tests share the table that GetEffectConfig returns, and a load starts from an emptied map, even
 * when it then fails.
 */
#include <filesystem>
#include <fstream>

#include "UnitsFixture.h"
#include "support/LogCapture.h"
#include "units/EffectConfig.h"

namespace unitstest {
namespace {

using EffectTable = UnitsTest;

TEST_F(EffectTable, SectionsKeepCompleteItemsAndTheFirstOfAName)
{
    // The last line of a repeated id wins, so 10 reads fx/c.eff. The value of 11 ends at the
    // second equals sign, the line without one adds nothing, and a negative id is kept. That
    // leaves three ids: 10, 11 and -3.
    WriteIni("ini/EngineData/Effect.ini", "10=fx/a.eff\n11=fx/b.eff=tail\nno equals here\n-3=neg.eff\n10=fx/c.eff\n");
    // For a repeated section the first one holds: the second [Two] has a complete item with effect
    // 10, yet the item found below is effect 11. [None] and [Huge] claim a negative and a huge
    // amount but hold no item keys, so both must come out with none.
    WriteIni("ini/EngineData/EffectCombin.ini",
        "[Two]\nEffectAmount=2\nEffect0=10\nOffset0=0 0 0\nRotate0=0 0 0\n"
        "Effect1=11\nDelay1=40\nOffset1=1 2 3\nScale1=1  1\nRotate1=0 0 1\nLoopStartFrame1=6\n"
        "LoopAmount=3\nFrameInterval=5\nLoopInterval=9\nOffset=1 2\nScale=\nRotate=0.5 0 -1\n"
        "[Two]\nEffectAmount=1\nEffect0=10\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n"
        "[None]\nEffectAmount=-4\n[Huge]\nEffectAmount=2147483647\n");
    CEffectConfig* table = GetEffectConfig();
    ASSERT_TRUE(table->LoadResourceIndex("ini/EngineData/Effect.ini"));
    EXPECT_STREQ(table->GetEffectFileById(10)->c_str(), "fx/c.eff");
    EXPECT_STREQ(table->GetEffectFileById(11)->c_str(), "fx/b.eff");
    EXPECT_STREQ(table->GetEffectFileById(-3)->c_str(), "neg.eff");
    EXPECT_EQ(table->GetEffectFileById(12), nullptr);
    EXPECT_EQ(table->GetResourceCount(), 3);

    ASSERT_TRUE(table->LoadCombinedEffects("ini/EngineData/EffectCombin.ini"));
    const CombinedEffect* two = table->FindCombinedEffect("Two");
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->m_nItemCount, 1);  // item 0 lacks Scale0
    // Kept items are packed, so the item written with the number 1 sits at index 0.
    const CombinedEffectItem& item = two->m_vItems[0];
    EXPECT_EQ(item.m_nEffectId, 11);
    EXPECT_EQ(item.m_nDelay, 40);
    EXPECT_EQ(item.m_vScale, zeph::Vector3(1, 0, 1));  // an empty field between blanks reads 0
    EXPECT_EQ(item.m_nLoopStartFrame, 6);
    EXPECT_EQ(two->m_nLoopAmount, 3);
    EXPECT_EQ(two->m_nLoopInterval, 9);
    EXPECT_EQ(two->m_vOffset, zeph::Vector3(0, 0, 0));  // two fields: the default
    // An empty value has too few fields and gives the default of 1 on each axis, unlike Scale1
    // above, which has three fields with the middle one empty.
    EXPECT_EQ(two->m_vScale, zeph::Vector3(1, 1, 1));
    EXPECT_EQ(two->m_vRotate, zeph::Vector3(0.5f, 0, -1));
    EXPECT_EQ(table->FindCombinedEffect("two"), nullptr);
    // A section without a kept item still gets its entry, so the look-up returns a pointer and
    // only the count is 0.
    EXPECT_EQ(table->FindCombinedEffect("None")->m_nItemCount, 0);
    EXPECT_EQ(table->FindCombinedEffect("Huge")->m_nItemCount, 0);
}

TEST_F(EffectTable, CreationPlacesTheEffectOfTheFirstKeptItem)
{
    std::filesystem::create_directories(m_strWork + "data/engine/fx");
    std::ofstream(m_strWork + "data/engine/fx/b.eff") << "[effect]\nlife = 500\n";
    // Two ways to fail: id 12 is indexed but its file is not written, and id 13, used by [NoFile],
    // is not in the index.
    WriteIni("ini/EngineData/Effect.ini", "11=fx/b.eff\n12=fx/missing.eff\n");
    // Item 0 of [Ring] lacks Scale0 and is dropped, so the file comes from item 1. Position, scale
    // and loop amount come from the section's own keys.
    WriteIni("ini/EngineData/EffectCombin.ini",
        "[Ring]\nEffectAmount=2\nEffect0=10\nOffset0=0 0 0\nRotate0=0 0 0\n"
        "Effect1=11\nOffset1=0 0 0\nScale1=1 1 1\nRotate1=0 0 0\n"
        "LoopAmount=2\nOffset=1 2 3\nScale=2 2 2\nRotate=0 0 1.5\n"
        "[NoFile]\nEffectAmount=1\nEffect0=13\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n"
        "[Broken]\nEffectAmount=1\nEffect0=12\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n");
    ASSERT_TRUE(LoadEffectConfig());
    ref_ptr<zeph::CEffect> ring = CreateEffectByName("Ring");
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->GetFile(), "fx/b.eff");
    EXPECT_EQ(ring->GetUserData("effectName")->getString(), "Ring");
    EXPECT_EQ(ring->GetPos(), zeph::Vector3(1, 2, 3));
    EXPECT_EQ(ring->GetScale(), zeph::Vector3(2, 2, 2));
    EXPECT_EQ(ring->m_nLoopAmount, 2);
    // A new effect hangs nowhere in the scene; attaching it is left to the caller.
    EXPECT_EQ(ring->GetParent(), nullptr);
    // In order: an id without an index entry, a file that does not exist, a name in the wrong
    // case, an empty name and a null one.
    for (const char* name : {"NoFile", "Broken", "ring", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(CreateEffectByName(name)) << (name ? name : "null");
}

// Many sections that each claim far more items than they hold load at once; item keys match
// as the ini reader matches them; the count of kept items is bounded for the whole table.
TEST_F(EffectTable, ManySectionsLoadAtOnceAndTheItemCapHoldsForTheWholeTable)
{
    // Item 0 is kept because keys match in any case. Item 2 is kept although it has no Effect2
    // key, so only offset, scale and rotation are required.
    std::string text = "[Mixed]\nEffectAmount=3\nEFFECT0=5\noffset0=1 1 1\nSCALE0=1 1 1\nRotate0=0 0 0\n"
                       "Offset01=1 1 1\nScale1=1 1 1\nRotate1=0 0 0\n"
                       "Offset2=2 2 2\nScale2=1 1 1\nRotate2=0 0 0\nOffset2=9 9 9\n";
    // Counting up to the claimed amount would take about two billion steps for each of 4000
    // sections, so the load has to go by the keys that are there.
    for (int s = 0; s < 4000; ++s)
        text += "[S" + std::to_string(s) +
                "]\nEffectAmount=2147483647\nEffect7=1\nOffset7=0 0 0\nScale7=1 1 1\nRotate7=0 0 0\n";
    WriteIni("ini/EngineData/EffectCombin.ini", text);
    CEffectConfig* table = GetEffectConfig();
    ASSERT_TRUE(table->LoadCombinedEffects("ini/EngineData/EffectCombin.ini"));
    EXPECT_EQ(table->GetCombinedEffectCount(), 4001);
    const CombinedEffect* mixed = table->FindCombinedEffect("Mixed");
    ASSERT_EQ(mixed->m_nItemCount, 2);  // "Offset01" is no key of item 1
    EXPECT_EQ(mixed->m_vItems[0].m_nEffectId, 5);
    EXPECT_EQ(mixed->m_vItems[1].m_vOffset, zeph::Vector3(2, 2, 2));  // the first of a key
    ASSERT_EQ(table->FindCombinedEffect("S3999")->m_nItemCount, 1);
    EXPECT_EQ(table->FindCombinedEffect("S3999")->m_vItems[0].m_nEffectId, 1);

    // 700 sections of 100 items: the first 65536 items are kept.
    text.clear();
    // 700 sections of 100 make 70000 items. C0 to C654 use 65500 of the 65536, C655 gets the
    // remaining 36, and C656 gets none.
    for (int s = 0; s < 700; ++s) {
        text += "[C" + std::to_string(s) + "]\nEffectAmount=100\n";
        for (int k = 0; k < 100; ++k) {
            const std::string n = std::to_string(k);
            text += "Offset" + n + "=0 0 0\nScale" + n + "=1 1 1\nRotate" + n + "=0 0 0\n";
        }
    }
    WriteIni("ini/EngineData/EffectCombin.ini", text);
    gctest::LogCapture log;
    // Reaching the cap is logged but does not make the load fail.
    ASSERT_TRUE(table->LoadCombinedEffects("ini/EngineData/EffectCombin.ini"));
    EXPECT_EQ(table->FindCombinedEffect("C654")->m_nItemCount, 100);
    EXPECT_EQ(table->FindCombinedEffect("C655")->m_nItemCount, 36);
    EXPECT_EQ(table->FindCombinedEffect("C656")->m_nItemCount, 0);
    EXPECT_NE(log.Text().find("more than 65536 effect items; section C655"), std::string::npos) << log.Text();
}

TEST_F(EffectTable, MissingFilesAreLoggedAndLeaveTheirMapEmpty)
{
    WriteIni("ini/EngineData/Effect.ini", "1=a.eff\n");
    CEffectConfig* table = GetEffectConfig();
    gctest::LogCapture log;
    EXPECT_FALSE(LoadEffectConfig());
    EXPECT_FALSE(table->LoadResourceIndex(""));
    const std::string text = log.Text();
    EXPECT_NE(text.find("LoadIniFile file not found ini/EngineData/EffectCombin.ini"), std::string::npos) << text;
    EXPECT_EQ(table->GetResourceCount(), 0);  // emptied by the refused load
    EXPECT_EQ(table->GetCombinedEffectCount(), 0);
    // With the index gone too, a new capture checks the message of this load by itself.
    RemoveIni("ini/EngineData/Effect.ini");
    gctest::LogCapture again;
    EXPECT_FALSE(table->LoadResourceIndex("ini/EngineData/Effect.ini"));
    EXPECT_NE(again.Text().find("无法加载资源索引文件:ini/EngineData/Effect.ini"), std::string::npos);
}

}  // namespace
}  // namespace unitstest
