#pragma once
// Generated inputs of the size the large-input tests use: 10 MB in the plain build, less under
// AddressSanitizer, whose slower allocator would spend the test's time on building the text.
#include <cstddef>
#include <string>

namespace gctest {

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kLargeInputBytes = 2u << 20;
#else
constexpr size_t kLargeInputBytes = 10u << 20;
#endif

// unit repeated until the text holds at least bytes.
inline std::string Repeated(const std::string& unit, size_t bytes = kLargeInputBytes)
{
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes) text += unit;
    return text;
}

}  // namespace gctest
