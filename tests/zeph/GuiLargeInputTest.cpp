// GUI configuration, layout and imageset files of 10 MB in their worst shapes, read through the
// GUI's file readers: nesting far past their limit is refused before it is parsed, with or
// without a declaration in front; a flat file of many windows or images, or one of a single
// 10 MB text, is read. The tests' timeout bounds a hang.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ZephFixture.h"
#include "support/LargeInput.h"
#include "tessaryn_image.h"
#include "zeph_log.h"

using namespace Tessaryn;
using gctest::Repeated;
using zephtest::WriteFile;

namespace {

constexpr size_t kFileBytes = gctest::kLargeInputBytes;
// Starts the engine for each test and empties its log afterwards, so messages from the start
// cannot be taken for those of a load.
class GuiLargeInput : public zephtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        StartEngine();
        zeph::ClearEngineLog();
    }
    // Goes through a real file in the work folder, so reading is covered as well as parsing; each
    // call overwrites the previous configuration.
    bool Load(const std::string& text)
    {
        WriteFile(m_strWork + "Config.xml", text);
        return System::getSingleton().loadConfig("Config.xml");
    }
};

}  // namespace

TEST_F(GuiLargeInput, DeepNestingIsRefusedWithItsLine)
{
    const struct {
        const char* name;
        std::string text;
        // Text the log must contain. It tells the reasons for a refusal apart: the second row is
        // also nested too deeply, but the declaration has to be the reason reported.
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
        // Two rows expect the same message, so without clearing, the first could satisfy the check
        // of the last.
        zeph::ClearEngineLog();
        EXPECT_FALSE(Load(c.text));
        EXPECT_TRUE(zeph::EngineLogContains(c.line));
    }
}

TEST_F(GuiLargeInput, FlatFilesOfManyWindowsOrOneLongTextAreRead)
{
    std::string many = "<GuiConfig>";
    int windows = 0;
    // The running number keeps names distinct, so the manager's count can equal the number of
    // elements written.
    while (many.size() < kFileBytes)
        many += "<Window name=\"W" + std::to_string(windows++) + "\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>";
    many += "</GuiConfig>";
    EXPECT_TRUE(Load(many));
    EXPECT_EQ(WindowManager::getSingleton().getWindowCount(), windows);

    // The window stands behind the long name and the long comment, so finding it proves that the
    // reader got through both.
    const std::string longText = "<GuiConfig><Font name=\"" + std::string(kFileBytes, 'f') + "\" size=\"20\"/>" +
                                 "<!--" + std::string(kFileBytes / 4, ' ') + "-->" +
                                 "<Window name=\"Chat\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></GuiConfig>";
    EXPECT_TRUE(Load(longText));
    EXPECT_NE(WindowManager::getSingleton().getWindow("Chat"), nullptr);
}

TEST_F(GuiLargeInput, LayoutsAndImagesetsNestedTooDeeplyAreRefusedAndFlatOnesRead)
{
    WindowManager& windows = WindowManager::getSingleton();
    ImagesetManager& imagesets = ImagesetManager::getSingleton();
    int file = 0;
    // Each call writes a new file, with one counter shared by layouts and imagesets, so no result
    // can come from a file loaded before. The second argument is put in front of the window names.
    const auto layout = [&](const std::string& text) {
        const std::string name = "layouts/large" + std::to_string(file++) + ".layout";
        WriteFile(m_strWork + name, text);
        return windows.loadAppWindow(name, "large/", "", 0) != nullptr;
    };
    const auto imageset = [&](const std::string& text) {
        const std::string name = "imagesets/large" + std::to_string(file++) + ".imageset";
        WriteFile(m_strWork + name, text);
        return imagesets.createImageset(name) != nullptr;
    };
    const struct {
        const char* name;
        // Holds one of the two loaders above. They capture this test's locals by reference, so the
        // table must not outlive them.
        std::function<bool(const std::string&)> load;
        std::string text;
        const char* line;
    } refused[] = {
        {"a layout of opening tags", layout, "<GUILayout>" + Repeated("<Window>"), "is nested too deeply"},
        {"a layout deep after a declaration", layout, "<!DOCTYPE l [<!ENTITY e \"x\">]><GUILayout>" + Repeated("<a>"),
         "holds a document type declaration"},
        {"an imageset of opening tags", imageset, "<Imageset name=\"Deep\">" + Repeated("<Image>"), "is nested too deeply"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        zeph::ClearEngineLog();
        EXPECT_FALSE(c.load(c.text));
        EXPECT_TRUE(zeph::EngineLogContains(c.line));
    }

    std::string manyWindows = "<GUILayout>";
    int count = 0;
    while (manyWindows.size() < kFileBytes)
        manyWindows += "<Window name=\"L" + std::to_string(count++) + "\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>";
    EXPECT_TRUE(layout(manyWindows + "</GUILayout>"));
    // Looks up the last window written, under its prefixed name: with count windows the highest
    // number is count - 1.
    EXPECT_NE(windows.getWindow("large/L" + std::to_string(count - 1)), nullptr);

    // A quarter of the size goes into one attribute and the images fill the rest, so a long value
    // and many elements meet in one file.
    std::string manyImages = "<Imageset name=\"Many\" imagefile=\"" + std::string(kFileBytes / 4, 'f') + ".png\">";
    int images = 0;
    while (manyImages.size() < kFileBytes)
        manyImages += "<Image name=\"I" + std::to_string(images++) + "\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>";
    EXPECT_TRUE(imageset(manyImages + "</Imageset>"));
    // Stops here when the set is missing, as the next check dereferences it.
    ASSERT_NE(imagesets.getImageset("Many"), nullptr);
    // Every image has its own number, so none may be dropped or merged.
    EXPECT_EQ(imagesets.getImageset("Many")->getImageCount(), static_cast<size_t>(images));
}
