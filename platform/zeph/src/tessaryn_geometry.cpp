/*
 * Collects drawable items in buffers and hands them to the GUI system's overlay. The append
 * methods build an OverlayItem and pass it to appendItem, which fixes its clip; draw then copies
 * the items to System. Renderer owns the buffers and frees them one by one or all together.
 */
#include "tessaryn_geometry.h"

#include <algorithm>

#include "tessaryn_gui.h"

namespace Tessaryn {
namespace {

Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet give an empty one, not a negative size: 0 to 10 against 20 to 30
    // gives left 20 and right 20.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

}  // namespace

void GeometryBuffer::appendItem(OverlayItem item, const Rect* clip)
{
    // The clip is settled now, so a later change of the buffer's clip does not affect this item.
    item.clip = clip ? Intersect(m_Clip, *clip) : m_Clip;
    m_vItems.push_back(std::move(item));
}

void GeometryBuffer::appendImage(const Image& image, const Rect& dest, uint32_t colour, const Rect* clip)
{
    OverlayItem item;
    item.kind = OverlayItem::kImage;
    item.area = dest;
    item.colour = colour;
    item.fill = image.getFlatColour();
    // Only the address is kept, so the image must outlive this item and the copies draw makes of
    // it.
    item.image = &image;
    appendItem(std::move(item), clip);
}

void GeometryBuffer::appendRect(int x, int y, int width, int height, uint32_t colour, bool outline)
{
    OverlayItem item;
    item.kind = outline ? OverlayItem::kRectOutline : OverlayItem::kRect;
    // Converted before adding, so a large x plus width cannot overflow an int.
    item.area = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x) + static_cast<float>(width),
                 static_cast<float>(y) + static_cast<float>(height)};
    item.colour = colour;
    appendItem(std::move(item), nullptr);
}

// The buffer keeps its items, so it can be drawn again after renderFrame has emptied the overlay.
void GeometryBuffer::draw() const
{
    System& gui = System::getSingleton();
    for (const OverlayItem& item : m_vItems) gui.addOverlayItem(item);
}

Renderer& Renderer::getSingleton()
{
    static Renderer renderer;
    return renderer;
}

GeometryBuffer& Renderer::createGeometryBuffer()
{
    // Allocated singly, so the reference handed out survives growth of the list.
    m_vBuffers.push_back(new GeometryBuffer());
    return *m_vBuffers.back();
}

bool Renderer::destroyGeometryBuffer(const GeometryBuffer& buffer)
{
    // Matched by address; a buffer this renderer does not own is left alone.
    const auto it = std::find(m_vBuffers.begin(), m_vBuffers.end(), &buffer);
    if (it == m_vBuffers.end()) return false;
    delete *it;
    m_vBuffers.erase(it);
    return true;
}

void Renderer::destroyAllGeometryBuffers()
{
    for (GeometryBuffer* b : m_vBuffers) delete b;
    m_vBuffers.clear();
}

}  // namespace Tessaryn
