/*
 * Turns a text file of [section] headers and key = value lines into an in-memory list of sections,
 * and turns single values into checked numbers, vectors and boxes. Load fetches the bytes through
 * ReadEngineFile, which cleans the name and reads from the engine folder's pack, then hands them
 * to Parse. Parse refuses the whole text at the first bad line, so a model holds either a complete
 * file or no sections. The ParseModel functions run later on entries that a caller has found, and
 * use the line number kept in each entry to log where a bad value stands.
 */
#include "zeph_model_file.h"
#include "zeph_number.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "zeph_log.h"
#include "zeph_pack.h"
#include "zeph_path.h"
#include "zeph_system.h"

namespace zeph {
namespace {
// The refusal messages in Parse spell these two limits out in words, so a change here needs the
// texts changed too.
constexpr size_t kMaxFileBytes = 1024 * 1024;
constexpr size_t kMaxLineChars = 1023;
const char* const kEngineFolder = "data/engine";

std::string Trim(const std::string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool Refuse(const std::string& file, int line, const char* what)
{
    EngineLog("engine file refused: %s line %d: %s", file.c_str(), line, what);
    return false;
}

bool NumberRefused(const CModelFile& file, const CModelFile::Entry& entry, const char* what)
{
    return Refuse(file.GetFileName(), entry.line, (std::string(what) + " for " + entry.key).c_str());
}

bool ParseFloatText(const std::string& text, float& out) { return zeph::ParseFiniteFloat(text, out); }

// Fields are split at whitespace only, so "1 2 3" gives three numbers and "1,2,3" fails. The test
// n == count comes before out[n] is touched, which keeps a surplus field from writing past the
// array. A failure can leave the first elements already written, so callers pass a local array.
bool ParseFloats(const std::string& text, float* out, int count)
{
    std::istringstream in(text);
    std::string field;
    int n = 0;
    while (in >> field) {
        if (n == count || !ParseFloatText(field, out[n])) return false;
        ++n;
    }
    return n == count;
}
}  // namespace

// The match is exact, case included. The pointer leads into the model's own storage and ends with
// the next Load or Parse, which clears the sections.
const CModelFile::Entry* CModelFile::Section::find(const std::string& key) const
{
    for (const Entry& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

bool CModelFile::Parse(const std::string& text, const std::string& fileName)
{
    m_strFile = fileName;
    m_vSections.clear();
    if (text.size() > kMaxFileBytes) return Refuse(fileName, 0, "file larger than 1 MiB");
    // Sections are gathered in a local list and moved to the member only after the last line has
    // passed, so a refusal halfway leaves the model empty.
    std::vector<Section> sections;
    std::set<std::string> names;
    std::set<std::string> keysOfSection;  // the last section's keys: a repeat is found in log time
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // For a last line without a newline, end is the text size and pos lands one past it, which
        // ends the loop: "a\nb" gives pos 2, then 4 with a size of 3.
        pos = end + 1;
        ++lineNo;
        // The carriage return of a CRLF ending goes before the length is measured, and Trim would
        // not remove it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLineChars) return Refuse(fileName, lineNo, "line longer than 1023 characters");
        if (line.find('\0') != std::string::npos) return Refuse(fileName, lineNo, "NUL byte");
        line = Trim(line);
        // Comment marks count only at the start of a line; a ';' or '#' inside a value stays part
        // of it.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // A lone "[" fails here because its last character is not ']'. The line therefore has
            // at least two characters below, and size() - 2 cannot wrap round.
            if (line.back() != ']') return Refuse(fileName, lineNo, "unterminated section header");
            std::string name = Trim(line.substr(1, line.size() - 2));
            if (name.empty()) return Refuse(fileName, lineNo, "empty section name");
            if (!names.insert(name).second) return Refuse(fileName, lineNo, "section given twice");
            sections.push_back({name, {}});
            keysOfSection.clear();
            continue;
        }
        // The first '=' splits the line, so "a = b = c" gives key "a" and value "b = c". An empty
        // value is accepted here and left to the reader of the entry.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return Refuse(fileName, lineNo, "line is neither a section nor key = value");
        if (sections.empty()) return Refuse(fileName, lineNo, "entry before the first section");
        std::string key = Trim(line.substr(0, eq));
        if (key.empty()) return Refuse(fileName, lineNo, "empty key");
        if (!keysOfSection.insert(key).second) return Refuse(fileName, lineNo, "key given twice in one section");
        sections.back().entries.push_back({std::move(key), Trim(line.substr(eq + 1)), lineNo});
    }
    m_vSections = std::move(sections);
    return true;
}

bool CModelFile::Load(const std::string& fileName)
{
    // The name is stored before the read, so GetFileName names the file even after a failed load.
    m_strFile = fileName;
    m_vSections.clear();
    ref_ptr<FileMemStream> data = ReadEngineFile(fileName);
    if (!data) {
        EngineLog("engine file not found: %s", fileName.c_str());
        return false;
    }
    return Parse(std::string(data->Data(), static_cast<size_t>(data->Size())), fileName);
}

const CModelFile::Section* CModelFile::FindSection(const std::string& name) const
{
    for (const Section& s : m_vSections)
        if (s.name == name) return &s;
    return nullptr;
}

bool ParseModelInt(const CModelFile& file, const CModelFile::Entry& entry, long long minimum, long long maximum,
                   long long& out)
{
    const std::string& t = entry.value;
    if (t.empty()) return NumberRefused(file, entry, "missing number");
    // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // The whole value must be used up: "12x" stops at 'x', and "0x10" stops there too because the
    // base is 10. The test for the closing NUL relies on Parse having refused NUL bytes inside a
    // line.
    if (end == t.c_str() || *end != '\0' || errno == ERANGE) return NumberRefused(file, entry, "not a whole number");
    if (v < minimum || v > maximum) return NumberRefused(file, entry, "number out of range");
    out = v;
    return true;
}

bool ParseModelVector(const CModelFile& file, const CModelFile::Entry& entry, Vector3& out)
{
    float v[3];
    if (!ParseFloats(entry.value, v, 3)) return NumberRefused(file, entry, "not three numbers");
    out = Vector3(v[0], v[1], v[2]);
    return true;
}

bool ParseModelBox(const CModelFile& file, const CModelFile::Entry& entry, AxisAlignedBox& out)
{
    float v[6];
    if (!ParseFloats(entry.value, v, 6)) return NumberRefused(file, entry, "not six numbers");
    // Values run minimum x y z, then maximum x y z. Equal sides pass, so a flat box is allowed,
    // and out is set only after this check.
    if (v[0] > v[3] || v[1] > v[4] || v[2] > v[5]) return NumberRefused(file, entry, "box minimum above maximum");
    out.setExtents(Vector3(v[0], v[1], v[2]), Vector3(v[3], v[4], v[5]));
    return true;
}

// Brings a name to the form used inside the pack: "data\engine//a.txt" becomes "data/engine/a.txt"
// and then "a.txt". An empty result means the name was refused.
std::string EngineFileName(const std::string& fileName)
{
    std::string n;
    n.reserve(fileName.size());
    for (char c : fileName) {
        if (c == '\\') c = '/';
        if (c == '/' && !n.empty() && n.back() == '/') continue;
        n += c;
    }
    // The slash belongs to the prefix, so "data/engineering/a.txt" keeps its full name.
    const std::string prefix = std::string(kEngineFolder) + "/";
    if (n.compare(0, prefix.size(), prefix) == 0) n = n.substr(prefix.size());
    // Engine files are members of the engine folder's pack, so a name stays below that folder.
    std::string member;
    if (!NameInsideFolder(WorkPath(kEngineFolder), n, member)) return "";
    return member;
}

ref_ptr<FileMemStream> ReadEngineFile(const std::string& fileName)
{
    const std::string name = EngineFileName(fileName);
    if (name.empty()) {
        EngineLog("engine file refused: bad name \"%s\"", fileName.c_str());
        return nullptr;
    }
    return readFromPack(kEngineFolder, name.c_str());
}

}  // namespace zeph
