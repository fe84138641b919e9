// Settings files of 10 MB in their worst shapes: a million sections, one line of 10 MB, keys
// whose count values no number holds. Each is read to its end and what it holds stays readable.
// The test's timeout bounds a hang; the reader's speed on these shapes is measured beside a
// plain file of the same size in bench/LargeInputBench.cpp.
#include <gtest/gtest.h>

#include <string>

#include "core/IniFile.h"
#include "types/Stream.h"

namespace {

constexpr size_t kFileBytes = 10u << 20;
void Parse(IniFile& ini, const std::string& text)
{
    ref_ptr<MemStream> stream = MemStream::Create(static_cast<int>(text.size()));
    stream->Write(static_cast<int>(text.size()), text.data());
    ini.Parse(stream.get());
}

}  // namespace

TEST(IniLargeInput, WorstShapesOfTenMegabytesAreReadToTheirEnd)
{
    {
        SCOPED_TRACE("a million sections of one key");
        std::string text;
        int sections = 0;
        while (text.size() < kFileBytes) text += "[s" + std::to_string(sections++) + "]\nk=1\n";
        IniFile ini;
        Parse(ini, text);
        EXPECT_EQ(ini.GetSectionCount(), sections);
        EXPECT_STREQ(ini.GetValue(("s" + std::to_string(sections - 1)).c_str(), "k").c_str(), "1");
    }
    {
        SCOPED_TRACE("one section of a line of 10 MB, then a key");
        const std::string text = "[s]\nlong=" + std::string(kFileBytes, 'x') + "\nafter=2\n";
        IniFile ini;
        Parse(ini, text);
        EXPECT_EQ(ini.GetSectionCount(), 1);
        EXPECT_STREQ(ini.GetValue("s", "after").c_str(), "2");
    }
    {
        SCOPED_TRACE("counts past every integer and a section name of 10 MB");
        std::string text = "[counts]\n";
        while (text.size() < kFileBytes / 2) text += "Count=99999999999999999999999999999999\nNum=-4294967296\n";
        text += "[" + std::string(kFileBytes / 2, 'n') + "]\nk=1\n[tail]\nk=3\n";
        IniFile ini;
        Parse(ini, text);
        EXPECT_STREQ(ini.GetValue("tail", "k").c_str(), "3");
    }
}
