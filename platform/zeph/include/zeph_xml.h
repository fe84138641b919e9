#pragma once
// A check on XML text before the parser sees it.
#include <vector>

namespace zeph {

// The XML parser descends once per nesting level, so text nested deeper than maxDepth is refused
// before it is parsed. Counts only real elements: an opening tag not closed by "/>" goes one
// level down and an end tag one up; comments, CDATA, declarations, processing instructions,
// attribute values and text do not count, whatever they hold.
bool XmlNestingWithinLimit(const std::vector<char>& text, int maxDepth);

}  // namespace zeph
