#pragma once
// Small helpers on the standard narrow and UTF-16 strings. Narrow text is in the system code
// page; lengths count bytes.
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string MakeStdString(const char* text);  // null -> ""
std::string StdStringInit();
std::string StdStringCopy(const std::string& text);
void StdStringAssignCStr(std::string& target, const char* text);  // null -> ""
void StdStringDestroy(std::string& text);
// A start past the end gives the empty string.
std::string StdStringSubstr(const std::string& text, size_t position, size_t count);
bool StdStringEqualsCStr(const std::string& text, const char* other);  // null compares as ""
int StdStringFind(const std::string& text, const char* pattern, size_t start);  // -1 when absent

// printf-style into a 1024-byte buffer: at most 1023 bytes, longer output is cut.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool EqualsNoCase(const std::string& a, const std::string& b);
void TrimSpaces(std::string& text);
// Appends the fields between delimiters: a leading or doubled delimiter gives an empty field,
// a trailing one none; out is not cleared.
void SplitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& out);
// Left-pads to six characters with repeated fill, the last copy cut.
void PadLeft6(std::string& text, const std::string& fill);
// Up to and including the last "/" or backslash; "" without either.
std::string DirPart(const std::string& path);

// System code page <-> UTF-16; text that does not convert gives an empty result, and the text
// ends at its first NUL. The results are plain strings, freed unwiped: never for a secret (a
// password, a token), which converts through SecretText and WideSecret (lobby/SecretText.h).
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);

// The same conversions into a buffer the caller owns (and wipes, when it holds a secret), with
// no copy anywhere else. ...Length: the units the converted text needs, without a terminator (0
// when it does not convert). ...Into: the converted text and a terminating zero into out, which
// needs Length + 1 units; returns the units before the first zero, 0 when out is too small or
// the text does not convert (out then holds the empty text, unless it has no room at all).
size_t AnsiToWideLength(std::string_view text);
size_t AnsiToWideInto(std::string_view text, std::span<char16_t> out);
size_t WideToAnsiLength(std::u16string_view text);
size_t WideToAnsiInto(std::u16string_view text, std::span<char> out);
