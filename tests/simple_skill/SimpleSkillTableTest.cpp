// Reading "ini/SimpleSkill.ini": the caster list under the step, the per-target list under
// "<step>tga", items by their type, and malformed items left out rather than guessed.
#include "SimpleSkillFixture.h"
#include <filesystem>

#include "core/IniFile.h"

namespace simpleskilltest {
namespace {

// Copies the names into standard strings, so that a whole list can be compared with a literal one
// in a single check.
std::vector<std::string> Names(const SimpleSkillItem& item)
{
    std::vector<std::string> names;
    for (const String& name : item.names) names.emplace_back(name.c_str());
    return names;
}

TEST_F(SimpleSkillTest, TheExampleLineGivesTheCasterAndPerTargetListsOfStep100)
{
    // Commas part the items, a colon ends the type and semicolons part the values. Numeric values
    // and names land in separate lists: "2:800;a.wav;b.wav" gives the number 800 and two names.
    LoadTable("[7]\n100=1:30,2:800;a.wav;b.wav,5:300,3:x;y\n100tga=3:x;y\n");
    const SimpleSkillStep& step = m_pMgr->GetTable().at(7).at(100);
    ASSERT_EQ(step.casterItems.size(), 4u);
    EXPECT_EQ(step.casterItems[0].type, 1);
    EXPECT_EQ(step.casterItems[0].numbers, std::vector<int32_t>{30});
    EXPECT_EQ(step.casterItems[1].type, 2);
    EXPECT_EQ(step.casterItems[1].numbers, std::vector<int32_t>{800});
    EXPECT_EQ(Names(step.casterItems[1]), (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_EQ(step.casterItems[2].type, 5);
    EXPECT_EQ(step.casterItems[2].numbers, std::vector<int32_t>{300});
    EXPECT_EQ(step.casterItems[3].type, 3);
    EXPECT_TRUE(step.casterItems[3].numbers.empty());
    EXPECT_EQ(Names(step.casterItems[3]), (std::vector<std::string>{"x", "y"}));
    ASSERT_EQ(step.targetItems.size(), 1u);
    EXPECT_EQ(Names(step.targetItems[0]), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(m_pMgr->GetTable().at(7).size(), 1u) << "100tga is step 100, not a step of its own";
}

TEST_F(SimpleSkillTest, LaterEntriesAndSectionsReplaceEarlierOnes)
{
    // The second [7] drops both steps of the first, 100 and 200, and leaves only 300. Section 8
    // stands between the two and must survive the replacement.
    LoadTable("[7]\n100=1:30\n100=1:31\n200tga=3:x;y\n[8]\n100=1:40\n[7]\n300=1:50\n");
    const SimpleSkillTable& table = m_pMgr->GetTable();
    ASSERT_EQ(table.at(7).size(), 1u) << "the later section of skill 7 wins whole";
    EXPECT_EQ(table.at(7).at(300).casterItems[0].numbers[0], 50);
    EXPECT_TRUE(table.at(7).at(300).targetItems.empty());
    EXPECT_EQ(table.at(8).at(100).casterItems[0].numbers[0], 40);

    // Here the key is repeated within one section. The later list takes the place of the earlier
    // one instead of being added to it, so one item with 31 is left.
    LoadTable("[9]\n100=1:30\n100=1:31\n");
    ASSERT_EQ(m_pMgr->GetTable().at(9).at(100).casterItems.size(), 1u);
    EXPECT_EQ(m_pMgr->GetTable().at(9).at(100).casterItems[0].numbers[0], 31);
}

TEST_F(SimpleSkillTest, MalformedItemsAreLeftOutAndTheRestOfTheLineKept)
{
    struct Case {
        const char* text;
        bool kept;
        int type;
        size_t names;
        std::vector<int32_t> numbers;
    };
    // The first three cases show what a type 4 item needs: three names and a number. An unknown
    // type or an empty list of names is no reason to refuse an item.
    const Case cases[] = {
        {"4:a;b;v_l_weapon;900", true, 4, 3, {900}},
        {"4:a;b;v_l_weapon", false, 0, 0, {}},  // no speed
        {"4:a", false, 0, 0, {}},
        {"30", false, 0, 0, {}},                 // no type
        {"9:whatever;else", true, 9, 0, {}},     // another type: kept, does nothing
        {"3:", true, 3, 0, {}},                  // no effect names: plays nothing
        {"2:500", true, 2, 0, {500}},            // a sound item without sounds plays nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new item for each case, so values parsed from an earlier text cannot satisfy the
        // checks.
        SimpleSkillItem item;
        ASSERT_EQ(ParseSimpleSkillItem(c.text, item), c.kept);
        // Nothing is expected of the item's contents when the text is refused, so its fields are
        // compared only for kept ones.
        if (!c.kept) continue;
        EXPECT_EQ(item.type, c.type);
        EXPECT_EQ(item.names.size(), c.names);
        EXPECT_EQ(item.numbers, c.numbers);
    }
    // The middle item has three names but no speed. It is dropped alone, and the item after it
    // moves up to index 1.
    const std::vector<SimpleSkillItem> items = ParseSimpleSkillItems("1:30,4:a;b;c,5:100");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].type, 5);
}

TEST_F(SimpleSkillTest, AMissingTableFileIsReportedAndChangesNothing)
{
    LoadTable("[7]\n100=1:30\n");
    // The table is already loaded when its file goes away, so the second load has something to
    // lose: it must fail without clearing skill 7.
    std::filesystem::remove(m_strWork + "data/game/ini/SimpleSkill.ini");
    EXPECT_FALSE(m_pMgr->LoadSimpleSkillIni());
    EXPECT_EQ(m_pMgr->GetTable().count(7), 1u);
}

}  // namespace
}  // namespace simpleskilltest
