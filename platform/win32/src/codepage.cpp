/*
 * Converts text between a narrow code page and UTF-16 behind the two Windows calls at the end.
 * Each call works out how many units to read, builds the whole result in a scratch string, and
 * only then compares it with the caller's buffer, so a failed conversion leaves that buffer
 * untouched. UTF-8 is handled directly, GBK goes through iconv as little-endian UTF-16 bytes, and
 * other code pages fail. The scratch strings get their room before they are filled, which the
 * wiping guard relies on.
 */
#include "win32_codepage.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace {

// The texts converted here may be passwords: every scratch buffer is sized once (so no growth
// frees a partial copy) and zeroed before it is freed.
template <class Text>
class WipedOnExit {
public:
    // Declare the guard after the text it refers to: locals are destroyed in reverse order, so the
    // wipe runs while the string still exists.
    explicit WipedOnExit(Text& text) : m_text(text) {}
    ~WipedOnExit()
    {
        // Growing to the capacity brings the bytes beyond the current length under the wipe,
        // without a new allocation.
        m_text.resize(m_text.capacity());
        explicit_bzero(m_text.data(), m_text.size() * sizeof(typename Text::value_type));
    }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

private:
    Text& m_text;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool Utf8ToUtf16(const unsigned char* s, size_t n, std::u16string& out)
{
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        char32_t cp;
        size_t extra;
        // C0 and C1 could only start overlong forms, F5 and up would pass U+10FFFF, and 80 to BF
        // are continuation bytes, so none of them can lead.
        if (b < 0x80) { cp = b; extra = 0; }
        else if (b >= 0xC2 && b <= 0xDF) { cp = b & 0x1F; extra = 1; }
        else if (b >= 0xE0 && b <= 0xEF) { cp = b & 0x0F; extra = 2; }
        else if (b >= 0xF0 && b <= 0xF4) { cp = b & 0x07; extra = 3; }
        else return false;
        // This cannot underflow, since i < n here. A sequence cut off by the end of the input
        // fails the whole text.
        if (n - i - 1 < extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char c = s[i + k];
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Two-byte overlong forms were already stopped at the lead byte; E0 80 80 gets here with
        // cp 0 and fails.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose top ten bits 0x3D give D83D and low ten bits 0x200 give
            // DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return true;
}

// Unpaired surrogates are refused.
bool Utf16ToUtf8(const char16_t* s, size_t n, std::string& out)
{
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= n || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra step of i skips the
            // low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

// Whole-text conversion through iconv; false on any invalid or incomplete sequence.
bool IconvAll(const char* to, const char* from, const char* in, size_t inBytes, std::string& out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    bool ok = true;
    char* src = const_cast<char*>(in);
    size_t left = inBytes;
    char chunk[1024];
    // Both directions used here write at most two bytes per input byte.
    out.reserve(2 * inBytes + sizeof chunk);
    while (left > 0) {
        char* dst = chunk;
        size_t room = sizeof chunk;
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(chunk, static_cast<size_t>(dst - chunk));
        // E2BIG only says that chunk is full: iconv has moved src and left on, so the next round
        // continues from there.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    if (ok) {
        char* dst = chunk;
        size_t room = sizeof chunk;
        // A null input makes iconv write out any state it still holds, so the output is complete
        // only after this call.
        if (iconv(cd, nullptr, nullptr, &dst, &room) == static_cast<size_t>(-1)) ok = false;
        out.append(chunk, static_cast<size_t>(dst - chunk));
    }
    iconv_close(cd);
    explicit_bzero(chunk, sizeof chunk);
    return ok;
}

// CP_ACP is taken as UTF-8. A code page not handled here fails, which the caller of the Windows
// function sees as 0.
bool NarrowToWide(UINT codePage, const char* s, size_t n, std::u16string& out)
{
    if (codePage == CP_ACP || codePage == CP_UTF8)
        return Utf8ToUtf16(reinterpret_cast<const unsigned char*>(s), n, out);
    if (codePage == CP_GBK) {
        std::string bytes;
        const WipedOnExit<std::string> wipeBytes(bytes);
        if (!IconvAll("UTF-16LE", "CP936", s, n, bytes) || bytes.size() % 2 != 0) return false;
        out.resize(bytes.size() / 2);
        // The casts to unsigned char prevent sign extension. GBK bytes D6 D0 come back from iconv
        // as 2D 4E and join to 0x4E2D.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        return true;
    }
    return false;
}

bool WideToNarrow(UINT codePage, const char16_t* s, size_t n, std::string& out)
{
    if (codePage == CP_ACP || codePage == CP_UTF8) return Utf16ToUtf8(s, n, out);
    if (codePage == CP_GBK) {
        std::string le(n * 2, '\0');
        const WipedOnExit<std::string> wipeLe(le);
        for (size_t i = 0; i < n; ++i) {
            le[2 * i] = static_cast<char>(s[i] & 0xFF);
            le[2 * i + 1] = static_cast<char>(s[i] >> 8);
        }
        return IconvAll("CP936", "UTF-16LE", le.data(), le.size(), out);
    }
    return false;
}

} // namespace

// With a length of -1 the terminator is converted and counted too, so "AB" gives 3; an explicit
// length adds no terminator. A destination size of 0 asks for the needed count. Zero means
// failure, including a buffer that is too small.
int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR source, int sourceBytes, LPWSTR destination,
                        int destinationUnits)
{
    if (source == nullptr || sourceBytes == 0 || sourceBytes < -1 || destinationUnits < 0) return 0;
    const size_t n = sourceBytes == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceBytes);
    std::u16string wide;
    const WipedOnExit<std::u16string> wipeWide(wide);
    wide.reserve(n);  // a byte gives at most one unit
    if (!NarrowToWide(codePage, source, n, wide) || wide.size() > static_cast<size_t>(INT_MAX)) return 0;
    const int units = static_cast<int>(wide.size());
    if (destinationUnits == 0) return units;
    if (destination == nullptr || destinationUnits < units) return 0;
    std::memcpy(destination, wide.data(), wide.size() * sizeof(char16_t));
    return units;
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR source, int sourceUnits, LPSTR destination,
                        int destinationBytes, LPCSTR, BOOL* usedDefaultChar)
{
    // Set before the checks, so the caller's flag is defined even when the call fails.
    if (usedDefaultChar) *usedDefaultChar = FALSE;
    if (source == nullptr || sourceUnits == 0 || sourceUnits < -1 || destinationBytes < 0) return 0;
    size_t n = 0;
    if (sourceUnits == -1) {
        while (source[n] != 0) ++n;
        ++n;
    } else {
        n = static_cast<size_t>(sourceUnits);
    }
    std::string narrow;
    const WipedOnExit<std::string> wipeNarrow(narrow);
    narrow.reserve(3 * n);  // a unit gives at most three bytes, a surrogate pair four
    if (!WideToNarrow(codePage, source, n, narrow) || narrow.size() > static_cast<size_t>(INT_MAX)) return 0;
    const int bytes = static_cast<int>(narrow.size());
    if (destinationBytes == 0) return bytes;
    if (destination == nullptr || destinationBytes < bytes) return 0;
    std::memcpy(destination, narrow.data(), narrow.size());
    return bytes;
}
