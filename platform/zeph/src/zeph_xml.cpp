#include "zeph_xml.h"

#include "zeph_log.h"

#include <cstddef>
#include <cstring>

namespace zeph {

namespace {

// Reads the text the way the parser lexes it, so that markup-like bytes inside comments,
// CDATA, declarations, attribute values and text never move the depth.
class NestingScanner {
public:
    explicit NestingScanner(const std::vector<char>& text)
        : m_pText(text.data()), m_nEnd(Length(text))
    {
    }

    bool WithinLimit(int maxDepth)
    {
        int depth = 0;
        while (SkipTo('<')) {
            if (StartsWith("<!--")) {
                SkipPast("-->", 4);
            } else if (StartsWith("<![CDATA[")) {
                SkipPast("]]>", 9);
            } else if (StartsWith("<?")) {
                SkipPast("?>", 2);
            } else if (StartsWith("<!DOCTYPE")) {
                SkipDoctype();
            } else if (StartsWith("<!")) {
                SkipPast(">", 2);
            } else if (StartsWith("</")) {
                SkipTag();
                if (depth > 0) --depth;
            } else if (!SkipTag()) {  // an element that is not closed by "/>"
                if (++depth > maxDepth) return false;
            }
        }
        return true;
    }

private:
    // The parser stops at the first zero byte.
    static size_t Length(const std::vector<char>& text)
    {
        const void* zero = std::memchr(text.data(), '\0', text.size());
        return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text.data()) : text.size();
    }

    bool SkipTo(char c)
    {
        while (m_nPos < m_nEnd && m_pText[m_nPos] != c) ++m_nPos;
        return m_nPos < m_nEnd;
    }

    bool StartsWith(const char* prefix) const
    {
        const size_t n = std::strlen(prefix);
        return m_nEnd - m_nPos >= n && std::memcmp(m_pText + m_nPos, prefix, n) == 0;
    }

    // Past the first terminator after the opening; to the end when there is none.
    void SkipPast(const char* terminator, size_t opening)
    {
        m_nPos += opening;
        while (m_nPos < m_nEnd && !StartsWith(terminator)) ++m_nPos;
        m_nPos = m_nPos < m_nEnd ? m_nPos + std::strlen(terminator) : m_nEnd;
    }

    // "<!DOCTYPE …>": an internal subset in brackets may hold ">".
    void SkipDoctype()
    {
        int brackets = 0;
        for (m_nPos += 2; m_nPos < m_nEnd; ++m_nPos) {
            const char c = m_pText[m_nPos];
            if (c == '[') ++brackets;
            else if (c == ']' && brackets > 0) --brackets;
            else if (c == '>' && brackets == 0) break;
        }
        if (m_nPos < m_nEnd) ++m_nPos;
    }

    // Past the tag's closing ">", quoted attribute values skipped whole; true when the tag
    // closes itself with "/>".
    bool SkipTag()
    {
        char previous = '\0';
        for (++m_nPos; m_nPos < m_nEnd; ++m_nPos) {
            const char c = m_pText[m_nPos];
            if (c == '"' || c == '\'') {
                ++m_nPos;
                if (!SkipTo(c)) return false;
            } else if (c == '>') {
                ++m_nPos;
                return previous == '/';
            }
            previous = c;
        }
        return false;
    }

    const char* m_pText;
    size_t m_nEnd;
    size_t m_nPos = 0;
};

}  // namespace

bool XmlNestingWithinLimit(const std::vector<char>& text, int maxDepth)
{
    return NestingScanner(text).WithinLimit(maxDepth);
}

bool ParseXmlText(const char* text, size_t size, int maxDepth, const char* what, const std::string& file,
                  std::vector<char>& buffer, rapidxml::xml_document<>& doc)
{
    buffer.assign(text, text + size);
    buffer.push_back('\0');
    if (!XmlNestingWithinLimit(buffer, maxDepth)) {
        EngineLog("%s refused: %s is nested too deeply", what, file.c_str());
        return false;
    }
    try {
        doc.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error& e) {
        doc.clear();
        EngineLog("%s refused: %s is not well-formed (%s)", what, file.c_str(), e.what());
        return false;
    }
    return true;
}

}  // namespace zeph
