#include "zeph_xml.h"

#include <cstddef>

namespace zeph {

bool XmlNestingWithinLimit(const std::vector<char>& text, int maxDepth)
{
    int depth = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '<' && text[i + 1] == '/') {
            --depth;
        } else if (text[i] == '/' && text[i + 1] == '>') {
            --depth;
        } else if (text[i] == '<' && text[i + 1] != '!' && text[i + 1] != '?') {
            if (++depth > maxDepth) return false;
        }
    }
    return true;
}

}  // namespace zeph
