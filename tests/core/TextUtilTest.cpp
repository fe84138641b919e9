/*
 * Feeds the text helpers fixed inputs and compares exact results: trimming, splitting, padding,
 * path cutting, null-tolerant string wrappers, bounded formatting and conversion between UTF-8 and
 * UTF-16. The conversions are tested in three layers: whole strings, a buffer given by the caller,
 * and the Win32-style code page calls. The first two layers stop at the first NUL, and in all
 * three a refusal is an empty text or a length of 0, so callers can't tell bad input from empty
 * input by the result alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TextUtil.h"
#include "windows.h"

TEST(TextUtil, TrimSplitPadAndDirPart)
{
    struct Trim { const char* in; const char* out; };
    // Only the space character is trimmed: " \t " keeps its tab, and spaces inside the text stay.
    for (const Trim& c : {Trim{"   ", ""}, Trim{" \t ", "\t"}, Trim{" a b ", "a b"}, Trim{"", ""}}) {
        std::string s = c.in;
        TrimSpaces(s);
        EXPECT_EQ(s, c.out) << '"' << c.in << '"';
    }

    std::vector<std::string> out{"kept"};
    // Pieces are appended to what the vector already holds, and empty pieces before and between
    // separators are kept, so ",a,,b" adds four.
    SplitString(",a,,b", ",", out);
    EXPECT_EQ(out, (std::vector<std::string>{"kept", "", "a", "", "b"}));
    out.clear();
    // A separator at the very end adds no empty piece, an empty text adds nothing, and an empty
    // separator gives the whole text as one piece.
    SplitString("x,", ",", out);
    SplitString("", ",", out);
    SplitString("y", "", out);
    EXPECT_EQ(out, (std::vector<std::string>{"x", "y"}));

    struct Pad { const char* in; const char* fill; const char* out; };
    // The fill is repeated and cut to the missing length: "x" lacks five characters, so "ab" gives
    // "ababa". An empty fill must end without padding rather than loop.
    for (const Pad& c : {Pad{"42", "0", "000042"}, Pad{"x", "ab", "ababax"}, Pad{"1234567", "0", "1234567"},
                         Pad{"abc", "", "abc"}}) {
        std::string s = c.in;
        PadLeft6(s, c.fill);
        EXPECT_EQ(s, c.out);
    }

    // Either slash counts as a separator; the last of either kind ends the folder part and stays
    // in it.
    EXPECT_EQ(DirPart("a\\b/c\\d.txt"), "a\\b/c\\");
    EXPECT_EQ(DirPart("a/b\\c/d.txt"), "a/b\\c/");
    EXPECT_EQ(DirPart("file.txt"), "");
}

TEST(TextUtil, StdStringHelpers)
{
    EXPECT_EQ(MakeStdString(nullptr), "");
    EXPECT_EQ(MakeStdString("ab"), "ab");
    std::string s;
    StdStringAssignCStr(s, nullptr);
    EXPECT_EQ(s, "");
    EXPECT_EQ(StdStringSubstr("abcdef", 2, 3), "cde");
    // A start past the end gives empty text, where std::string::substr would throw.
    EXPECT_EQ(StdStringSubstr("abc", 9, 1), "");
    EXPECT_TRUE(StdStringEqualsCStr("Ab", "Ab"));
    EXPECT_FALSE(StdStringEqualsCStr("Ab", "ab"));
    // The search starts at index 3, but the result counts from the start of the text: 5, not 2.
    EXPECT_EQ(StdStringFind("abcabc", "c", 3), 5);
    EXPECT_EQ(StdStringFind("abc", "z", 0), -1);
    EXPECT_TRUE(EqualsNoCase("FILE", "file"));
    EXPECT_FALSE(EqualsNoCase("FILE", "FILES"));
}

TEST(TextUtil, FormatStringIsCutAt1023Bytes)
{
    EXPECT_EQ(FormatString("%02d:%03d", 5, 7), "05:007");
    const std::string big(5000, 'b');
    EXPECT_EQ(FormatString("%s", big.c_str()), std::string(1023, 'b'));
}

TEST(TextUtil, WideConversionRoundTripsAndRefusesInvalidText)
{
    for (const char* text : {"plain", "\xC3\xA9t\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80!"}) {
        const std::u16string wide = AnsiToWide(text);
        EXPECT_FALSE(wide.empty());
        EXPECT_EQ(WideToAnsi(wide), text);
    }
    EXPECT_EQ(AnsiToWide("\xC3\xA9"), u"\u00E9");
    // U+1F600 doesn't fit one UTF-16 unit, so it becomes a surrogate pair.
    EXPECT_EQ(AnsiToWide("\xF0\x9F\x98\x80").size(), 2u);
    EXPECT_EQ(AnsiToWide(""), u"");
    EXPECT_EQ(WideToAnsi(u""), "");
    // Text cut at the first NUL.
    EXPECT_EQ(AnsiToWide(std::string("a\0b", 3)), u"a");

    // One bad sequence empties the whole result; the "ok" before a cut sequence isn't kept.
    for (const char* bad : {"\xFF", "\xC3", "\xC0\x80", "\xED\xA0\x80", "ok\xE4\xB8", "\xF4\x90\x80\x80"})
        EXPECT_EQ(AnsiToWide(bad), u"") << bad;
    EXPECT_EQ(WideToAnsi(std::u16string(1, char16_t(0xD800))), "");
    EXPECT_EQ(WideToAnsi(std::u16string(1, char16_t(0xDC00)) + u"a"), "");
}

TEST(TextUtil, ConversionsIntoACallersBufferNeedTheirLengthPlusTheTerminator)
{
    EXPECT_EQ(AnsiToWideLength("\xC3\xA9t\xC3\xA9"), 3u);
    // Three units of text plus the terminator; the filler shows that the terminator is really
    // written.
    char16_t wide[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(AnsiToWideInto("\xC3\xA9t\xC3\xA9", wide), 3u);
    EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9");
    // One unit short: nothing converted, the empty text left.
    EXPECT_EQ(AnsiToWideInto("\xC3\xA9t\xC3\xA9", std::span<char16_t>(wide, 3)), 0u);
    EXPECT_EQ(wide[0], u'\0');
    EXPECT_EQ(AnsiToWideInto("abc", std::span<char16_t>()), 0u);
    EXPECT_EQ(AnsiToWideLength("\xFF"), 0u);

    EXPECT_EQ(WideToAnsiLength(u"\u00E9t"), 3u);
    char narrow[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(WideToAnsiInto(u"\u00E9t", narrow), 3u);
    EXPECT_STREQ(narrow, "\xC3\xA9t");
    EXPECT_EQ(WideToAnsiInto(u"\u00E9t", std::span<char>(narrow, 3)), 0u);
    EXPECT_EQ(narrow[0], '\0');
    // Cut at the first NUL, as the string forms are.
    EXPECT_EQ(AnsiToWideInto(std::string_view("a\0b", 3), wide), 1u);
}

TEST(TextUtil, CodePageLayerSizesAndRefusals)
{
    // Asking for the size, then a destination too small.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    char16_t two[2];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, two, 2), 0);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 3, nullptr, 0), 0);
    // The character takes two bytes in UTF-8, so one byte is too small.
    char narrow[1];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", 1, narrow, 1, nullptr, nullptr), 0);

    // Code page 936: the two characters of "zhong wen".
    const char gbk[] = "\xD6\xD0\xCE\xC4";
    char16_t wide[8] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_GBK, 0, gbk, 4, wide, 8), 2);
    EXPECT_EQ(std::u16string(wide, 2), u"\u4E2D\u6587");
    char back[8] = {};
    ASSERT_EQ(WideCharToMultiByte(CP_GBK, 0, wide, 2, back, 8, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(back, 4), std::string(gbk, 4));
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, "\xD6", 1, wide, 8), 0);  // cut in half
}
