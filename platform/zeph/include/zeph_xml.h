#pragma once
// A check on XML text before the parser sees it.
#include <vector>

namespace zeph {

// The XML parser descends once per nesting level, so text nested deeper than maxDepth is refused
// before it is parsed. Counts "<name" up and "</" or "/>" down.
bool XmlNestingWithinLimit(const std::vector<char>& text, int maxDepth);

}  // namespace zeph
