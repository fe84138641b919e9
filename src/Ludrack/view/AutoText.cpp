#include "Ludrack/view/AutoText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "Ludrack/view/OverlayRender.h"
#include "Ludrack/view/ScreenPixel.h"
#include "windows.h"

namespace {

constexpr const char* kDefaultLayoutFont = "Fonts/trebucbd.ttf";
constexpr const char* kDrawFont = "DejaVuSans-20";
constexpr int kImageGap = 45;
constexpr size_t kColourDigits = 10;  // "0x" and eight hexadecimal digits

enum class TagKind { kNone, kColour, kBlinkOff, kBlinkOn, kImage };

struct Tag {
    TagKind kind = TagKind::kNone;
    uint32_t colour = 0;
    int period = 0;
    std::string name;
};

// A decimal number, optionally negative; saturates at the int range.
bool ParseDecimal(std::string_view text, int& out)
{
    const size_t sign = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (sign >= text.size()) return false;
    for (size_t k = sign; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    const std::string digits(text);  // strtoll needs its end
    errno = 0;
    const long long v = std::strtoll(digits.c_str(), nullptr, 10);
    out = (errno == ERANGE || v > INT_MAX) ? (sign ? INT_MIN : INT_MAX) : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return true;
}

// The body is what lies between "</" and ">". It is looked at in place: a body that makes no tag
// costs only the characters that tell so, and only a tag's own text is copied.
Tag ReadTag(std::string_view body)
{
    Tag tag;
    if (body.empty()) return tag;
    const std::string_view rest = body.substr(1);
    switch (body[0]) {
    case '#':
        if (rest.size() == kColourDigits) {
            tag.kind = TagKind::kColour;
            tag.colour = static_cast<uint32_t>(std::strtoul(std::string(rest).c_str(), nullptr, 16));
        }
        break;
    case '%':
        if (rest.empty()) {
            tag.kind = TagKind::kBlinkOff;
        } else if (ParseDecimal(rest, tag.period)) {
            // A period of 0 or below cannot blink: it means no blink.
            tag.kind = tag.period > 0 ? TagKind::kBlinkOn : TagKind::kBlinkOff;
        }
        break;
    case '$':
        if (!rest.empty()) {
            tag.kind = TagKind::kImage;
            tag.name = rest;
        }
        break;
    default:
        break;
    }
    return tag;
}

// The next tag the scan reads from position `from`, found in one walk over the text. The scan
// tries the first "</" it has in view and, when the body is of no known kind, moves on by one
// character; a "<" or "/" before the opener only delays it, and a tag with a body always leaves
// the four characters the rule asks for. So the tag is the first "</" from `from` that has a ">"
// after it and a body of a known kind. `close` caches the first ">" at or after the walk, so that
// no character is searched twice in one layout. False when no tag is left.
bool NextTag(const std::string& text, size_t from, size_t& close, size_t& h, size_t& g, Tag& tag)
{
    for (size_t i = from; i + 1 < text.size(); ++i) {
        if (text[i] != '<' || text[i + 1] != '/') continue;
        if (close != std::string::npos && close < i) close = text.find('>', i);
        if (close == std::string::npos) return false;  // nor after any later opener
        tag = ReadTag(std::string_view(text).substr(i + 2, close - i - 2));
        if (tag.kind != TagKind::kNone) {
            h = i;
            g = close;
            return true;
        }
    }
    return false;
}

}  // namespace

bool CAutoText::SetText(int x, int y, const std::string& text, const std::string& font, int size, int alignment)
{
    if (text.empty()) return false;
    Clear();
    m_nX = x;
    m_nY = y;
    m_nAlignment = alignment;
    m_uDefaultColour = 0xFFFF0000u;
    m_nDefaultFlags = kText;
    m_nBlinkPeriod = 500;
    Layout(text, font.empty() ? kDefaultLayoutFont : font, size);
    Draw();
    return true;
}

void CAutoText::Clear()
{
    m_vItems.clear();
    m_nX = 0;
    m_nY = 0;
    m_nWidth = 0;
}

void CAutoText::EmitRun(std::string& run, uint32_t colour, int flags, const std::string& font, int size)
{
    Item item;
    item.colour = colour;
    item.size = size;
    item.xOffset = m_nWidth;
    item.font = font;
    item.flags = (flags | kText) & ~kImage;
    m_nWidth = ScreenPixel(m_nWidth + static_cast<double>(m_nCharAdvance) * static_cast<double>(run.size()));
    item.text = std::move(run);
    run.clear();
    m_vItems.push_back(std::move(item));
}

void CAutoText::Layout(const std::string& text, const std::string& font, int size)
{
    const size_t n = text.size();
    m_nCharAdvance = size / 2;
    m_nWidth = 0;
    std::string run;
    uint32_t colour = m_uDefaultColour;
    int flags = m_nDefaultFlags;
    size_t lastEnd = 0;
    size_t close = text.find('>');
    size_t h = 0, g = 0;
    Tag tag;
    for (size_t c = 0; c < n && NextTag(text, c, close, h, g, tag); c = g + 1) {
        const bool textBefore = h != 0 && h != lastEnd;
        if (textBefore) run.append(text, lastEnd, h - lastEnd);
        switch (tag.kind) {
        case TagKind::kBlinkOn:
            flags |= kBlink;
            m_nBlinkPeriod = tag.period;
            break;
        case TagKind::kBlinkOff:
            flags &= ~kBlink;
            break;
        case TagKind::kColour:
            if (textBefore) {
                EmitRun(run, colour, flags, font, size);
                colour = tag.colour;
            } else if (h == 0) {
                colour = tag.colour;
            }
            break;
        case TagKind::kImage: {
            if (!run.empty()) EmitRun(run, colour, flags, font, size);
            Item image;
            image.colour = colour;
            image.size = size;
            image.xOffset = m_nWidth;
            image.text = tag.name;
            image.font = font;
            image.flags = (flags | kImage) & ~kText;
            m_vItems.push_back(std::move(image));
            m_nWidth = ScreenPixel(static_cast<double>(m_nWidth) + kImageGap);
            colour = m_uDefaultColour;
            break;
        }
        case TagKind::kNone:
            break;
        }
        lastEnd = g + 1;
    }
    // What is left after the last tag (ordinary text and would-be tags) is the last run; it is
    // emitted also when the text ends in a tag, so that no pending text is lost.
    if (lastEnd < n) run.append(text, lastEnd, n - lastEnd);
    if (!run.empty()) EmitRun(run, colour, flags, font, size);

    if (m_nWidth != 0) {
        if (m_nAlignment == kRight) m_nX = ScreenPixel(static_cast<double>(m_nX) - m_nWidth);
        else if (m_nAlignment == kCentre) m_nX = ScreenPixel(static_cast<double>(m_nX) - m_nWidth / 2);
    }
}

uint32_t CAutoText::DrawnColour(const Item& item, uint32_t now) const
{
    if (!(item.flags & kBlink) || m_nBlinkPeriod <= 0) return item.colour;
    const uint32_t period = static_cast<uint32_t>(m_nBlinkPeriod);
    return now % period >= period / 2 ? 0x00FFFFFFu - item.colour : item.colour;
}

void CAutoText::Draw() const
{
    COverlayRender* overlay = COverlayRender::GetInstance();
    const uint32_t now = timeGetTime();
    for (const Item& item : m_vItems) {
        // Image items only keep their gap: their names are not drawn.
        if (!(item.flags & kText)) continue;
        const int left = ScreenPixel(static_cast<double>(m_nX) + item.xOffset);
        overlay->DrawText(static_cast<float>(left), static_cast<float>(m_nY), DrawnColour(item, now), 1.0f, 1.0f, kDrawFont,
                          item.text.c_str());
    }
}
