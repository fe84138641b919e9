#pragma once
// XML text checked and parsed in one place: the depth check before the parser sees it, and the
// parser's errors turned into a refusal.
#include <rapidxml/rapidxml.hpp>

#include <string>
#include <vector>

namespace zeph {

// What the nesting check finds in a text.
enum class XmlNesting { Fits, TooDeep, Declaration, Malformed };

// The XML parser descends once per nesting level, so text nested deeper than maxDepth is refused
// before it is parsed. The check reads the text token by token as the parser does: only real
// elements count (an opening tag not closed by "/>" goes one level down, an end tag one up);
// comments, CDATA, processing instructions, attribute values and text do not, whatever they hold.
// A document type declaration is refused (game files hold none). Where the parser would stop with
// an error the check refuses too, so it never counts fewer levels than the parser descends.
XmlNesting CheckXmlNesting(const std::vector<char>& text, int maxDepth);

// Copies the text into buffer and parses it into doc (both must outlive the nodes). False, with
// the log line "<what> refused: <file> is nested too deeply", "... holds a document type
// declaration" or "... is not well-formed", for text the check refuses or the parser cannot
// read. Never throws.
bool ParseXmlText(const char* text, size_t size, int maxDepth, const char* what, const std::string& file,
                  std::vector<char>& buffer, rapidxml::xml_document<>& doc);

}  // namespace zeph
