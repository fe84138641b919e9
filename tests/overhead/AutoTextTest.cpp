#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ludrack/AutoText.h"

namespace {

struct TextRun {
    std::string text;
    uint32_t colour;
    int xOffset;
    int flags;
};

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr int kText = CAutoText::kText;
constexpr int kBlinkText = CAutoText::kText | CAutoText::kBlink;
constexpr int kImage = CAutoText::kImage;

TEST(AutoText, MarkupIsLaidOutIntoRuns)
{
    struct Case {
        const char* name;
        std::string text;
        int alignment;
        std::vector<TextRun> runs;
        int width, x;
    } cases[] = {
        {"colour tag between runs", "abc</#0xff00ff00>def", 0, {{"abc", kRed, 0, kText}, {"def", kGreen, 33, kText}}, 66, 100},
        {"colour tag at the start", "</#0xff00ff00>abc", 0, {{"abc", kGreen, 0, kText}}, 33, 100},
        {"second tag in a row has no effect", "</#0xff00ff00></#0xff0000ff>abc", 0, {{"abc", kGreen, 0, kText}}, 33, 100},
        {"centred", "abcdef", 4, {{"abcdef", kRed, 0, kText}}, 66, 67},
        {"right", "abcdef", 2, {{"abcdef", kRed, 0, kText}}, 66, 34},
        {"blink on", "</%1000>tick", 0, {{"tick", kRed, 0, kBlinkText}}, 44, 100},
        {"blink period 0 is no blink", "</%0>tick", 0, {{"tick", kRed, 0, kText}}, 44, 100},
        {"negative blink period is no blink", "</%-40>tick", 0, {{"tick", kRed, 0, kText}}, 44, 100},
        {"blink off", "</%300>a</%>b", 0, {{"ab", kRed, 0, kText}}, 22, 100},
        {"would-be tag stays text", "ab</xy>cd", 0, {{"ab</xy>cd", kRed, 0, kText}}, 99, 100},
        {"short colour body stays text", "ab</#0xff>cd", 0, {{"ab</#0xff>cd", kRed, 0, kText}}, 132, 100},
        {"image gap, then the default colour", "</#0xff00ff00>ab</$icon,b>cd", 0,
         {{"ab", kGreen, 0, kText}, {"icon,b", kGreen, 22, kImage}, {"cd", kRed, 67, kText}}, 89, 100},
        {"dollar without a name stays text", "a</$>b", 0, {{"a</$>b", kRed, 0, kText}}, 66, 100},
        // Texts ending in a tag or in what looks like one: nothing is read past the end and the
        // pending text is kept.
        {"ends in a blink tag", "abc</%500>", 0, {{"abc", kRed, 0, kBlinkText}}, 33, 100},
        {"ends in a would-be tag", "abc</x>", 0, {{"abc</x>", kRed, 0, kText}}, 77, 100},
        {"ends in an open tag", "abc</#0xff00", 0, {{"abc</#0xff00", kRed, 0, kText}}, 132, 100},
        {"ends in a tag opener", "abc</", 0, {{"abc</", kRed, 0, kText}}, 55, 100},
        {"ends in a lone <", "abc<", 0, {{"abc<", kRed, 0, kText}}, 44, 100},
        {"only a colour tag", "</#0xff00ff00>", 0, {}, 0, 100},
        {"tag opener alone", "</", 0, {{"</", kRed, 0, kText}}, 22, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAutoText block;
        ASSERT_TRUE(block.SetText(100, 50, c.text, "", 22, c.alignment));
        const auto& items = block.GetItems();
        ASSERT_EQ(items.size(), c.runs.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].text, c.runs[i].text) << i;
            EXPECT_EQ(items[i].colour, c.runs[i].colour) << i;
            EXPECT_EQ(items[i].xOffset, c.runs[i].xOffset) << i;
            EXPECT_EQ(items[i].flags, c.runs[i].flags) << i;
        }
        EXPECT_EQ(block.GetWidth(), c.width);
        EXPECT_EQ(block.GetX(), c.x);
        EXPECT_EQ(block.GetY(), 50);
    }
}

TEST(AutoText, BlinkingRunsFadeInTheSecondHalfOfThePeriod)
{
    CAutoText block;
    ASSERT_TRUE(block.SetText(0, 0, "</%1000>tick", "", 22, 0));
    EXPECT_EQ(block.GetBlinkPeriod(), 1000);
    const CAutoText::Item& tick = block.GetItems().at(0);
    EXPECT_EQ(block.DrawnColour(tick, 2499), kRed);
    EXPECT_EQ(block.DrawnColour(tick, 2500), 0x00FFFFFFu - kRed) << "nearly transparent";
    EXPECT_EQ(block.DrawnColour(tick, 2999), 0x00FFFFFFu - kRed);

    // A zero period never blinks, whatever the time.
    ASSERT_TRUE(block.SetText(0, 0, "</%0>tick", "", 22, 0));
    EXPECT_EQ(block.DrawnColour(block.GetItems().at(0), 2999), kRed);
}

TEST(AutoText, EmptyTextIsRefusedAndKeepsNothing)
{
    CAutoText block;
    ASSERT_TRUE(block.SetText(5, 5, "abc", "", 22, 0));
    EXPECT_FALSE(block.SetText(9, 9, "", "", 22, 0));
    EXPECT_EQ(block.GetX(), 5) << "an empty text changes nothing";
    block.Clear();
    EXPECT_TRUE(block.GetItems().empty());
    EXPECT_EQ(block.GetX(), 0);
}

}  // namespace
