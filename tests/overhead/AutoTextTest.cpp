/*
 * Checks how CAutoText::SetText cuts marked-up text into text and image runs, each with a colour,
 * flags and an offset from the block's left edge. A table fixes the rules case by case, then
 * random markup is laid out both by the block and by a slow second layout, and the two must agree
 * run for run. The last tests feed very large texts that give either a single run or millions. At
 * size 22 every byte of text is 11 wide and every image 45, which is where the expected widths
 * come from.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Ludrack/view/AutoText.h"
#include "support/LargeInput.h"

namespace {

struct TextRun {
    std::string text;
    uint32_t colour;
    int xOffset;
    int flags;
};

// The colour of text before any colour tag has taken effect, and again after an image.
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
        // x is the left edge after alignment about the 100 passed in: a width of 66 gives 100 - 33
        // = 67 centred and 100 - 66 = 34 right-aligned.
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
        // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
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
    // 2499 is 499 into its period of 1000, still the first half; 2500 is exactly 500 and starts
    // the second.
    EXPECT_EQ(block.DrawnColour(tick, 2499), kRed);
    // The subtraction wraps in 32 bits: 0x00FFFFFF - 0xFFFF0000 is 0x0100FFFF, the inverted colour
    // with an alpha of 1.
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

namespace {

// The first layout, kept as the oracle of the one-pass one: at every scan position it searches
// the rest of the text for "<", "/" and ">" and copies the would-be tag's body, which is plainly
// the rule and quadratic in the text's length.
struct OracleTag {
    int kind = 0;  // 0 none, 1 colour, 2 blink off, 3 blink on, 4 image
    uint32_t colour = 0;
    int period = 0;
    std::string name;
};

// Takes what stands between "</" and ">". The first character picks the kind and the rest is its
// argument; kind 0 means that the characters are no tag and stay in the text.
OracleTag OracleReadTag(const std::string& body)
{
    OracleTag tag;
    if (body.empty()) return tag;
    const std::string rest = body.substr(1);
    // Only the length is checked, ten characters as in 0xff00ff00. In base 16 strtoul accepts the
    // 0x prefix, and it gives 0 where no hex digit can be read.
    if (body[0] == '#' && rest.size() == 10) {
        tag.kind = 1;
        tag.colour = static_cast<uint32_t>(std::strtoul(rest.c_str(), nullptr, 16));
    } else if (body[0] == '%' && rest.empty()) {
        tag.kind = 2;
    } else if (body[0] == '%') {
        const size_t sign = rest[0] == '-' ? 1 : 0;
        // A minus sign needs a digit after it, so "%-" is no tag, and neither is "%x".
        if (sign >= rest.size() || rest.find_first_not_of("0123456789", sign) != std::string::npos) return tag;
        // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would
        // make a good number look out of range.
        errno = 0;
        const long long v = std::strtoll(rest.c_str(), nullptr, 10);
        // Out-of-range periods are clamped, not refused: 99999999999 fits a long long but becomes
        // INT_MAX, and so still turns blinking on.
        tag.period = (errno == ERANGE || v > INT_MAX) ? (rest[0] == '-' ? INT_MIN : INT_MAX)
                     : v < INT_MIN                   ? INT_MIN
                                                     : static_cast<int>(v);
        // A period of zero or less is still a tag and vanishes from the text, but acts like
        // "</%>".
        tag.kind = tag.period > 0 ? 3 : 2;
    } else if (body[0] == '$' && !rest.empty()) {
        tag.kind = 4;
        tag.name = rest;
    }
    return tag;
}

struct OracleLayout {
    std::vector<CAutoText::Item> items;
    int width = 0;
    int x = 0;
    // Stays at 500 unless a tag with a positive period is read; blink-off tags leave it alone.
    int blinkPeriod = 500;
};

// run collects text not yet emitted and lastEnd is the position just past the last tag. Characters
// are not copied as the scan passes them: the stretch from lastEnd is added when the next tag, or
// the end of the text, is reached.
OracleLayout Oracle(int x, const std::string& text, int size, int alignment)
{
    OracleLayout out;
    const std::string font = "Fonts/trebucbd.ttf";
    const int advance = size / 2;
    const size_t n = text.size();
    std::string run;
    uint32_t colour = kRed;
    int flags = kText;
    // Closes the pending run at the current width with the colour and flags in force now, not
    // those in force when its text was read. The masks keep the blink bit and make text and image
    // exclude each other.
    auto emit = [&] {
        out.items.push_back({colour, size, out.width, run, font, (flags | kText) & ~kImage});
        out.width += advance * static_cast<int>(run.size());
        run.clear();
    };
    size_t lastEnd = 0;
    for (size_t c = 0; c < n;) {
        const size_t h = text.find('<', c);
        const size_t slash = text.find('/', c);
        const size_t g = h == std::string::npos ? std::string::npos : text.find('>', h);
        // The slash is searched from c, not from h, so one lying before the "<" blocks the match
        // until c has passed it. The length test loses no tag, as the shortest, "</%>", has four
        // characters.
        if (h == std::string::npos || slash != h + 1 || c + 3 >= n || g == std::string::npos) {
            ++c;
            continue;
        }
        // The slash at h + 1 puts g at h + 2 or later, so the length cannot go below zero.
        const OracleTag tag = OracleReadTag(text.substr(h + 2, g - h - 2));
        if (tag.kind == 0) {
            // Moves one character, not past the ">", because a failed tag can contain a real one:
            // in "</</%>" the body read from 0 is "</%", yet the scan then finds the blink-off tag
            // at 2.
            ++c;
            continue;
        }
        // False at the start of the text and directly behind another tag.
        const bool textBefore = h != 0 && h != lastEnd;
        if (textBefore) run.append(text, lastEnd, h - lastEnd);
        // Blink tags do not end a run, they only change the flags it will be emitted with. So
        // "</%300>a</%>b" is one steady run "ab", and "abc</%500>" blinks although the tag comes
        // last.
        if (tag.kind == 3) {
            flags |= CAutoText::kBlink;
            out.blinkPeriod = tag.period;
        } else if (tag.kind == 2) {
            flags &= ~CAutoText::kBlink;
        } else if (tag.kind == 1) {
            if (textBefore) emit();
            // A colour counts only after text or at the very start. In
            // "</#0xff00ff00></#0xff0000ff>abc" the second tag has neither, so abc stays green; a
            // colour directly behind an image or blink tag is dropped in the same way.
            if (textBefore || h == 0) colour = tag.colour;
        } else {
            // Tests run and not textBefore: in "ab</%></$img>" no text touches the image tag, but
            // "ab" is still waiting and must be placed first.
            if (!run.empty()) emit();
            // The image takes the colour and blink flag in force. For "ab</$icon,b>cd" it sits at
            // 22, behind two letters, and "cd" follows at 22 + 45 = 67.
            out.items.push_back({colour, size, out.width, tag.name, font, (flags | kImage) & ~kText});
            out.width += 45;
            colour = kRed;
        }
        lastEnd = g + 1;
        c = g + 1;
    }
    if (lastEnd < n) run.append(text, lastEnd, n - lastEnd);
    // Needed even when the text ends in a tag, since a blink tag can leave text pending.
    if (!run.empty()) emit();
    out.x = x;
    if (out.width != 0 && alignment == 2) out.x -= out.width;
    // Integer division drops the half: a width of 33 moves x by 16.
    if (out.width != 0 && alignment == 4) out.x -= out.width / 2;
    return out;
}

void ExpectSameLayout(const CAutoText& block, const OracleLayout& want)
{
    const auto& items = block.GetItems();
    // A failed assertion leaves only this function, so the caller has to look for failures itself.
    ASSERT_EQ(items.size(), want.items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, want.items[i].text) << i;
        EXPECT_EQ(items[i].colour, want.items[i].colour) << i;
        EXPECT_EQ(items[i].xOffset, want.items[i].xOffset) << i;
        EXPECT_EQ(items[i].flags, want.items[i].flags) << i;
        EXPECT_EQ(items[i].size, want.items[i].size) << i;
        EXPECT_EQ(items[i].font, want.items[i].font) << i;
    }
    EXPECT_EQ(block.GetWidth(), want.width);
    EXPECT_EQ(block.GetX(), want.x);
    EXPECT_EQ(block.GetBlinkPeriod(), want.blinkPeriod);
}

TEST(AutoText, GeneratedMarkupIsLaidOutAsTheOracleLaysItOut)
{
    // Pieces that make tags, near-tags and the characters the scan looks for, in every order.
    const char* const pieces[] = {"<", "/", ">", "</", "#", "%", "$", "-", "0", "7", "x", "a", " ", "0x",
                                  "</#0xff00ff00>", "</#0x0000ff>", "</%>", "</%250>", "</%0>", "</%-3>", "</%x>", "</$img>",
                                  "</$>", "<a/", "/<", "</</", "99999999999"};
    // The fixed seed gives the same texts on every run with the same standard library.
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    // At least one piece, and no piece is empty, so SetText never gets the empty text it refuses.
    std::uniform_int_distribution<int> length(1, 14);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int k = length(random); k > 0; --k) text += pieces[piece(random)];
        const int alignment = round % 3 == 0 ? 0 : round % 3 == 1 ? 2 : 4;
        SCOPED_TRACE(text);
        CAutoText block;
        ASSERT_TRUE(block.SetText(300, 20, text, "", 22, alignment));
        ExpectSameLayout(block, Oracle(300, text, 22, alignment));
        // Stops at the first text that differs, which the trace prints, instead of reporting up to
        // 20000 of them.
        if (HasFailure()) return;
    }
}

// A megabyte of text in the shapes that made every scan position search the rest of the text:
// plain text, openers without a close, and would-be tags sharing one far close. Each lays out
// into the one run it is.
TEST(AutoText, AMegabyteOfTextIsLaidOutInOnePass)
{
    constexpr size_t kBytes = 1 << 20;
    // Repeats unit while another copy and the tail still fit, so the result is never longer than
    // kBytes.
    const auto repeated = [](const std::string& unit, const std::string& tail) {
        std::string text;
        while (text.size() + unit.size() + tail.size() <= kBytes) text += unit;
        return text + tail;
    };
    for (const std::string& text : {std::string(kBytes, 'a'), repeated("</", ""), repeated("</a", ">"),
                                    repeated("</%1", "x>"), repeated("<a/", "")}) {
        // Names the shape by its first eight bytes; the whole text would put a megabyte into a
        // failure message.
        SCOPED_TRACE(text.substr(0, 8));
        CAutoText block;
        ASSERT_TRUE(block.SetText(0, 0, text, "", 22, 0));
        ASSERT_EQ(block.GetItems().size(), 1u);
        EXPECT_EQ(block.GetItems()[0].text.size(), text.size());
        // At most 11 * 1048576 = 11534336, well inside an int.
        EXPECT_EQ(block.GetWidth(), static_cast<int>(11 * text.size()));
    }
}

// 10 MB of markup whose every few bytes end a run: a text then an image, over and over, and
// colours that change at every letter. Every run is kept, placed after the one before.
TEST(AutoText, TenMegabytesOfTagsAreLaidOutRunByRun)
{
    const struct {
        const char* unit;
        size_t runsPerUnit;
        // In the second unit each colour tag follows a letter, so each takes effect and ends a
        // run: two runs of 11.
        int widthPerUnit, lastRunWidth;
    } cases[] = {
        {"a</$Gold>", 2, 11 + 45, 45},
        {"a</#0xff00ff00>b</#0xffff0000>", 2, 22, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const std::string text = gctest::Repeated(c.unit);
        // The expected counts take the text to be whole copies of the unit.
        const size_t units = text.size() / std::string(c.unit).size();
        CAutoText block;
        ASSERT_TRUE(block.SetText(0, 0, text, "", 22, 0));
        EXPECT_EQ(block.GetItems().size(), units * c.runsPerUnit);
        EXPECT_EQ(block.GetWidth(), static_cast<int>(units) * c.widthPerUnit);
        // The last run starts its own width before the end: 45 for the image, 11 for the letter.
        EXPECT_EQ(block.GetItems().back().xOffset, block.GetWidth() - c.lastRunWidth);
    }
}

}  // namespace
