/*
 * Reads a decimal number with from_chars and accepts it only if the whole text is used.
 */
#include "zeph_number.h"

#include <charconv>
#include <cmath>

namespace zeph {

bool ParseFiniteFloat(std::string_view text, float& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign but no plus sign.
    if (first != last && *first == '+') {
        ++first;
        // Without this test "+-1" would lose its plus and pass as -1.
        if (first != last && *first == '-') return false;
    }
    float value = 0.0f;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars also reads "inf" and "nan", hence the finite check; out keeps its old value on
    // failure.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) return false;
    out = value;
    return true;
}

}  // namespace zeph
