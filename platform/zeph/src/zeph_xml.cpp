#include "zeph_xml.h"

#include "zeph_log.h"

#include <cstddef>
#include <cstring>

namespace zeph {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The parser's character classes: what may stand in an element name and in an attribute name.
bool IsNameChar(char c) { return c != '\0' && !IsBlank(c) && c != '/' && c != '>' && c != '?'; }
bool IsAttributeNameChar(char c) { return IsNameChar(c) && c != '<' && c != '=' && c != '!'; }

// Reads the text token by token exactly as the parser does, with its depth in a counter instead
// of the parser's recursion. Wherever the parser would stop with an error, the check stops too and
// refuses, so that it never goes on reading text differently from the parser and never counts
// fewer levels than the parser descends.
class NestingScanner {
public:
    NestingScanner(const std::vector<char>& text, int maxDepth)
        : m_pText(text.data()), m_nEnd(Length(text)), m_nMaxDepth(maxDepth)
    {
    }

    XmlNesting Scan()
    {
        if (StartsWith("\xEF\xBB\xBF")) m_nPos += 3;
        int depth = 0;
        while (true) {
            SkipBlanks();
            if (At(0) == '\0') return depth == 0 ? XmlNesting::Fits : XmlNesting::Malformed;
            if (At(0) != '<') {
                if (depth == 0) return XmlNesting::Malformed;  // text outside every element
                while (At(0) != '\0' && At(0) != '<') ++m_nPos;
                continue;
            }
            if (depth > 0 && At(1) == '/') {
                m_nPos += 2;
                while (IsNameChar(At(0))) ++m_nPos;
                SkipBlanks();
                if (At(0) != '>') return XmlNesting::Malformed;
                ++m_nPos;
                --depth;
                continue;
            }
            ++m_nPos;
            const Node node = ReadNode();
            if (node == Node::Declaration) return XmlNesting::Declaration;
            if (node == Node::Bad) return XmlNesting::Malformed;
            if (node == Node::Opened && ++depth > m_nMaxDepth) return XmlNesting::TooDeep;
        }
    }

private:
    enum class Node { Skipped, Opened, Declaration, Bad };

    // The parser stops at the first zero byte.
    static size_t Length(const std::vector<char>& text)
    {
        const void* zero = std::memchr(text.data(), '\0', text.size());
        return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text.data()) : text.size();
    }

    char At(size_t offset) const { return m_nEnd - m_nPos > offset ? m_pText[m_nPos + offset] : '\0'; }

    bool StartsWith(const char* prefix) const
    {
        const size_t n = std::strlen(prefix);
        return m_nEnd - m_nPos >= n && std::memcmp(m_pText + m_nPos, prefix, n) == 0;
    }

    void SkipBlanks()
    {
        while (IsBlank(At(0))) ++m_nPos;
    }

    // Past the terminator; false when the text ends first.
    bool SkipPast(const char* terminator)
    {
        while (At(0) != '\0' && !StartsWith(terminator)) ++m_nPos;
        if (At(0) == '\0') return false;
        m_nPos += std::strlen(terminator);
        return true;
    }

    static bool IsXmlWord(char x, char m, char l)
    {
        return (x == 'x' || x == 'X') && (m == 'm' || m == 'M') && (l == 'l' || l == 'L');
    }

    // The node after "<": what it is, with the position past it (past the start tag of an
    // element that has content).
    Node ReadNode()
    {
        if (At(0) == '?') {
            m_nPos += IsXmlWord(At(1), At(2), At(3)) && IsBlank(At(4)) ? 5 : 1;
            return SkipPast("?>") ? Node::Skipped : Node::Bad;
        }
        if (At(0) == '!') {
            if (StartsWith("!--")) {
                m_nPos += 3;
                return SkipPast("-->") ? Node::Skipped : Node::Bad;
            }
            if (StartsWith("![CDATA[")) {
                m_nPos += 8;
                return SkipPast("]]>") ? Node::Skipped : Node::Bad;
            }
            // The parser reads a declaration one way or another depending on what follows the
            // word; game files hold none, so none is read at all.
            if (StartsWith("!DOCTYPE")) return Node::Declaration;
            ++m_nPos;
            return SkipPast(">") ? Node::Skipped : Node::Bad;
        }
        return ReadStartTag();
    }

    Node ReadStartTag()
    {
        const size_t name = m_nPos;
        while (IsNameChar(At(0))) ++m_nPos;
        if (m_nPos == name) return Node::Bad;
        SkipBlanks();
        while (IsAttributeNameChar(At(0))) {
            while (IsAttributeNameChar(At(0))) ++m_nPos;
            SkipBlanks();
            if (At(0) != '=') return Node::Bad;
            ++m_nPos;
            SkipBlanks();
            const char quote = At(0);
            if (quote != '"' && quote != '\'') return Node::Bad;
            ++m_nPos;
            while (At(0) != '\0' && At(0) != quote) ++m_nPos;
            if (At(0) != quote) return Node::Bad;
            ++m_nPos;
            SkipBlanks();
        }
        if (At(0) == '>') {
            ++m_nPos;
            return Node::Opened;
        }
        if (At(0) == '/' && At(1) == '>') {
            m_nPos += 2;
            return Node::Skipped;
        }
        return Node::Bad;
    }

    const char* m_pText;
    size_t m_nEnd;
    int m_nMaxDepth;
    size_t m_nPos = 0;
};

}  // namespace

XmlNesting CheckXmlNesting(const std::vector<char>& text, int maxDepth)
{
    return NestingScanner(text, maxDepth).Scan();
}

bool ParseXmlText(const char* text, size_t size, int maxDepth, const char* what, const std::string& file,
                  std::vector<char>& buffer, rapidxml::xml_document<>& doc)
{
    buffer.assign(text, text + size);
    buffer.push_back('\0');
    switch (CheckXmlNesting(buffer, maxDepth)) {
    case XmlNesting::Fits:
        break;
    case XmlNesting::TooDeep:
        EngineLog("%s refused: %s is nested too deeply", what, file.c_str());
        return false;
    case XmlNesting::Declaration:
        EngineLog("%s refused: %s holds a document type declaration", what, file.c_str());
        return false;
    case XmlNesting::Malformed:
        EngineLog("%s refused: %s is not well-formed", what, file.c_str());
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
