#pragma once
// GUI fonts with fixed metrics: every character advances half the font size and a line is the
// font size high, so text layout is the same on every machine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessaryn {

class GeometryBuffer;
struct Rect;

class Font {
public:
    Font(std::string name, float size) : m_strName(std::move(name)), m_fSize(size) {}

    const std::string& getName() const { return m_strName; }
    float getSize() const { return m_fSize; }
    float getFontHeight(float yScale = 1.0f) const { return m_fSize * yScale; }
    float getLineSpacing(float yScale = 1.0f) const { return m_fSize * yScale; }
    // Appends the text at (x, y) (its top-left corner) with colour at all corners; spacing is
    // added after every character. clip narrows the buffer's region when given.
    void drawText(GeometryBuffer& buffer, const std::string& text, float x, float y, const Rect* clip,
                  uint32_t colour, float spacing = 0.0f, float xScale = 1.0f, float yScale = 1.0f) const;

private:
    std::string m_strName;
    float m_fSize;
};

class FontManager {
public:
    static FontManager& getSingleton();

    // Null (and a log line) for an empty or used name or a size that is not above 0.
    Font* createFont(const std::string& name, float size);
    bool isDefined(const std::string& name) const { return getFont(name) != nullptr; }
    Font* getFont(const std::string& name) const;
    void destroyAllFonts();

private:
    std::vector<std::unique_ptr<Font>> m_vFonts;
};

}  // namespace Tessaryn
