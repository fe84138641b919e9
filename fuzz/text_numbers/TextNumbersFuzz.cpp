// The text and number readers of data files, scripts and network texts: the decimal readers
// (ParseInt64, ParseInt, ParseUInt, ParseFloat, ParseVec3/4, the engine layer's ParseFiniteFloat),
// the hex reader, the line reader, the splitters and the code-page conversions. The input is read
// as text by each of them; its first bytes are also taken as numbers, and each number written
// in decimal must read back as itself.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzHarness.h"
#include "core/TextUtil.h"
#include "types/EngineString.h"
#include "types/MathUtil.h"
#include "types/Stream.h"
#include "units/TextNumbers.h"
#include "zeph_number.h"

namespace {

void ReadNumbers(const std::string& text)
{
    ParseInt64(text.c_str());
    ParseInt(text);
    ParseUInt(text);
    const float f = ParseFloat(text);
    (void)f;
    ParseVec3(text, zeph::Vector3(1, 2, 3));
    ParseVec4(text);
    float finite = 0;
    if (zeph::ParseFiniteFloat(text, finite)) fuzz::Check(std::isfinite(finite), "ParseFiniteFloat gave a number that is not finite");
    String(text.c_str()).ParseHex();
}

void RoundTrips(fuzz::InputReader& in)
{
    const int64_t wide = static_cast<int64_t>(static_cast<uint64_t>(in.U32()) << 32 | in.U32());
    fuzz::Check(ParseInt64(std::to_string(wide).c_str()) == wide, "ParseInt64 of a decimal 64-bit number");
    const int32_t narrow = static_cast<int32_t>(wide);
    fuzz::Check(ParseInt(IntToDecimalString(narrow)) == narrow, "ParseInt of IntToDecimalString");
    const uint32_t unsignedValue = static_cast<uint32_t>(wide >> 16);
    fuzz::Check(ParseUInt(std::to_string(unsignedValue)) == unsignedValue, "ParseUInt of a decimal number");
    uint32_t bits = static_cast<uint32_t>(wide >> 8);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        float back = 0;
        fuzz::Check(zeph::ParseFiniteFloat(text, back) && back == value, "ParseFiniteFloat of a printed float");
        fuzz::Check(ParseFloat(text) == value, "ParseFloat of a printed float");
    }
}

void Conversions(const std::string& input)
{
    // The returning conversions end the text at its first zero; the Length and Into forms take
    // it whole, so they are compared on text without one.
    const std::string text = input.substr(0, input.find('\0'));
    AnsiToWide(input);
    const std::u16string wide = AnsiToWide(text);
    fuzz::Check(AnsiToWideLength(text) == wide.size(), "AnsiToWideLength is the length AnsiToWide gives");
    std::vector<char16_t> into(wide.size() + 1, u'?');
    fuzz::Check(AnsiToWideInto(text, into) == wide.size() && std::u16string(into.data()) == wide,
                "AnsiToWideInto gives what AnsiToWide gives");
    const std::string back = WideToAnsi(wide);
    fuzz::Check(WideToAnsiLength(wide) == back.size(), "WideToAnsiLength is the length WideToAnsi gives");
    // Text that converts at all comes back as it was.
    if (!wide.empty()) fuzz::Check(back == text, "text converted to UTF-16 and back");
    std::vector<char> narrow(back.size() + 1, '?');
    fuzz::Check(WideToAnsiInto(wide, narrow) == back.size() && std::string(narrow.data()) == back,
                "WideToAnsiInto gives what WideToAnsi gives");
    // UTF-16 from the input's own bytes, unpaired surrogates and all.
    std::u16string units(input.size() / 2, u'\0');
    std::memcpy(units.data(), input.data(), units.size() * 2);
    WideToAnsi(units);
    units = units.substr(0, units.find(u'\0'));
    const std::string fromUnits = WideToAnsi(units);
    fuzz::Check(WideToAnsiLength(units) == fromUnits.size(), "WideToAnsiLength of the input's units");
    if (!fromUnits.empty()) fuzz::Check(AnsiToWide(fromUnits) == units, "UTF-16 converted to text and back");
}

void Splitters(const std::string& text)
{
    const std::string delimiters = text.size() > 1 ? text.substr(0, 2) : std::string(",");
    for (const std::string& token : TokeniseString(text, delimiters))
        fuzz::Check(token.find_first_of(delimiters) == std::string::npos, "a token holds a delimiter");
    std::vector<std::string> fields;
    SplitString(text, delimiters, fields);
    std::vector<String> parts;
    String::Split(String(text.c_str()), delimiters.c_str(), parts);
    std::string trimmed = text;
    TrimSpaces(trimmed);
    std::string padded = text.substr(0, 8);
    PadLeft6(padded, delimiters);
    WildcardMatch(text.substr(0, 64), text);
    DirPart(text);
}

void Lines(const std::string& text, int bufferSize)
{
    ref_ptr<FileMemStream> stream = FileMemStream::Create(static_cast<int>(text.size()));
    if (!stream) return;
    if (!text.empty()) stream->Write(static_cast<int>(text.size()), text.data());
    stream->Rewind();
    std::vector<char> line(static_cast<size_t>(bufferSize));
    size_t lines = 0;
    while (ReadStreamLine(bufferSize, line.data(), *stream)) {
        fuzz::Check(std::strlen(line.data()) < static_cast<size_t>(bufferSize), "a line longer than its buffer");
        fuzz::Check(++lines <= text.size(), "more lines than bytes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadNumbers(text);
    fuzz::InputReader in(data, size);
    RoundTrips(in);
    Conversions(text);
    Splitters(text);
    Lines(text, 1 + (size > 0 ? data[0] % 64 : 0));
    return 0;
}
