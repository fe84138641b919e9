// Reading a settings file by position: every getter gives nothing just past the last entry.
#include <gtest/gtest.h>

#include <string>

#include "core/IniFile.h"
#include "types/Stream.h"

namespace {

void ParseText(IniFile& ini, const std::string& text)
{
    ref_ptr<MemStream> s = MemStream::Create(static_cast<int>(text.size()));
    s->Write(static_cast<int>(text.size()), text.data());
    ini.Parse(s.get());
}

}  // namespace

TEST(IniFilePositions, EachIndexGivesItsEntryOrNothingOutsideTheRange)
{
    IniFile ini;
    ParseText(ini, "[one]\na=1\nb=2\n[two]\nc=3\n");
    const IniField* one = ini.GetSection(0);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->GetItemCount(), 2);
    struct Row {
        int index;
        const char* key;
        const char* value;
        const char* section;
        const char* valueAt;  // "c" in the section at that position
    };
    const Row rows[] = {
        {-1, "", "", "", ""},       {0, "a", "1", "one", ""}, {1, "b", "2", "two", "3"},
        {2, "", "", "", ""},  // the count of items of "one" and of sections
        {3, "", "", "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(one->GetItemKey(row.index).c_str(), row.key) << row.index;
        EXPECT_STREQ(one->GetItemValue(row.index).c_str(), row.value) << row.index;
        EXPECT_STREQ(ini.GetItemValue("one", row.index).c_str(), row.value) << row.index;
        EXPECT_STREQ(ini.GetSectionName(row.index).c_str(), row.section) << row.index;
        EXPECT_STREQ(ini.GetValueAt(row.index, "c").c_str(), row.valueAt) << row.index;
        EXPECT_EQ(ini.GetSection(row.index) != nullptr, *row.section != '\0') << row.index;
    }
}
