#pragma once
// GUI geometry buffers: what is appended to a buffer (images, text, rectangles) is kept until
// reset; draw() puts the buffer's content into the overlay of the frame being rendered, which
// the engine keeps in its draw record (CSystem::GetDrawRecord().overlay).
//
// Text is kept as one item per call, not as glyphs: the fonts have fixed metrics (tessaryn_font.h),
// so the item's rectangle is the text's extent at its scales.
#include <cstdint>
#include <string>
#include <vector>

#include "tessaryn_image.h"

namespace Tessaryn {

// One drawn item of the overlay, in screen pixels.
struct OverlayItem {
    enum Kind { kImage, kText, kRect, kRectOutline };
    Kind kind = kImage;
    Rect area;              // where it lies (for text: its extent)
    uint32_t colour = 0;    // 0xAARRGGBB, the same at all four corners
    uint32_t fill = 0;      // images: the image's flat colour
    const Image* image = nullptr;  // images: valid while its imageset lives
    std::string name;       // text: the text
    std::string font;       // text: the font's name
    float xScale = 1, yScale = 1;
    float charAdvance = 0;  // text: pixels per character at the scale
    Rect clip;              // the buffer's clipping region (and the item's own, when it has one)

    // What the item shows: "imageset/image" or the text.
    const std::string& label() const { return image ? image->getFullName() : name; }
};

class GeometryBuffer {
public:
    void setClippingRegion(const Rect& region) { m_Clip = region; }
    const Rect& getClippingRegion() const { return m_Clip; }
    void reset() { m_vItems.clear(); }
    // An image stretched over dest, with colour at all corners; clip narrows the buffer's region.
    void appendImage(const Image& image, const Rect& dest, uint32_t colour, const Rect* clip = nullptr);
    // A filled (outline false) or outlined rectangle.
    void appendRect(int x, int y, int width, int height, uint32_t colour, bool outline);
    void appendItem(OverlayItem item, const Rect* clip);
    // Puts the content into the overlay of the frame being rendered; the buffer keeps it.
    void draw() const;
    const std::vector<OverlayItem>& getItems() const { return m_vItems; }

private:
    Rect m_Clip;
    std::vector<OverlayItem> m_vItems;
};

// The GUI renderer: owns the geometry buffers it makes.
class Renderer {
public:
    static Renderer& getSingleton();
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer() { destroyAllGeometryBuffers(); }
    GeometryBuffer& createGeometryBuffer();
    // False for a buffer this renderer did not make (or already destroyed).
    bool destroyGeometryBuffer(const GeometryBuffer& buffer);
    void destroyAllGeometryBuffers();
    size_t getBufferCount() const { return m_vBuffers.size(); }

private:
    std::vector<GeometryBuffer*> m_vBuffers;
};

}  // namespace Tessaryn
