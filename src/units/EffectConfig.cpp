#include "units/EffectConfig.h"

#include <cstring>
#include <string>

#include "Ludrack/LoadIniFile.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/TextUtil.h"
#include "core/types/MathUtil.h"
#include "units/TextNumbers.h"
#include "zeph.h"

namespace {

CEffectConfig* g_pEffectConfig = nullptr;

constexpr int kLineBuffer = 1024;
// More sub-effects than any effect has; a larger EffectAmount is a damaged file, and walking
// billions of absent keys would stall the start-up.
constexpr int kMaxEffectItems = 4096;

// Three fields split at every single blank; an empty field between two blanks reads 0.
bool ReadVector(const String& value, zeph::Vector3& out)
{
    std::vector<std::string> fields;
    SplitString(value.c_str(), " ", fields);
    if (fields.size() < 3) return false;
    out = zeph::Vector3(ParseFloat(fields[0]), ParseFloat(fields[1]), ParseFloat(fields[2]));
    return true;
}

String KeyOf(const char* format, int index) { return String::Format(format, index); }

// The leading number of the value; a number too large for an int reads as the nearest limit.
int IntOf(const IniField& section, const String& key) { return ParseInt(section.GetValue(key).c_str()); }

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

    for (int s = 0; s < ini.GetSectionCount(); ++s) {
        const IniField* section = ini.GetSection(s);
        CombinedEffect effect;
        int amount = IntOf(*section, "EffectAmount");
        if (amount > kMaxEffectItems) {
            LogPrintf(LOG_RES, LOG_ERR, "EffectAmount %d of %s is above %d; only the first %d are read", amount,
                      section->GetName().c_str(), kMaxEffectItems, kMaxEffectItems);
            amount = kMaxEffectItems;
        }
        for (int k = 0; k < amount; ++k) {
            CombinedEffectItem item;
            item.m_nEffectId = IntOf(*section, KeyOf("Effect%d", k));
            item.m_nDelay = IntOf(*section, KeyOf("Delay%d", k));
            item.m_nLoopStartFrame = IntOf(*section, KeyOf("LoopStartFrame%d", k));
            // An item needs all three of its placement vectors.
            if (!ReadVector(section->GetValue(KeyOf("Offset%d", k)), item.m_vOffset)) continue;
            if (!ReadVector(section->GetValue(KeyOf("Scale%d", k)), item.m_vScale)) continue;
            if (!ReadVector(section->GetValue(KeyOf("Rotate%d", k)), item.m_vRotate)) continue;
            effect.m_vItems.push_back(item);
        }
        effect.m_nItemCount = static_cast<int>(effect.m_vItems.size());
        effect.m_nLoopAmount = IntOf(*section, "LoopAmount");
        effect.m_nFrameInterval = IntOf(*section, "FrameInterval");
        effect.m_nLoopInterval = IntOf(*section, "LoopInterval");
        zeph::Vector3 value;
        if (ReadVector(section->GetValue("Offset"), value)) effect.m_vOffset = value;
        if (ReadVector(section->GetValue("Scale"), value)) effect.m_vScale = value;
        if (ReadVector(section->GetValue("Rotate"), value)) effect.m_vRotate = value;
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
