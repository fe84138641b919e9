/*
 * Builds a list of named byte strings under which one secret could turn up in an output, for a
 * caller to search for. Text and numbers pass through small formatters, and each text shape goes
 * in twice, once as single bytes and once widened to UTF-16. Nothing is kept between calls, and no
 * shape is checked for being empty or very short.
 */
#include "SecretForms.h"

#include <cstdio>

namespace secretscan {
namespace {

// Puts a zero byte after each byte, so "AB" becomes 41 00 42 00. That is true UTF-16 for ASCII
// text.
std::string Utf16Le(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// Each byte as two digits, back to back or apart as a dump shows them.
std::string HexDump(std::string_view bytes, bool upper, const char* between)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char digits[3];
        // Without the cast a byte such as 0xE9 could widen as a negative int, print as ffffffe9
        // and be cut to "ff".
        std::snprintf(digits, sizeof digits, upper ? "%02X" : "%02x", static_cast<unsigned char>(bytes[i]));
        if (i > 0) out += between;
        out += digits;
    }
    return out;
}

std::string Hex(uint32_t value, bool upper, bool eightDigits)
{
    char text[16];
    if (eightDigits)
        std::snprintf(text, sizeof text, upper ? "%08X" : "%08x", value);
    else
        std::snprintf(text, sizeof text, upper ? "%X" : "%x", value);
    return text;
}

// Each text form also as UTF-16, the wide text the lobby side writes.
void AddWithWide(std::vector<SecretForm>& forms, const std::string& name, const std::string& text)
{
    forms.push_back({name, text});
    forms.push_back({name + " in UTF-16", Utf16Le(text)});
}

}  // namespace

std::vector<SecretForm> TextForms(std::string_view text)
{
    std::vector<SecretForm> forms;
    AddWithWide(forms, "plain", std::string(text));
    for (const bool upper : {false, true}) {
        const std::string kind = upper ? "upper-case hex" : "lower-case hex";
        AddWithWide(forms, kind, HexDump(text, upper, ""));
        AddWithWide(forms, kind + " bytes apart", HexDump(text, upper, " "));
    }
    return forms;
}

std::vector<SecretForm> NumberForms(uint32_t value)
{
    std::vector<SecretForm> forms;
    AddWithWide(forms, "decimal", std::to_string(value));
    // From 0x80000000 up the signed reading differs: 4294967295 is also searched for as "-1".
    // Below that both decimals are the same text.
    if (static_cast<int32_t>(value) < 0) AddWithWide(forms, "signed decimal", std::to_string(static_cast<int32_t>(value)));
    for (const bool upper : {false, true}) {
        const std::string kind = upper ? "upper-case hex" : "lower-case hex";
        AddWithWide(forms, kind, Hex(value, upper, false));
        // 0x1F gives "1f" and "0000001f". From 0x10000000 up the value fills eight digits by
        // itself, so padding would only repeat the form above.
        if (value < 0x10000000u) AddWithWide(forms, kind + " of 8 digits", Hex(value, upper, true));
    }
    // The 4 bytes as stored; a 64-bit copy (zero- or sign-extended) begins with the same 4.
    const char le[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                        static_cast<char>(value >> 24)};
    const std::string_view bytes(le, sizeof le);
    // Raw bytes are no text, so they get no UTF-16 twin.
    forms.push_back({"little-endian bytes", std::string(bytes)});
    for (const bool upper : {false, true}) {
        const std::string kind = upper ? "upper-case hex dump" : "lower-case hex dump";
        AddWithWide(forms, kind + " of its bytes", HexDump(bytes, upper, ""));
        AddWithWide(forms, kind + " of its bytes apart", HexDump(bytes, upper, " "));
    }
    return forms;
}

}  // namespace secretscan
