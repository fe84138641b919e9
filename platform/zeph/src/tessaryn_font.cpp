/*
 * Keeps the GUI's fonts by unique name and turns a string into one text item with an estimated
 * area. drawText only measures and describes the text; the item then goes through
 * GeometryBuffer::appendItem, which settles its clip.
 */
#include "tessaryn_font.h"

#include "tessaryn_geometry.h"
#include "zeph_log.h"

namespace Tessaryn {

void Font::drawText(GeometryBuffer& buffer, const std::string& text, float x, float y, const Rect* clip,
                    uint32_t colour, float spacing, float xScale, float yScale) const
{
    OverlayItem item;
    item.kind = OverlayItem::kText;
    item.colour = colour;
    item.name = text;
    item.font = m_strName;
    item.xScale = xScale;
    item.yScale = yScale;
    // Every character gets the same width, half the font size: size 20, xScale 1 and spacing 2
    // give 12.
    item.charAdvance = m_fSize * 0.5f * xScale + spacing;
    int codePoints = 0;
    // UTF-8 continuation bytes are not counted, so a two-byte letter adds one advance.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++codePoints;
    item.area = {x, y, x + item.charAdvance * static_cast<float>(codePoints), y + getFontHeight(yScale)};
    buffer.appendItem(std::move(item), clip);
}

FontManager& FontManager::getSingleton()
{
    static FontManager manager;
    return manager;
}

Font* FontManager::createFont(const std::string& name, float size)
{
    // Written as a negated comparison so that a NaN size is refused as well.
    if (name.empty() || getFont(name) || !(size > 0)) {
        zeph::EngineLog("GUI font refused: '%s' size %g", name.c_str(), size);
        return nullptr;
    }
    m_vFonts.push_back(std::make_unique<Font>(name, size));
    // The pointer stays valid while more fonts are added; destroyAllFonts ends it.
    return m_vFonts.back().get();
}

Font* FontManager::getFont(const std::string& name) const
{
    for (const auto& f : m_vFonts)
        if (f->getName() == name) return f.get();
    return nullptr;
}

void FontManager::destroyAllFonts() { m_vFonts.clear(); }

}  // namespace Tessaryn
