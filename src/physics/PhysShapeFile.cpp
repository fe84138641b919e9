// Shape files: INI files that describe triangle meshes and capsules for the game physics layer.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/IniFile.h"
#include "physics/GamePhyX.h"

namespace zeph {

namespace {

// Fields at every single blank: two blanks in a row make an empty field.
std::vector<std::string> SplitFields(const std::string& value)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t blank = value.find(' ', start);
        fields.push_back(value.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return fields;
}

std::string Section(const char* prefix, int k) { return prefix + std::to_string(k); }

// The entry numbers below count whose section "data<k>" the file holds, ascending and each once.
// An entry without its section has no type and is skipped, so only these are worth a look: the
// count comes from the file and must not drive the loop past what the file holds.
std::vector<int> PresentEntries(const IniFile& ini, int count)
{
    constexpr char kPrefix[] = "data";
    constexpr size_t kPrefixLength = sizeof kPrefix - 1;
    std::vector<int> entries;
    for (int i = 0; i < ini.GetSectionCount(); ++i) {
        const std::string name = ini.GetSectionName(i).c_str();
        if (name.size() <= kPrefixLength) continue;
        bool prefix = true;
        for (size_t c = 0; c < kPrefixLength; ++c)
            prefix = prefix && std::tolower(static_cast<unsigned char>(name[c])) == kPrefix[c];
        // Only the decimal form Section builds names an entry: no sign, no leading zero.
        const std::string digits = name.substr(kPrefixLength);
        if (!prefix || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) continue;
        long long k = 0;
        for (const char d : digits) k = d >= '0' && d <= '9' && k >= 0 ? k * 10 + (d - '0') : -1;
        if (k >= 0 && k < count) entries.push_back(static_cast<int>(k));
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

}  // namespace

bool CGamePhyX::LoadShapeFile(int* out, const char* path, const Vector3* scale)
{
    if (!m_pWorld || !path || !scale) return false;
    IniFile ini;
    if (!ini.Load(String(path))) return false;
    const int count = std::atoi(ini.GetValue(String("main"), String("totalnum")).c_str());
    for (const int k : PresentEntries(ini, count)) {
        const std::string type = ini.GetValue(String(Section("data", k).c_str()), String("type")).c_str();
        HPHYXMESH mesh = nullptr;
        if (type == "ShapeConvexVertices") {
            std::vector<float> vertices;
            std::vector<uint16_t> indices;
            if (IniField* section = ini.FindSection(String(Section("ShapeVertices", k).c_str()))) {
                for (int i = 0; i < section->GetItemCount(); ++i) {
                    if (section->GetItemKey(i).c_str()[0] == '\0') continue;
                    const std::vector<std::string> f = SplitFields(section->GetItemValue(i).c_str());
                    if (f.size() != 3) continue;
                    vertices.push_back(static_cast<float>(std::atof(f[0].c_str())) * scale->x);
                    vertices.push_back(static_cast<float>(std::atof(f[1].c_str())) * scale->y);
                    vertices.push_back(static_cast<float>(std::atof(f[2].c_str())) * scale->z);
                }
            }
            if (IniField* section = ini.FindSection(String(Section("ShapeTriangles", k).c_str()))) {
                for (int i = 0; i < section->GetItemCount(); ++i) {
                    if (section->GetItemKey(i).c_str()[0] == '\0') continue;
                    const std::vector<std::string> f = SplitFields(section->GetItemValue(i).c_str());
                    if (f.size() != 3) continue;
                    for (const std::string& index : f)
                        indices.push_back(static_cast<uint16_t>(std::atoi(index.c_str())));
                }
            }
            // The world drops triangles that name a vertex beyond the list.
            const int vertexCount = static_cast<int>(vertices.size() / 3);
            mesh = m_pWorld->CreateTriangleMesh(vertexCount, vertices.data(), static_cast<int>(indices.size() / 3 * 3),
                                                indices.data(), nullptr);
        } else if (type == "ShapeCapsule") {
            const String section(Section("data", k).c_str());
            const std::vector<std::string> p0 = SplitFields(ini.GetValue(section, String("0")).c_str());
            const std::vector<std::string> p1 = SplitFields(ini.GetValue(section, String("1")).c_str());
            if (p0.size() != 4 || p1.size() != 4) continue;
            auto at = [](const std::vector<std::string>& f, int i) { return static_cast<float>(std::atof(f[i].c_str())); };
            const float radius = static_cast<float>(std::atof(ini.GetValue(section, String("r")).c_str()));
            mesh = m_pWorld->CreateCapsuleMeshFromExtent(at(p0, 0) * scale->x, at(p0, 1) * scale->y, at(p0, 2) * scale->z,
                                                         at(p1, 0) * scale->x, at(p1, 1) * scale->y, at(p1, 2) * scale->z,
                                                         radius * scale->x);
        }
        if (mesh) return StoreShape(out, mesh) != 0;
    }
    return false;
}

}  // namespace zeph
