/*
 * Checks how settings text becomes sections and items, and how lookups by name and by position
 * answer on it. Most tests feed text through an in-memory stream, while the load test goes through
 * real files in a temporary folder. Sections keep their order and may share a name, in which case
 * a lookup by name stops at the first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/IniFile.h"
#include "types/Stream.h"

namespace {

void ParseText(IniFile& ini, const std::string& text)
{
    ref_ptr<MemStream> s = MemStream::Create(static_cast<int>(text.size()));
    // Empty text skips the write, so the parser is handed a stream of size zero.
    if (!text.empty()) s->Write(static_cast<int>(text.size()), text.data());
    ini.Parse(s.get());
}

} // namespace

TEST(IniFile, GrammarOfSectionsKeysAndComments)
{
    IniFile ini;
    // Text before the first header is dropped, and so is anything after a closing bracket. A value
    // is cut at // or at two backslashes (four in the literal), so the url keeps only "http:". The
    // split at = comes first, which is why "a // x=1" keeps the slashes in its key. An unclosed
    // bracket makes an ordinary item.
    ParseText(ini,
              "before=ignored\n"
              "[ Main\t]trailing\n"
              "Key = value \\\\ note // more\n"
              "\n"
              "url=http://host/x\n"
              "share=a\\\\b\n"
              "\t// indented comment\n"
              "\\\\ comment\n"
              "a // x=1\n"
              "bare word // cut\n"
              "[broken\n"
              "space =  a \t \n"
              "=v\n"
              "[main]\n"
              "key=second\n"
              "extra=1\n"
              "[]\n"
              "n= 42abc");
    ASSERT_EQ(ini.GetSectionCount(), 3);
    EXPECT_STREQ(ini.GetSectionName(0).c_str(), "Main");
    EXPECT_STREQ(ini.GetSectionName(2).c_str(), "");
    EXPECT_TRUE(ini.GetSectionName(3).IsEmpty());

    IniField* main = ini.FindSection("MAIN");
    ASSERT_EQ(main, ini.GetSection(0));  // first of the two wins
    struct Item { const char* key; const char* value; };
    // The blank line counts as an item with empty key and value, whereas lines holding only a
    // comment add none. "bare word " keeps its trailing space because only the comment was cut
    // off.
    const Item items[] = {
        {"Key", "value"}, {"", ""}, {"url", "http:"}, {"share", "a"}, {"a // x", "1"},
        {"bare word ", ""}, {"[broken", ""}, {"space", "a"}, {"", "v"},
    };
    ASSERT_EQ(main->GetItemCount(), static_cast<int>(std::size(items)));
    for (int i = 0; i < main->GetItemCount(); ++i) {
        EXPECT_STREQ(main->GetItemKey(i).c_str(), items[i].key) << i;
        EXPECT_STREQ(main->GetItemValue(i).c_str(), items[i].value) << i;
    }

    EXPECT_STREQ(ini.GetValue("main", "KEY").c_str(), "value");
    EXPECT_TRUE(ini.GetValue("main", "extra").IsEmpty());  // a later section is not consulted
    EXPECT_STREQ(ini.GetValueAt(1, "extra").c_str(), "1");
    EXPECT_STREQ(ini.GetValueOr("main", "none", "dflt").c_str(), "dflt");
    EXPECT_STREQ(ini.GetValueOr("nosuch", "key", "dflt").c_str(), "dflt");
    EXPECT_STREQ(ini.GetValueOr("main", "url", "dflt").c_str(), "http:");
    EXPECT_EQ(ini.GetItemCount("main"), 9);
    EXPECT_EQ(ini.GetItemCount("nosuch"), 0);
    EXPECT_TRUE(ini.GetItemValue("main", 9).IsEmpty());
    EXPECT_TRUE(ini.GetItemValue("main", -1).IsEmpty());
    EXPECT_TRUE(ini.GetValueAt(7, "key").IsEmpty());
    EXPECT_EQ(ini.FindSection("nosuch"), nullptr);
    // The number is read from the leading digits, so " 42abc" gives 42.
    EXPECT_EQ(ini.GetSection(2)->GetInt("n"), 42);
    EXPECT_EQ(ini.GetSection(2)->GetInt("missing"), 0);

    // A null stream leaves the earlier content in place.
    ini.Parse(nullptr);
    EXPECT_EQ(ini.GetSectionCount(), 3);
}

TEST(IniFile, CrLfEqualsLfAndHostileInputParsesWhatItCan)
{
    IniFile lf, crlf;
    ParseText(lf, "[s]\na=1\n\nb=2\n");
    ParseText(crlf, "[s]\r\na=1\r\n\r\nb=2\r\n");
    // Three items, because the blank line between a and b is stored too, at index 1.
    ASSERT_EQ(crlf.GetItemCount("s"), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lf.GetSection(0)->GetItemValue(i).Equals(crlf.GetSection(0)->GetItemValue(i)));
    EXPECT_TRUE(crlf.GetItemValue("s", 1).IsEmpty());

    // An overlong line comes back in 1023-byte pieces; binary bytes and NULs stay inside the
    // line buffer; the last line needs no newline.
    IniFile hostile;
    // The line is 5 + 2500 = 2505 characters long. The first piece holds "long=" and 1018 x, the
    // second 1023 x and the third the last 459. The later pieces contain no =, so each becomes an
    // item with only a key.
    std::string text = "[s]\nlong=" + std::string(2500, 'x') + "\n";
    // The explicit length 7 covers "bin=" and three raw bytes. The NUL after them ends the value,
    // so "hidden" does not count towards its length.
    text += std::string("bin=\x01\xFF\x80", 7) + std::string(1, '\0') + "hidden\n";
    text += "[unclosed\nlast=end";
    ParseText(hostile, text);
    ASSERT_EQ(hostile.GetSectionCount(), 1);
    IniField* s = hostile.GetSection(0);
    ASSERT_EQ(s->GetItemCount(), 6);
    EXPECT_EQ(s->GetValue("long").Length(), 1023 - 5);
    EXPECT_EQ(s->GetItemKey(1).Length(), 1023);
    EXPECT_EQ(s->GetItemKey(2).Length(), 2500 - 1018 - 1023);
    EXPECT_EQ(s->GetValue("bin").Length(), 3);
    EXPECT_STREQ(s->GetValue("last").c_str(), "end");

    // Carriage returns alone never end a line: all of it is one header line.
    IniFile crOnly;
    // With the carriage returns dropped the line reads "[s]a=1b=2", and what follows the bracket
    // is ignored.
    ParseText(crOnly, "[s]\ra=1\rb=2");
    ASSERT_EQ(crOnly.GetSectionCount(), 1);
    EXPECT_EQ(crOnly.GetItemCount("s"), 0);
    IniFile empty;
    ParseText(empty, "");
    EXPECT_EQ(empty.GetSectionCount(), 0);
}

TEST(IniFile, LoadReplacesContentAndReportsMissingFiles)
{
    std::string dir = std::string(GC_BINARY_DIR) + "/ini_XXXXXX";
    // mkdtemp replaces the six X in place, so from here on dir names the real folder.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it.
    std::ofstream(dir + "/a.ini") << "[one]\nk=1\n";
    std::ofstream(dir + "/empty.ini");

    IniFile ini;
    const String path((dir + "/a.ini").c_str());
    ASSERT_TRUE(ini.Load(path));
    EXPECT_TRUE(ini.GetFileName().Equals(path));
    EXPECT_STREQ(ini.GetValue("ONE", "K").c_str(), "1");
    ASSERT_TRUE(ini.Load(path));
    EXPECT_EQ(ini.GetSectionCount(), 1);

    // A failed load empties the sections but keeps the name of the last file that was loaded.
    EXPECT_FALSE(ini.Load(String((dir + "/missing.ini").c_str())));
    EXPECT_EQ(ini.GetSectionCount(), 0);
    EXPECT_TRUE(ini.GetFileName().Equals(path));

    EXPECT_TRUE(ini.Load(String((dir + "/empty.ini").c_str())));
    EXPECT_EQ(ini.GetSectionCount(), 0);
    ini.Clear();
    EXPECT_TRUE(ini.GetFileName().IsEmpty());
    std::filesystem::remove_all(dir);
}
