// How the recorded requests write their arguments.
#include <cstdio>

#include "QlobObjects.h"

namespace qlob {

std::string N(long long value) { return std::to_string(value); }

std::string F(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

std::string T(const char16_t* text) { return text ? Utf8(text) : "null"; }

}  // namespace qlob
