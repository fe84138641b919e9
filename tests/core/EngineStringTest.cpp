/*
 * Exercises the reference-counted String: construction, sharing, searching, cutting, replacing,
 * splitting, formatting and the work-folder paths. Copies share one StringBlock, and a change
 * gives the changed string another block, so the tests compare block addresses to tell a shared
 * text from a rebuilt one. Results without text often have to be the one common empty block. Many
 * cases sit at the edges: null pointers, negative counts, starts outside the text and arguments
 * that point into the string being changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "types/EngineString.h"

TEST(EngineString, EmptyTextsShareTheEmptyBlockAndSurviveRelease)
{
    const StringBlock* empty = String::EmptyBlock();
    {
        // The inner scope destroys these strings before the empty block is read again below, so
        // releasing them must not free or alter the block they all share.
        String fromNull(static_cast<const char*>(nullptr));
        String fromEmpty("");
        String fromZeroCount("abc", 0);
        String fromNegative("abc", -3);
        EXPECT_EQ(fromNull.Block(), empty);
        EXPECT_EQ(fromEmpty.Block(), empty);
        EXPECT_EQ(fromZeroCount.Block(), empty);
        EXPECT_EQ(fromNegative.Block(), empty);
    }
    EXPECT_STREQ(empty->data, "");
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(String("").Length(), 0);
}

TEST(EngineString, BlocksAreSharedOnCopyAndRebuiltOnChange)
{
    String a("hello");
    EXPECT_EQ(a.Block()->hash, -1);
    EXPECT_EQ(a.Block()->wide, nullptr);
    String b(a);
    EXPECT_EQ(a.Block(), b.Block());
    EXPECT_EQ(a.Block()->refs, 2);

    const StringBlock* before = a.Block();
    a.AssignCStr(a.c_str());  // its own characters: nothing changes
    EXPECT_EQ(a.Block(), before);

    // The argument points into a's own block, so its characters must be copied before that block
    // is given up. b still refers to the block and keeps "hello", and the count drops from 2 to 1.
    a.AssignCStr(a.c_str() + 2);  // a part of its own text
    EXPECT_STREQ(a.c_str(), "llo");
    EXPECT_STREQ(b.c_str(), "hello");
    EXPECT_EQ(b.Block()->refs, 1);

    b.AppendCStr(" world");
    EXPECT_STREQ(b.c_str(), "hello world");
    EXPECT_EQ(b.Length(), 11);

    String moved(std::move(b));
    EXPECT_STREQ(moved.c_str(), "hello world");
    EXPECT_TRUE(b.IsEmpty());

    // Adding nothing hands back the same block, without building a new text.
    EXPECT_EQ(StringConcat(moved, "").Block(), moved.Block());
    EXPECT_STREQ(StringConcat(String(), "x").c_str(), "x");
    EXPECT_STREQ(StringConcat(String("a"), "b").c_str(), "ab");
    // A count past a short text stops at its end.
    EXPECT_STREQ(String("ab", 10).c_str(), "ab");
}

TEST(EngineString, EqualityIsExactWhileCompareNoCaseIgnoresCase)
{
    String a("File");
    String shared(a);
    EXPECT_TRUE(a.Equals(shared));
    EXPECT_FALSE(a.Equals(String("FILE")));
    EXPECT_EQ(a.CompareNoCase("FILE", 4), 0);
    // A count of 4 compares "File" with "file" and ignores the x. With 0 there is no limit, so the
    // shorter text sorts first in the next line.
    EXPECT_EQ(a.CompareNoCase("filex", 4), 0);
    EXPECT_LT(a.CompareNoCase("filex", 0), 0);
    EXPECT_GT(a.CompareNoCase("fila", 0), 0);
    EXPECT_EQ(a.CompareNoCase(a.c_str(), 0), 0);
    EXPECT_TRUE(a.EqualsCStr("File"));
    EXPECT_FALSE(a.EqualsCStr("Fil"));
    EXPECT_FALSE(a.EqualsCStr(nullptr));
    // The argument is a set of characters, not a substring: "./" does not occur in "a.b.c", but
    // its last '.' is at index 3.
    EXPECT_EQ(String("a.b.c").FindLastOf(String("./")), 3);
    EXPECT_EQ(String("abc").FindLastOf(String("xy")), -1);
}

TEST(EngineString, StringFindForwardAndBackward)
{
    // The three spellings start at offsets 0, 4 and 8, which is what the expected pointers refer
    // to.
    const char* text = "Abc abc ABC";
    EXPECT_EQ(StringFind(0, text, "abc", 0), text + 4);
    EXPECT_EQ(StringFind(5, text, "abc", 0), nullptr);
    EXPECT_EQ(StringFind(1, text, "abc", STRFIND_NOCASE), text + 4);
    // Backwards without case finds the capitals at the end, first character included.
    EXPECT_EQ(StringFind(0, text, "abc", STRFIND_NOCASE | STRFIND_BACKWARD), text + 8);
    // Searching backwards, a start of 8 leaves out the match at 8 and finds the one at 4, while a
    // start of 0 stands for the end of the text.
    EXPECT_EQ(StringFind(8, text, "abc", STRFIND_NOCASE | STRFIND_BACKWARD), text + 4);
    EXPECT_EQ(StringFind(0, text, "abc", STRFIND_BACKWARD), text + 4);
    EXPECT_EQ(StringFind(100, text, "abc", 0), nullptr);
    EXPECT_EQ(StringFind(0, text, "", 0), nullptr);
    EXPECT_EQ(StringFind(0, nullptr, "a", 0), nullptr);
}

TEST(EngineString, SubstrStaysInsideItsSource)
{
    const String source("abcdef");
    struct Case { int count; int start; const char* expected; };
    // A count of -1 takes the rest, but -5 gives an empty text, so not every negative count means
    // "to the end". A count that is too large is cut, as with 10 from 4, which leaves "ef"; starts
    // of -1 and 7 lie outside the six characters and give nothing.
    const Case cases[] = {
        {3, 1, "bcd"}, {-1, 2, "cdef"}, {0, 1, ""}, {10, 4, "ef"},
        {-1, 6, ""}, {2, 7, ""}, {2, -1, ""}, {-5, 0, ""},
    };
    for (const Case& c : cases) {
        const String part = String::Substr(c.count, source, c.start);
        EXPECT_STREQ(part.c_str(), c.expected) << c.count << " at " << c.start;
    }
    EXPECT_EQ(String::Substr(0, source, 0).Block(), String::EmptyBlock());
}

TEST(EngineString, TrimRemovesOneCharacterKindPerPass)
{
    String spaces("   ");
    spaces.Trim(' ');
    EXPECT_EQ(spaces.Block(), String::EmptyBlock());

    String one(" ");
    one.Trim(' ');
    EXPECT_TRUE(one.IsEmpty());

    String untouched("abc");
    // The address is kept to show that a trim with nothing to remove does not rebuild the block.
    const StringBlock* block = untouched.Block();
    untouched.Trim(' ');
    EXPECT_EQ(untouched.Block(), block);

    // Trimming blanks leaves "x \t", and trimming tabs then leaves "x ". The blank uncovered by
    // the second pass stays, so the order of the calls matters.
    String mixed("  x \t ");
    mixed.Trim(' ');
    mixed.Trim('\t');
    EXPECT_STREQ(mixed.c_str(), "x ");
}

TEST(EngineString, ReplaceAllAndToLower)
{
    // Matches are taken from the left and do not overlap: the first two letters become b and the
    // last a remains. The result is not searched again.
    String s("aaa");
    s.ReplaceAll("aa", "b");
    EXPECT_STREQ(s.c_str(), "ba");

    // The pattern is a backslash followed by the letter n, two characters, and each pair becomes
    // one real line break.
    String lines("one\\ntwo\\n");
    lines.ReplaceAll("\\n", "\n");
    EXPECT_STREQ(lines.c_str(), "one\ntwo\n");

    String gone("xx");
    gone.ReplaceAll("x", "");
    EXPECT_EQ(gone.Block(), String::EmptyBlock());

    String same("abc");
    const StringBlock* block = same.Block();
    same.ReplaceAll("z", "y");
    same.ReplaceAll("", "y");  // an empty pattern changes nothing
    EXPECT_EQ(same.Block(), block);

    // ToLower changes ASCII letters and leaves bytes above 0x7F alone, so a multi-byte UTF-8
    // character passes through whole.
    EXPECT_STREQ(String("MiXed 9\xC3\x89").ToLower().c_str(), "mixed 9\xC3\x89");
    EXPECT_EQ(String().ToLower().Block(), String::EmptyBlock());
}

TEST(EngineString, SplitKeepsEmptyFieldsButNoTrailingOne)
{
    struct Case { const char* text; const char* delimiter; std::vector<std::string> fields; };
    const Case cases[] = {
        {",a,,b,", ",", {"", "a", "", "b"}},
        {"", ",", {}},
        {"k=v", "=", {"k", "v"}},
        {"a::b", "::", {"a", "b"}},
        {"plain", ";", {"plain"}},
    };
    for (const Case& c : cases) {
        // Split appends to the list without clearing it, so the entry put in beforehand stays
        // first and the fields start at index 1.
        std::vector<String> out{String("kept")};
        String::Split(String(c.text), c.delimiter, out);
        ASSERT_EQ(out.size(), c.fields.size() + 1) << c.text;
        EXPECT_STREQ(out[0].c_str(), "kept");
        for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(c.fields[i], out[i + 1].c_str()) << c.text;
    }
}

TEST(EngineString, FormatHasNoLengthLimitAndStopsOnFormatterError)
{
    const std::string big(10000, 'x');
    const String formatted = String::Format("<%s>", big.c_str());
    EXPECT_EQ(formatted.Length(), 10002);
    EXPECT_EQ(std::string(formatted.c_str()), "<" + big + ">");

    // 2047 characters and the NUL make 2048 bytes. One character more no longer fits, so the next
    // case needs a larger buffer and must still come out complete.
    const std::string exact(2047, 'y');  // fills the first buffer exactly, NUL included
    EXPECT_EQ(String::Format("%s", exact.c_str()).Length(), 2047);
    const std::string over(2048, 'y');
    EXPECT_EQ(String::Format("%s", over.c_str()).Length(), 2048);

    EXPECT_STREQ(String::Format("%d-%s", 7, "a").c_str(), "7-a");

    // A wide character with no narrow form makes the formatter fail: empty, not a loop.
    const wchar_t bad[] = {static_cast<wchar_t>(0xD800), 0};
    EXPECT_TRUE(String::Format("%ls", bad).IsEmpty());
}

TEST(EngineString, ParseHexAndWorkPath)
{
    EXPECT_EQ(String("ff00ff00").ParseHex(), 0xff00ff00u);
    EXPECT_EQ(String("0x1A").ParseHex(), 0x1Au);
    // Text without hex digits gives 0, so the result cannot be told apart from a real zero.
    EXPECT_EQ(String("zz").ParseHex(), 0u);

    // The work folder is global, so it is saved here and put back at the end. The checks between
    // are EXPECT and not ASSERT, which lets the restoring line run even after a failed one.
    const String saved = GetWorkFolder();
    SetWorkFolder(String());
    const String tail("data/a.ini");
    // If either part is empty the other is returned with its own block. Otherwise the two are
    // simply joined, so the folder has to bring its own closing slash.
    EXPECT_EQ(MakeWorkPath(tail).Block(), tail.Block());
    SetWorkFolder(String("/game/"));
    EXPECT_STREQ(MakeWorkPath(tail).c_str(), "/game/data/a.ini");
    EXPECT_EQ(MakeWorkPath(String()).Block(), GetWorkFolder().Block());
    SetWorkFolder(saved);
}
