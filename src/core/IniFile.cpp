/*
 * Parses bracketed sections of key=value lines into IniField objects and answers lookups on them.
 * Load() reads the whole file and hands the stream to Parse(), which fills one section at a time
 * and gives each finished one to AddSection(). The vector owns the sections in file order, while
 * the name map points at them for FindSection(), on which the by-name getters rest. Pointers to
 * sections last until the next Load() or Clear().
 */
#include "core/IniFile.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"
#include "core/VFile.h"
#include "types/Stream.h"

namespace {

// Equal when one block is shared, or same length and equal letters without regard to case.
bool NamesMatch(const String& a, const String& b)
{
    if (a.Block() == b.Block()) return true;
    // The lengths must be compared too, since only a.Length() characters are checked: without that
    // "ab" would match "abc".
    return a.Length() == b.Length() && a.CompareNoCase(b.c_str(), a.Length()) == 0;
}

// The name as NamesMatch compares it: letters without regard to case.
std::string FoldedName(const String& name)
{
    std::string folded(name.c_str(), static_cast<size_t>(name.Length()));
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

void TrimLine(String& text)
{
    text.Trim('\r');
    text.Trim('\n');
    text.Trim(' ');
    text.Trim('\t');
}

// Cut at the first two backslashes, then at the first "//".
String CutComment(const String& text)
{
    String out = text;
    // In "5 // x" the "//" is at 2, so two characters are kept, and the caller trims the space
    // left behind.
    if (const char* at = std::strstr(out.c_str(), "\\\\")) out = String::Substr(static_cast<int>(at - out.c_str()), out, 0);
    if (const char* at = std::strstr(out.c_str(), "//")) out = String::Substr(static_cast<int>(at - out.c_str()), out, 0);
    return out;
}

} // namespace

// The pointer goes into the item vector, so a later AddItem() on this section can invalidate it.
const IniItem* IniField::FindItem(const String& key) const
{
    for (const IniItem& item : m_vItems)
        if (NamesMatch(item.m_strKey, key)) return &item;
    return nullptr;
}

String IniField::GetValue(const String& key) const
{
    const IniItem* item = FindItem(key);
    return item ? item->m_strValue : String();
}

// atoi stops at the first character that is no digit: "12px" gives 12, and text without a leading
// number gives 0 like an absent key.
int IniField::GetInt(const String& key) const { return std::atoi(GetValue(key).c_str()); }

String IniField::GetItemValue(int index) const
{
    if (index < 0 || index >= GetItemCount()) return String();
    return m_vItems[static_cast<size_t>(index)].m_strValue;
}

String IniField::GetItemKey(int index) const
{
    if (index < 0 || index >= GetItemCount()) return String();
    return m_vItems[static_cast<size_t>(index)].m_strKey;
}

IniFile::~IniFile() { Clear(); }

void IniFile::Clear()
{
    m_strFileName = String();
    m_vFields.clear();
    m_mFirstByName.clear();
}

bool IniFile::Load(const String& path)
{
    // Dropped before the open, so a failed load leaves no sections of the previous file.
    m_vFields.clear();
    m_mFirstByName.clear();
    VFile file;
    if (!file.Open(path.c_str(), VFILE_READ)) {
        LogPrintf(LOG_MAIN, LOG_ERR, "Open ini file err: %s", path.c_str());
        return false;
    }
    m_strFileName = path;
    ref_ptr<FileMemStream> stream = file.ReadAll();
    Parse(stream.get());
    file.Close();
    return true;
}

void IniFile::Parse(Stream* stream)
{
    if (stream == nullptr) return;
    std::unique_ptr<IniField> current;
    char line[1024];
    while (stream->GetState() != STREAM_STATE_END) {
        // A failed read leaves the state alone, so it must end the loop too.
        if (!ReadStreamLine(sizeof line, line, *stream)) break;
        String text(line);
        TrimLine(text);
        const char* s = text.c_str();
        // Without this skip a commented-out "//a=b" would become an item with the key "//a".
        if ((s[0] == '\\' && s[1] == '\\') || (s[0] == '/' && s[1] == '/')) continue;

        // A "[" with no "]" after it is no header; such a line is read as an item.
        const char* close = s[0] == '[' ? std::strchr(s, ']') : nullptr;
        if (close != nullptr) {
            // For "[ab]" the bracket is at 3, so 3 - 1 = 2 characters are taken from index 1.
            String name = String::Substr(static_cast<int>(close - s) - 1, text, 1);
            name.Trim(' ');
            name.Trim('\t');
            if (current) AddSection(std::move(current));
            current = std::make_unique<IniField>(name);
            continue;
        }
        // Lines ahead of the first header belong to no section and are dropped.
        if (!current) continue;

        if (const char* equals = std::strchr(s, '=')) {
            // The first "=" splits the line: "a=b=c" gives the key "a" and the value "b=c".
            const int at = static_cast<int>(equals - s);
            String key = String::Substr(at, text, 0);
            TrimLine(key);
            String value = CutComment(String::Substr(-1, text, at + 1));
            TrimLine(value);
            current->AddItem(IniItem(key, value));
        } else {
            // A line without "=" is kept as a key with an empty value, so it counts in access by
            // index.
            current->AddItem(IniItem(CutComment(text), String()));
        }
    }
    // No header follows the last section to push it out, so it is added here.
    if (current) AddSection(std::move(current));
}

void IniFile::AddSection(std::unique_ptr<IniField> field)
{
    // emplace() keeps an existing entry, which makes the first section of a name win; later ones
    // are reached by index only. This must precede the move, which empties field. The section
    // itself stays put when the vector grows, so the raw pointer holds.
    m_mFirstByName.emplace(FoldedName(field->GetName()), field.get());
    m_vFields.push_back(std::move(field));
}

IniField* IniFile::GetSection(int index) const
{
    if (index < 0 || index >= GetSectionCount()) return nullptr;
    return m_vFields[static_cast<size_t>(index)].get();
}

IniField* IniFile::FindSection(const String& name) const
{
    const auto found = m_mFirstByName.find(FoldedName(name));
    return found == m_mFirstByName.end() ? nullptr : found->second;
}

String IniFile::GetSectionName(int index) const
{
    const IniField* field = GetSection(index);
    return field ? field->GetName() : String();
}

int IniFile::GetItemCount(const String& section) const
{
    const IniField* field = FindSection(section);
    return field ? field->GetItemCount() : 0;
}

String IniFile::GetValue(const String& section, const String& key) const
{
    const IniField* field = FindSection(section);
    return field ? field->GetValue(key) : String();
}

String IniFile::GetValueOr(const String& section, const String& key, const char* fallback) const
{
    // A present key with an empty value is still the value.
    const IniField* field = FindSection(section);
    const IniItem* item = field ? field->FindItem(key) : nullptr;
    return item ? item->m_strValue : String(fallback);
}

String IniFile::GetValueAt(int index, const String& key) const
{
    const IniField* field = GetSection(index);
    return field ? field->GetValue(key) : String();
}

String IniFile::GetItemValue(const String& section, int index) const
{
    const IniField* field = FindSection(section);
    return field ? field->GetItemValue(index) : String();
}
