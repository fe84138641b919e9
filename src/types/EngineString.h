#pragma once
// The engine's reference-counted narrow string: one pointer to a shared heap block.
// Copies share the block; every change builds a new block. Lengths count bytes.
#include <cstdint>
#include <vector>

struct StringBlock {
    char* data;          // the block's own characters
    int32_t refs;        // String objects sharing the block
    int32_t length;      // characters, NUL excluded
    int32_t hash;        // -1 when made here; never read by the module
    char16_t* wide;      // owned UTF-16 copy, null when made here
    // followed by length + 1 characters
};

class String {
public:
    String();                                  // shared empty block
    String(const char* text);                  // null or "" -> shared empty block
    String(const char* text, int count);       // count bytes, never past the text's NUL (<= 0 -> empty)
    String(const String& other);
    String(String&& other) noexcept;
    ~String();

    String& operator=(const String& other) { Assign(other); return *this; }
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text) { AssignCStr(text); return *this; }

    void Assign(const String& other);
    void AssignCStr(const char* text);
    void AppendCStr(const char* text);

    bool Equals(const String& other) const;
    bool EqualsCStr(const char* text) const;
    // Difference of the first differing tolower'ed characters (this minus text); n == 0: whole text.
    int CompareNoCase(const char* text, int n) const;
    int FindLastOf(const String& set) const;

    // count -1: up to the end. A range outside the source is clamped; a start outside gives empty.
    static String Substr(int count, const String& source, int start);
    void Trim(char c);                         // in place
    String ToLower() const;
    void ReplaceAll(const char* pattern, const char* replacement);  // in place
    static void Split(const String& source, const char* delimiter, std::vector<String>& out);
    // Any length; a formatter error gives the empty string.
    static String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    uint32_t ParseHex() const;

    const char* c_str() const { return m_pBlock->data; }
    int Length() const { return m_pBlock->length; }
    bool IsEmpty() const { return m_pBlock->length == 0; }
    const StringBlock* Block() const { return m_pBlock; }

    static const StringBlock* EmptyBlock();

private:
    explicit String(StringBlock* adopted) : m_pBlock(adopted) {}
    static StringBlock* MakeBlock(const char* text, int count);
    static void Release(StringBlock* block);

    StringBlock* m_pBlock;
};

// left + right; shares left's block when right is empty.
String StringConcat(const String& left, const char* right);

// Flag 1: ignore case. Flag 2: search backwards from the character before start (0: from the end).
enum { STRFIND_NOCASE = 1, STRFIND_BACKWARD = 2 };
const char* StringFind(int start, const char* text, const char* pattern, int flags);

// The work folder given to engineInit, joined with tail by plain concatenation.
String MakeWorkPath(const String& tail);
void SetWorkFolder(const String& folder);
const String& GetWorkFolder();
