// GUI configuration files of 10 MB in their worst shapes, read through the GUI's file reader:
// nesting far past its limit is refused before it is parsed, with or without a declaration in
// front; a flat file of many windows or one of a single 10 MB text is read. The tests' timeout
// bounds a hang.
#include <gtest/gtest.h>

#include <string>

#include "ZephFixture.h"
#include "zeph_log.h"

using namespace Tessaryn;
using zephtest::WriteFile;

namespace {

constexpr size_t kFileBytes = 10u << 20;
class GuiLargeInput : public zephtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        StartEngine();
        zeph::ClearEngineLog();
    }
    bool Load(const std::string& text)
    {
        WriteFile(m_strWork + "Config.xml", text);
        return System::getSingleton().loadConfig("Config.xml");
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
        EXPECT_FALSE(Load(c.text));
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
    EXPECT_TRUE(Load(many));
    EXPECT_EQ(WindowManager::getSingleton().getWindowCount(), windows);

    const std::string longText = "<GuiConfig><Font name=\"" + std::string(kFileBytes, 'f') + "\" size=\"20\"/>" +
                                 "<!--" + std::string(kFileBytes / 4, ' ') + "-->" +
                                 "<Window name=\"Chat\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></GuiConfig>";
    EXPECT_TRUE(Load(longText));
    EXPECT_NE(WindowManager::getSingleton().getWindow("Chat"), nullptr);
}
