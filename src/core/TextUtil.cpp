/*
 * Helpers over narrow and UTF-16 strings that keep no state between calls: null-tolerant copies,
 * bounded formatting, splitting, trimming, padding, and conversion through the system code page.
 * Each conversion direction has three layers: a Length call measures, an Into call writes into the
 * caller's span, and the form returning a string allocates by the first and fills through the
 * second. Text that does not convert shows up as a zero count or an empty string.
 */
#include "core/TextUtil.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <climits>

#include "windows.h"

std::string MakeStdString(const char* text) { return text ? std::string(text) : std::string(); }

std::string StdStringInit() { return std::string(); }

std::string StdStringCopy(const std::string& text) { return text; }

void StdStringAssignCStr(std::string& target, const char* text) { target = text ? text : ""; }

// Swapping with a temporary gives up the heap buffer as well; clear() would normally keep the
// capacity.
void StdStringDestroy(std::string& text) { std::string().swap(text); }

std::string StdStringSubstr(const std::string& text, size_t position, size_t count)
{
    // substr throws std::out_of_range past the end; a position equal to the size is legal and
    // gives an empty string.
    if (position > text.size()) return std::string();
    return text.substr(position, count);
}

bool StdStringEqualsCStr(const std::string& text, const char* other) { return text == (other ? other : ""); }

int StdStringFind(const std::string& text, const char* pattern, size_t start)
{
    if (pattern == nullptr) return -1;
    const size_t at = text.find(pattern, start);
    // An offset above INT_MAX cannot be returned as an int, so it counts as absent too.
    return at == std::string::npos || at > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(at);
}

std::string FormatString(const char* format, ...)
{
    if (format == nullptr) return std::string();
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0) return std::string();
    // vsnprintf returns the length the full output would have had, so a result of 2000 means the
    // buffer holds 1023 bytes and a terminator.
    return std::string(buffer, written < static_cast<int>(sizeof buffer) ? static_cast<size_t>(written)
                                                                         : sizeof buffer - 1);
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // toupper is undefined for negative values, hence the casts; the comparison goes byte by
        // byte, so multi-byte characters are not folded as units.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

void TrimSpaces(std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    // Cutting the tail first keeps the index in first valid for the second erase.
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

void SplitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& out)
{
    if (delimiter.empty()) {
        // Nothing to split at; the whole text is one field.
        if (!text.empty()) out.push_back(text);
        return;
    }
    size_t from = 0;
    for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, from)) {
        out.push_back(text.substr(from, at - from));
        from = at + delimiter.size();
    }
    // With "a,,b," and "," the loop yields "a", "" and "b" and leaves from at 5, the size, so no
    // empty last field is added.
    if (from < text.size()) out.push_back(text.substr(from));
}

void PadLeft6(std::string& text, const std::string& fill)
{
    // The empty fill must be refused here, because its size is the divisor below.
    if (text.size() >= 6 || fill.empty()) return;
    const size_t missing = 6 - text.size();
    std::string prefix;
    // For "ab" and fill "xyz", missing is 4: one whole copy plus one character gives "xyzxab".
    for (size_t i = 0; i < missing / fill.size(); ++i) prefix += fill;
    prefix.append(fill, 0, missing % fill.size());
    text = prefix + text;
}

std::string DirPart(const std::string& path)
{
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

namespace {

// Lengths the conversion calls take, refused when they do not fit.
bool FitsInt(size_t length) { return length <= static_cast<size_t>(INT_MAX); }

}  // namespace

size_t AnsiToWideLength(std::string_view text)
{
    if (text.empty() || !FitsInt(text.size())) return 0;
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    return units > 0 ? static_cast<size_t>(units) : 0;
}

size_t AnsiToWideInto(std::string_view text, std::span<char16_t> out)
{
    if (out.empty()) return 0;
    out[0] = u'\0';
    // One unit stays reserved for the terminator, so a one-unit span can only hold the empty text.
    const size_t room = out.size() - 1;
    if (text.empty() || room == 0 || !FitsInt(text.size()) || !FitsInt(room)) return 0;
    const int written = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                            static_cast<int>(room));
    // A conversion that does not fit returns 0 and may leave partial output; the zero at index 0
    // turns that into the empty text.
    out[written > 0 ? static_cast<size_t>(written) : 0] = u'\0';
    // Counts up to the first zero, so an embedded NUL makes the result shorter than written.
    return std::char_traits<char16_t>::length(out.data());
}

size_t WideToAnsiLength(std::u16string_view text)
{
    if (text.empty() || !FitsInt(text.size())) return 0;
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

size_t WideToAnsiInto(std::u16string_view text, std::span<char> out)
{
    if (out.empty()) return 0;
    out[0] = '\0';
    const size_t room = out.size() - 1;
    if (text.empty() || room == 0 || !FitsInt(text.size()) || !FitsInt(room)) return 0;
    const int written = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                            static_cast<int>(room), nullptr, nullptr);
    out[written > 0 ? static_cast<size_t>(written) : 0] = '\0';
    return std::char_traits<char>::length(out.data());
}

std::u16string AnsiToWide(std::string_view text)
{
    const size_t units = AnsiToWideLength(text);
    if (units == 0) return std::u16string();
    // The extra unit is room for the terminator that AnsiToWideInto writes; resize then drops it.
    std::u16string out(units + 1, u'\0');
    out.resize(AnsiToWideInto(text, out));
    return out;
}

std::string WideToAnsi(std::u16string_view text)
{
    const size_t bytes = WideToAnsiLength(text);
    if (bytes == 0) return std::string();
    std::string out(bytes + 1, '\0');
    out.resize(WideToAnsiInto(text, out));
    return out;
}
