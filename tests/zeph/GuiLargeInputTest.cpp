// GUI configuration files of 10 MB in their worst shapes, read through the GUI's file reader:
// nesting far past its limit is refused before it is parsed, with or without a declaration in
// front; a flat file of many windows or one of a single 10 MB text is read in linear time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ZephFixture.h"
#include "zeph_log.h"

using namespace Tessaryn;
using zephtest::WriteFile;

namespace {

constexpr size_t kFileBytes = 10u << 20;
// A reader that is linear in its input reads 10 MB far within this, also under the sanitizers.
constexpr auto kBound = std::chrono::seconds(10);

class GuiLargeInput : public zephtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        StartEngine();
        zeph::ClearEngineLog();
    }
    // Whether the file loaded, and the time taken.
    bool TimedLoad(const std::string& text, std::chrono::steady_clock::duration& took)
    {
        WriteFile(m_strWork + "Config.xml", text);
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = System::getSingleton().loadConfig("Config.xml");
        took = std::chrono::steady_clock::now() - start;
        return loaded;
    }
};

std::string Repeated(const std::string& unit, size_t bytes)
{
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes) text += unit;
    return text;
}

}  // namespace

TEST_F(GuiLargeInput, DeepNestingIsRefusedWithItsLine)
{
    const struct {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"opening tags only", "<GuiConfig>" + Repeated("<a>", kFileBytes), "is nested too deeply"},
        {"deep after a declaration", "<?xml version=\"1.0\"?><!DOCTYPE g [<!ENTITY e \"x\">]><GuiConfig>" +
                                         Repeated("<a>", kFileBytes),
         "holds a document type declaration"},
        {"deep inside many comments", "<GuiConfig>" + Repeated("<!-- <b> --><a x='<c>'>", kFileBytes),
         "is nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zeph::ClearEngineLog();
        std::chrono::steady_clock::duration took{};
        EXPECT_FALSE(TimedLoad(c.text, took));
        EXPECT_LT(took, kBound);
        EXPECT_TRUE(zeph::EngineLogContains(c.line));
    }
}

TEST_F(GuiLargeInput, FlatFilesOfManyWindowsOrOneLongTextAreRead)
{
    std::string many = "<GuiConfig>";
    int windows = 0;
    while (many.size() < kFileBytes)
        many += "<Window name=\"W" + std::to_string(windows++) + "\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>";
    many += "</GuiConfig>";
    std::chrono::steady_clock::duration took{};
    EXPECT_TRUE(TimedLoad(many, took));
    EXPECT_LT(took, kBound);
    EXPECT_EQ(WindowManager::getSingleton().getWindowCount(), windows);

    const std::string longText = "<GuiConfig><Font name=\"" + std::string(kFileBytes, 'f') + "\" size=\"20\"/>" +
                                 "<!--" + std::string(kFileBytes / 4, ' ') + "-->" +
                                 "<Window name=\"Chat\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></GuiConfig>";
    EXPECT_TRUE(TimedLoad(longText, took));
    EXPECT_LT(took, kBound);
    EXPECT_NE(WindowManager::getSingleton().getWindow("Chat"), nullptr);
}
