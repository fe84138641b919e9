#include "units/EffectConfig.h"

#include <cctype>
#include <charconv>
#include <set>
#include <string>
#include <unordered_map>

#include "core/LoadIniFile.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/TextUtil.h"
#include "types/MathUtil.h"
#include "units/TextNumbers.h"
#include "zeph.h"

namespace {

CEffectConfig* g_pEffectConfig = nullptr;

constexpr int kLineBuffer = 1024;
// Sub-effects kept over the whole table: far more than any table holds. A damaged file cannot
// make the load keep more, however many sections it has.
constexpr int kMaxEffectItems = 65536;

// Three fields split at every single blank; an empty field between two blanks reads 0.
bool ReadVector(const String& value, zeph::Vector3& out)
{
    std::vector<std::string> fields;
    SplitString(value.c_str(), " ", fields);
    if (fields.size() < 3) return false;
    out = zeph::Vector3(ParseFloat(fields[0]), ParseFloat(fields[1]), ParseFloat(fields[2]));
    return true;
}

std::string LowerCase(const char* text)
{
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// One section's keys for lookups by name, matched as the ini reader matches them (letters
// without regard to case, the first item of a key wins), without a walk over the section per
// lookup.
class SectionKeys {
public:
    explicit SectionKeys(const IniField& section)
    {
        for (int i = 0; i < section.GetItemCount(); ++i)
            m_mapValues.emplace(LowerCase(section.GetItemKey(i).c_str()), section.GetItemValue(i));
    }

    // Empty when absent; the key in lower case.
    String Value(const std::string& key) const
    {
        auto it = m_mapValues.find(key);
        return it == m_mapValues.end() ? String() : it->second;
    }
    // The leading number of the value; a number too large for an int reads as the nearest limit.
    int Int(const std::string& key) const { return ParseInt(Value(key).c_str()); }
    String Item(const char* name, int index) const { return Value(name + std::to_string(index)); }

    // The item numbers below amount that have a placement key ("offset" + number, as "%d"
    // writes it), in ascending order: only these can give complete items, so an EffectAmount
    // far above the section's items costs nothing.
    std::set<int> ItemsWithOffset(int amount) const
    {
        static const std::string prefix = "offset";
        std::set<int> items;
        for (const auto& [key, value] : m_mapValues) {
            if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
            const char* first = key.data() + prefix.size();
            const char* last = key.data() + key.size();
            if (*first == '0' && last - first > 1) continue;  // "%d" writes no leading zeros
            int n = 0;
            const auto [end, error] = std::from_chars(first, last, n);
            if (error != std::errc() || end != last || n < 0 || n >= amount) continue;
            items.insert(n);
        }
        return items;
    }

private:
    std::unordered_map<std::string, String> m_mapValues;
};

}  // namespace

bool CEffectConfig::LoadResourceIndex(const char* fileName)
{
    m_mapResource.clear();
    if (!fileName || !*fileName) return false;
    ref_ptr<FileMemStream> file = LoadIniFile(fileName);
    if (!file) {
        LogPrintf(LOG_RES, LOG_ERR, "无法加载资源索引文件:%s", fileName);
        return false;
    }
    file->Rewind();
    char line[kLineBuffer];
    while (ReadStreamLine(kLineBuffer, line, *file)) {
        std::vector<std::string> fields;
        SplitString(line, "=", fields);
        if (fields.size() < 2) continue;
        m_mapResource[ParseInt64(fields[0].c_str())] = String(fields[1].c_str());
    }
    return true;
}

bool CEffectConfig::LoadCombinedEffects(const char* fileName)
{
    m_mapCombined.clear();
    ref_ptr<FileMemStream> file = fileName ? LoadIniFile(fileName) : nullptr;
    if (!file) {
        LogPrintf(LOG_RES, LOG_ERR, "LoadIniFile file not found %s", fileName ? fileName : "");
        return false;
    }
    file->Rewind();
    IniFile ini;
    ini.Parse(file.get());

    int itemsLeft = kMaxEffectItems;
    for (int s = 0; s < ini.GetSectionCount(); ++s) {
        const IniField* section = ini.GetSection(s);
        const SectionKeys keys(*section);
        CombinedEffect effect;
        for (int k : keys.ItemsWithOffset(keys.Int("effectamount"))) {
            CombinedEffectItem item;
            // An item needs all three of its placement vectors.
            if (!ReadVector(keys.Item("offset", k), item.m_vOffset)) continue;
            if (!ReadVector(keys.Item("scale", k), item.m_vScale)) continue;
            if (!ReadVector(keys.Item("rotate", k), item.m_vRotate)) continue;
            if (itemsLeft == 0) {
                LogPrintf(LOG_RES, LOG_ERR, "%s holds more than %d effect items; section %s and the rest keep no more",
                          fileName, kMaxEffectItems, section->GetName().c_str());
                itemsLeft = -1;
            }
            if (itemsLeft < 0) break;
            --itemsLeft;
            item.m_nEffectId = ParseInt(keys.Item("effect", k).c_str());
            item.m_nDelay = ParseInt(keys.Item("delay", k).c_str());
            item.m_nLoopStartFrame = ParseInt(keys.Item("loopstartframe", k).c_str());
            effect.m_vItems.push_back(item);
        }
        effect.m_nItemCount = static_cast<int>(effect.m_vItems.size());
        effect.m_nLoopAmount = keys.Int("loopamount");
        effect.m_nFrameInterval = keys.Int("frameinterval");
        effect.m_nLoopInterval = keys.Int("loopinterval");
        zeph::Vector3 value;
        if (ReadVector(keys.Value("offset"), value)) effect.m_vOffset = value;
        if (ReadVector(keys.Value("scale"), value)) effect.m_vScale = value;
        if (ReadVector(keys.Value("rotate"), value)) effect.m_vRotate = value;
        // The first section of a name wins.
        m_mapCombined.emplace(section->GetName(), std::move(effect));
    }
    return true;
}

const CombinedEffect* CEffectConfig::FindCombinedEffect(const String& name) const
{
    auto it = m_mapCombined.find(name);
    return it == m_mapCombined.end() ? nullptr : &it->second;
}

const String* CEffectConfig::GetEffectFileById(int64_t id) const
{
    auto it = m_mapResource.find(id);
    return it == m_mapResource.end() ? nullptr : &it->second;
}

ref_ptr<zeph::CEffect> CEffectConfig::CreateEffectByName(const char* name) const
{
    if (!name) return nullptr;
    const CombinedEffect* effect = FindCombinedEffect(String(name));
    if (!effect || effect->m_vItems.empty()) return nullptr;
    const String* file = GetEffectFileById(effect->m_vItems.front().m_nEffectId);
    if (!file) return nullptr;
    ref_ptr<zeph::CEffect> node = zeph::CreateEffect(file->c_str(), 2, nullptr);
    if (!node) return nullptr;
    node->SetUserDataStr("effectName", name);
    node->SetPos(effect->m_vOffset);
    node->SetScale(effect->m_vScale);
    node->SetRotate(effect->m_vRotate.x, effect->m_vRotate.y, effect->m_vRotate.z);
    node->m_nLoopAmount = effect->m_nLoopAmount;
    return node;
}

CEffectConfig* GetEffectConfig()
{
    if (!g_pEffectConfig) g_pEffectConfig = new CEffectConfig();
    return g_pEffectConfig;
}

void DestroyEffectConfig()
{
    delete g_pEffectConfig;
    g_pEffectConfig = nullptr;
}

bool LoadEffectConfig()
{
    CEffectConfig* config = GetEffectConfig();
    const bool index = config->LoadResourceIndex("ini/EngineData/Effect.ini");
    const bool combined = config->LoadCombinedEffects("ini/EngineData/EffectCombin.ini");
    return index && combined;
}

ref_ptr<zeph::CEffect> CreateEffectByName(const char* name) { return GetEffectConfig()->CreateEffectByName(name); }
