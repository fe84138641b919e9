#pragma once
// The layer's one reader of decimal numbers in data files: the classic form ("0.5"), whatever
// locale the process has switched to.
#include <string_view>

namespace zeph {

// The whole text as one finite number (an optional sign, decimal or exponent form); false for
// anything else, an empty text included.
bool ParseFiniteFloat(std::string_view text, float& out);

}  // namespace zeph
