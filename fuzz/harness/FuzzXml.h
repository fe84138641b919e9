#pragma once
// The XML readers' oracle: an XML text a reader accepted is never nested past its limit.
#include <string>
#include <string_view>

namespace fuzz {

// Whether the XML reader that logs as what parsed file since the engine log was last cleared:
// none of the parse's refusals (nested too deeply, a declaration, not well-formed) was logged.
bool XmlParsed(const char* what, const std::string& file);

// For a text the reader accepted: parses it as the readers do and fails as a finding when its
// elements nest deeper than limit. A level is a tag left open (the top element's is level 1):
// an element holding anything lies at most limit deep, and an empty one, which "<x/>" may have
// written without opening a level, at most one deeper. Only texts a reader has already parsed
// are given, so this parse cannot meet a nesting the reader's own did not survive.
void CheckAcceptedXmlDepth(std::string_view text, int limit, const char* reader);

}  // namespace fuzz
