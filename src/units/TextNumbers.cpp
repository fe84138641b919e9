#include "units/TextNumbers.h"

#include <cstdlib>

int64_t ParseInt64(const char* text)
{
    if (!text) return 0;
    // strtoll clamps on overflow and stops at the first character that is not a digit.
    return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
}
