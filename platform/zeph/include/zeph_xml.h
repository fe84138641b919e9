#pragma once
// XML text checked and parsed in one place: the depth check before the parser sees it, and the
// parser's errors turned into a refusal.
#include <rapidxml/rapidxml.hpp>

#include <string>
#include <vector>

namespace zeph {

// The XML parser descends once per nesting level, so text nested deeper than maxDepth is refused
// before it is parsed. Counts only real elements: an opening tag not closed by "/>" goes one
// level down and an end tag one up; comments, CDATA, declarations, processing instructions,
// attribute values and text do not count, whatever they hold.
bool XmlNestingWithinLimit(const std::vector<char>& text, int maxDepth);

// Copies the text into buffer and parses it into doc (both must outlive the nodes). False, with
// the log line "<what> refused: <file> is nested too deeply" or "... is not well-formed (...)",
// for text nested deeper than maxDepth or not well-formed. Never throws.
bool ParseXmlText(const char* text, size_t size, int maxDepth, const char* what, const std::string& file,
                  std::vector<char>& buffer, rapidxml::xml_document<>& doc);

}  // namespace zeph
