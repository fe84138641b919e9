/*
 * Implements a byte string as a pointer to a counted block whose header, characters and closing
 * NUL share one allocation. Copying raises the count, while an edit builds a fresh block before it
 * releases the old one, so other holders keep their text and the source may lie inside the old
 * block. Empty strings rest on one static block that stays outside the counting. The free
 * functions add concatenation, searching and a process-wide work folder on top of the same type.
 */
#include "types/EngineString.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A real NUL byte, so that c_str() of an empty string is a readable "" and not null.
char s_emptyText[1] = {0};
char16_t s_emptyWide[1] = {0};
// Shared by every empty String on every thread; never counted and never freed, so that
// threads building strings at once do not race on it.
StringBlock s_emptyBlock = {s_emptyText, 1, 0, 0, s_emptyWide};

inline StringBlock* Empty() { return &s_emptyBlock; }

inline void AddRef(StringBlock* block)
{
    // The static block has to be skipped here and in Release alike; if only one of them did so,
    // its count would drift and static memory could reach free.
    if (block != Empty()) ++block->refs;
}

inline int LowerByte(char c) { return std::tolower(static_cast<unsigned char>(c)); }

} // namespace

const StringBlock* String::EmptyBlock() { return &s_emptyBlock; }

// The returned block already carries one reference, which the caller takes over by storing the
// pointer, so no AddRef may follow. A null text, a count of zero or less and a failed allocation
// all give the static block, so callers get no null pointer to check for.
StringBlock* String::MakeBlock(const char* text, int count)
{
    if (text == nullptr || count <= 0) return Empty();
    void* memory = std::malloc(sizeof(StringBlock) + static_cast<size_t>(count) + 1);
    if (memory == nullptr) return Empty();
    auto* block = static_cast<StringBlock*>(memory);
    // The characters start right behind the header, so the single free in Release gives back both
    // and data must not be freed by itself.
    block->data = reinterpret_cast<char*>(block + 1);
    block->refs = 1;
    block->length = count;
    block->hash = -1;
    block->wide = nullptr;
    std::memcpy(block->data, text, static_cast<size_t>(count));
    block->data[count] = '\0';
    return block;
}

void String::Release(StringBlock* block)
{
    if (block == Empty()) return;
    if (--block->refs == 0) {
        // The wide copy is an allocation of its own and has to go before the block that points to
        // it.
        delete[] block->wide;
        std::free(block);
    }
}

String::String() : m_pBlock(Empty()) {}

String::String(const char* text)
    : m_pBlock(text ? MakeBlock(text, static_cast<int>(std::strlen(text))) : Empty())
{
}

// At most count bytes are read, so the text needs no NUL within them. "abc" with a count of 10
// stops at 3.
String::String(const char* text, int count)
    : m_pBlock(text && count > 0 ? MakeBlock(text, static_cast<int>(strnlen(text, static_cast<size_t>(count))))
                                 : Empty())
{
}

String::String(const String& other) : m_pBlock(other.m_pBlock) { AddRef(m_pBlock); }

// Takes over the other string's reference without touching the count and leaves it on the static
// block, where its destructor has nothing to release.
String::String(String&& other) noexcept : m_pBlock(other.m_pBlock) { other.m_pBlock = Empty(); }

String::~String() { Release(m_pBlock); }

String& String::operator=(String&& other) noexcept
{
    // Without this test a move onto itself would put the string on the static block and then
    // release its own text.
    if (this != &other) {
        StringBlock* old = m_pBlock;
        m_pBlock = other.m_pBlock;
        other.m_pBlock = Empty();
        Release(old);
    }
    return *this;
}

void String::Assign(const String& other)
{
    StringBlock* old = m_pBlock;
    m_pBlock = other.m_pBlock;
    // The new reference is added before the old one goes. On self-assignment the count runs 1, 2,
    // 1 instead of dropping to 0 and freeing the block still in use.
    AddRef(m_pBlock);
    Release(old);
}

void String::AssignCStr(const char* text)
{
    if (text == m_pBlock->data) return;
    // Built before the old block goes: text may point into it.
    StringBlock* fresh = text ? MakeBlock(text, static_cast<int>(std::strlen(text))) : Empty();
    Release(m_pBlock);
    m_pBlock = fresh;
}

void String::AppendCStr(const char* text)
{
    if (text == nullptr || *text == '\0') return;
    // The joined text is built apart from the block, because text may point into this string's own
    // characters.
    std::string joined(m_pBlock->data, static_cast<size_t>(m_pBlock->length));
    joined += text;
    StringBlock* fresh = MakeBlock(joined.data(), static_cast<int>(joined.size()));
    Release(m_pBlock);
    m_pBlock = fresh;
}

bool String::Equals(const String& other) const
{
    if (m_pBlock == other.m_pBlock) return true;
    if (m_pBlock->length != other.m_pBlock->length) return false;
    return std::memcmp(m_pBlock->data, other.m_pBlock->data, static_cast<size_t>(m_pBlock->length)) == 0;
}

bool String::EqualsCStr(const char* text) const
{
    // Null counts as "", so it equals an empty string.
    if (text == nullptr) text = "";
    const size_t len = std::strlen(text);
    if (len != static_cast<size_t>(m_pBlock->length)) return false;
    return std::memcmp(m_pBlock->data, text, len) == 0;
}

int String::CompareNoCase(const char* text, int n) const
{
    if (text == m_pBlock->data) return 0;
    if (text == nullptr) text = "";
    const char* own = m_pBlock->data;
    // With n at 0 only a difference or the common NUL ends the loop. "abc" against "ABD" returns
    // 'c' - 'd', which is -1; a string that is a prefix of the other differs at its NUL and so
    // sorts first.
    for (int i = 0; n == 0 || i < n; ++i) {
        const int a = LowerByte(own[i]);
        const int b = LowerByte(text[i]);
        if (a != b) return a - b;
        if (a == 0) break;
    }
    return 0;
}

int String::FindLastOf(const String& set) const
{
    // The set is a group of single bytes in no particular order: "a/b\c" with the set "/\" gives
    // 3.
    for (int i = m_pBlock->length - 1; i >= 0; --i) {
        if (std::memchr(set.m_pBlock->data, m_pBlock->data[i], static_cast<size_t>(set.m_pBlock->length)))
            return i;
    }
    return -1;
}

String String::Substr(int count, const String& source, int start)
{
    const int length = source.Length();
    if (start < 0 || start > length || count == 0 || count < -1) return String();
    // Comparing count with what is left avoids the sum start + count, which could overflow. With
    // length 6 and start 4, a count of 10 becomes 2; a start equal to the length leaves 0 and so
    // the empty string.
    if (count == -1 || count > length - start) count = length - start;
    return String(MakeBlock(source.c_str() + start, count));
}

void String::Trim(char c)
{
    if (c == '\0') return;
    const char* text = m_pBlock->data;
    int begin = 0;
    int end = m_pBlock->length;
    while (begin < end && text[begin] == c) ++begin;
    while (end > begin && text[end - 1] == c) --end;
    // Nothing to cut keeps the shared block. A string made up of c alone has begin meet end and
    // becomes empty.
    if (begin == 0 && end == m_pBlock->length) return;
    StringBlock* fresh = MakeBlock(text + begin, end - begin);
    Release(m_pBlock);
    m_pBlock = fresh;
}

String String::ToLower() const
{
    if (IsEmpty()) return String();
    // The fresh block has no other holder, so it may be changed in place. If the allocation fails,
    // the static block comes back with length 0 and the loop writes nothing. Bytes outside A to Z
    // stay as they are, whatever the locale.
    StringBlock* block = MakeBlock(m_pBlock->data, m_pBlock->length);
    for (int i = 0; i < block->length; ++i) {
        const char c = block->data[i];
        if (c >= 'A' && c <= 'Z') block->data[i] = static_cast<char>(c - 'A' + 'a');
    }
    return String(block);
}

void String::ReplaceAll(const char* pattern, const char* replacement)
{
    // An empty pattern would match everywhere without advancing.
    if (pattern == nullptr || *pattern == '\0') return;
    if (replacement == nullptr) replacement = "";
    const char* text = m_pBlock->data;
    const char* hit = std::strstr(text, pattern);
    if (hit == nullptr) return;
    const size_t patternLen = std::strlen(pattern);
    std::string out;
    while (hit != nullptr) {
        out.append(text, static_cast<size_t>(hit - text));
        out += replacement;
        // The search goes on behind the hit in the source, so inserted text is not scanned again:
        // "a" replaced by "aa" turns "aba" into "aabaa".
        text = hit + patternLen;
        hit = std::strstr(text, pattern);
    }
    out += text;
    StringBlock* fresh = MakeBlock(out.data(), static_cast<int>(out.size()));
    Release(m_pBlock);
    m_pBlock = fresh;
}

// Pieces are added behind what out already holds. Empty pieces at the front and in the middle are
// kept, but one after a final delimiter is dropped: ",a,,b," split at "," gives "", "a", "", "b".
void String::Split(const String& source, const char* delimiter, std::vector<String>& out)
{
    const char* text = source.c_str();
    if (*text == '\0') return;
    if (delimiter == nullptr || *delimiter == '\0') {
        out.push_back(source);
        return;
    }
    const size_t delimiterLen = std::strlen(delimiter);
    for (const char* hit = std::strstr(text, delimiter); hit != nullptr; hit = std::strstr(text, delimiter)) {
        out.push_back(String(MakeBlock(text, static_cast<int>(hit - text))));
        text = hit + delimiterLen;
    }
    if (*text != '\0') out.push_back(String(text));
}

String String::Format(const char* format, ...)
{
    if (format == nullptr) return String();
    char local[2048];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs a copy taken beforehand.
    va_copy(again, args);
    const int needed = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    String result;
    if (needed < 0) {
        // A formatter error (bad multibyte text, a result past INT_MAX) will not go away by
        // retrying with a bigger buffer.
    } else if (needed < static_cast<int>(sizeof local)) {
        // The count from vsnprintf leaves out the NUL: 2047 characters still fit the local buffer,
        // 2048 take the heap.
        result = String(MakeBlock(local, needed));
    } else {
        const size_t size = static_cast<size_t>(needed) + 1;
        char* heap = static_cast<char*>(std::malloc(size));
        if (heap != nullptr) {
            const int written = std::vsnprintf(heap, size, format, again);
            if (written >= 0) result = String(MakeBlock(heap, written < needed ? written : needed));
            std::free(heap);
        }
    }
    va_end(again);
    return result;
}

uint32_t String::ParseHex() const
{
    // Parsing stops at the first character that is not a hex digit, and a 0x prefix is accepted:
    // "0x1F" and "1Fz" both give 31. Text without digits gives 0.
    return static_cast<uint32_t>(std::strtoul(m_pBlock->data, nullptr, 16));
}

String StringConcat(const String& left, const char* right)
{
    if (left.IsEmpty()) return String(right);
    if (right == nullptr || *right == '\0') return left;
    std::string joined(left.c_str(), static_cast<size_t>(left.Length()));
    joined += right;
    return String(joined.c_str(), static_cast<int>(joined.size()));
}

const char* StringFind(int start, const char* text, const char* pattern, int flags)
{
    if (text == nullptr || pattern == nullptr || *pattern == '\0') return nullptr;
    const int length = static_cast<int>(std::strlen(text));
    const bool noCase = (flags & STRFIND_NOCASE) != 0;
    // The text's NUL ends the comparison, so a pattern longer than the remaining text fails
    // without reading past it.
    auto matchesAt = [&](int pos) {
        for (int i = 0; pattern[i] != '\0'; ++i) {
            const char a = text[pos + i];
            if (a == '\0') return false;
            if (noCase ? LowerByte(a) != LowerByte(pattern[i]) : a != pattern[i]) return false;
        }
        return true;
    };
    if (start < 0) start = 0;
    if (flags & STRFIND_BACKWARD) {
        // The search begins one before start, so passing the offset of the last hit finds the one
        // before it. A hit at offset 0 must end such a loop, since 0 means from the end.
        int pos = (start == 0 || start > length) ? length - 1 : start - 1;
        for (; pos >= 0; --pos)
            if (matchesAt(pos)) return text + pos;
        return nullptr;
    }
    for (int pos = start; pos < length; ++pos)
        if (matchesAt(pos)) return text + pos;
    return nullptr;
}

namespace {
// Created on first use, so load-time code elsewhere can call the folder functions before this
// file's own statics are set up.
String& WorkFolder()
{
    static String folder;
    return folder;
}
} // namespace

void SetWorkFolder(const String& folder) { WorkFolder() = folder; }

const String& GetWorkFolder() { return WorkFolder(); }

String MakeWorkPath(const String& tail)
{
    // No separator is put in between, so the folder has to bring its own: "data/" and "a.txt" give
    // "data/a.txt".
    const String& folder = WorkFolder();
    if (folder.IsEmpty()) return tail;
    if (tail.IsEmpty()) return folder;
    return StringConcat(folder, tail.c_str());
}
