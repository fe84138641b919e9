/*
 * Tests the overlay GUI from its input files to its output pixels. The first test loads an
 * imageset through a config file and checks which entries survive. The second queues shapes in a
 * geometry buffer, draws them while a frame is being rendered, then rasterises the recorded items
 * and writes them as a PNG. Both need the engine running, as they work through its singletons.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ZephFixture.h"
#include "zeph_overlay_capture.h"

using namespace Tessaryn;
using zephtest::WriteFile;

namespace {

class OverlayTest : public zephtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        StartEngine();
    }
};

// Of the five images two remain: the others have zero width, an unreadable colour or no name. The
// config's Imageset without a file is passed over too, and loading still succeeds.
TEST_F(OverlayTest, ImagesetFilesLoadThroughTheConfigAndBadEntriesAreSkipped)
{
    WriteFile(m_strWork + "Config.xml", "<GuiConfig><Imageset file=\"sets/bars.imageset\"/><Imageset/></GuiConfig>");
    WriteFile(m_strWork + "sets/bars.imageset",
              "<Imageset name=\"Bars\" imagefile=\"bars.png\">"
              "<Image name=\"Full\" x=\"0\" y=\"2\" width=\"106\" height=\"8\" colour=\"0xff00ff00\"/>"
              "<Image name=\"Plain\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>"
              "<Image name=\"Empty\" x=\"0\" y=\"0\" width=\"0\" height=\"4\"/>"
              "<Image name=\"BadColour\" x=\"0\" y=\"0\" width=\"4\" height=\"4\" colour=\"green\"/>"
              "<Image x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>"
              "</Imageset>");
    ASSERT_TRUE(System::getSingleton().loadConfig("Config.xml"));
    const Imageset* set = ImagesetManager::getSingleton().getImageset("Bars");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getImageFile(), "bars.png");
    EXPECT_EQ(set->getImageCount(), 2u);
    const Image* full = set->getImage("Full");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getWidth(), 106);
    EXPECT_EQ(full->getHeight(), 8);
    EXPECT_EQ(full->getFlatColour(), 0xFF00FF00u);
    EXPECT_EQ(full->getFullName(), "Bars/Full");
    // An image that gives no colour gets opaque white.
    EXPECT_EQ(set->getImage("Plain")->getFlatColour(), 0xFFFFFFFFu);
    EXPECT_EQ(set->getImage("Missing"), nullptr);
    EXPECT_EQ(ImagesetManager::getSingleton().createImageset("sets/bars.imageset"), nullptr) << "name in use";
}

TEST_F(OverlayTest, BuffersDrawIntoTheFramesRecordAndTheRasteriserCutsToTheClip)
{
    Imageset* set = ImagesetManager::getSingleton().createImagesetNamed("S");
    set->defineImage("Red", {0, 0, 10, 4}, 0xFFFF0000u);
    GeometryBuffer& buffer = Renderer::getSingleton().createGeometryBuffer();
    buffer.setClippingRegion({0, 0, 8, 8});
    buffer.appendImage(*set->getImage("Red"), {2, 2, 12, 6}, 0xFFFFFFFFu);  // cut at x = 8
    buffer.appendRect(0, 7, 8, 1, 0x800000FFu, false);                     // half-transparent blue
    // Drawing happens inside the frame, when the main surface announces it. The handler holds a
    // reference to the buffer, so it is unsubscribed as soon as the one frame is done.
    const int subscription = System::getSingleton().getMainSurface().subscribeEvent(
        RenderingSurface::EventRenderStarted, [&buffer](const EventArgs&) {
            buffer.draw();
            return true;
        });
    zeph::GetSystem()->Show();
    System::getSingleton().getMainSurface().unsubscribeEvent(subscription);
    const std::vector<OverlayItem>& overlay = zeph::GetSystem()->GetDrawRecord().overlay;
    // Asserted, since the next line indexes the list.
    ASSERT_EQ(overlay.size(), 2u);
    EXPECT_EQ(overlay[0].label(), "S/Red");

    std::vector<uint32_t> pixels;
    // Pixels are stored row by row, so (x, y) is at y * 10 + x. The clipped image covers columns 2
    // to 7 from row 2 on, and the blue bar fills row 7. Alpha 0x80 over black leaves 255 * 128 /
    // 255 = 128, or 0x80, of blue.
    ASSERT_TRUE(zeph::RasteriseOverlay(overlay, 10, 10, 0xFF000000u, pixels));
    EXPECT_EQ(pixels[3 * 10 + 2], 0xFFFF0000u);
    EXPECT_EQ(pixels[3 * 10 + 7], 0xFFFF0000u);
    EXPECT_EQ(pixels[3 * 10 + 8], 0xFF000000u) << "outside the clip";
    EXPECT_EQ(pixels[1 * 10 + 2], 0xFF000000u);
    EXPECT_EQ(pixels[7 * 10 + 0], 0xFF000080u) << "blended half way";
    EXPECT_FALSE(zeph::RasteriseOverlay(overlay, 0, 10, 0, pixels));

    const std::string path = m_strWork + "overlay.png";
    ASSERT_TRUE(zeph::WritePng(path, pixels, 10, 10));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // A PNG opens with an 8-byte signature, then the header chunk's length and type, then width at
    // bytes 16 to 19 and height at 20 to 23, high byte first. A size of 10 therefore shows in
    // bytes 19 and 23.
    unsigned char header[24] = {};
    ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
    std::fclose(file);
    EXPECT_EQ(header[1], 'P');
    EXPECT_EQ(header[19], 10) << "width";
    EXPECT_EQ(header[23], 10) << "height";
    // A missing folder makes the write fail; it is not created.
    EXPECT_FALSE(zeph::WritePng(m_strWork + "no/such/folder/x.png", pixels, 10, 10));
}

}  // namespace
