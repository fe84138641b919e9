#pragma once
// The effect table: named combined effects from "ini/EngineData/EffectCombin.ini" (sub-effects
// with a common placement) and the resource index of "ini/EngineData/Effect.ini" (effect id to
// resource file). Every effect the module shows is created by name through it.
#include <cstdint>
#include <map>
#include <vector>

#include "core/StringMap.h"
#include "types/EngineString.h"
#include "types/MathTypes.h"
#include "types/Referenced.h"

namespace zeph {
class CEffect;
}

struct CombinedEffectItem {
    int64_t m_nEffectId = 0;
    int m_nDelay = 0;
    zeph::Vector3 m_vOffset;
    zeph::Vector3 m_vScale{1, 1, 1};
    zeph::Vector3 m_vRotate;
    int m_nLoopStartFrame = 0;
};

struct CombinedEffect {
    int m_nItemCount = 0;  // items kept, not the section's EffectAmount
    std::vector<CombinedEffectItem> m_vItems;
    int m_nLoopAmount = 0;
    int m_nFrameInterval = 0;
    int m_nLoopInterval = 0;
    zeph::Vector3 m_vOffset;
    zeph::Vector3 m_vScale{1, 1, 1};
    zeph::Vector3 m_vRotate;  // radians about x, y, z
};

class CEffectConfig {
public:
    CEffectConfig() = default;
    CEffectConfig(const CEffectConfig&) = delete;
    CEffectConfig& operator=(const CEffectConfig&) = delete;

    // The resource index; empties it first. False (and a log line) when the file is missing.
    bool LoadResourceIndex(const char* fileName);
    // The combined effects; empties them first. False (and a log line) when the file is missing.
    bool LoadCombinedEffects(const char* fileName);

    const CombinedEffect* FindCombinedEffect(const String& name) const;
    // Null when the id is not in the index.
    const String* GetEffectFileById(int64_t id) const;
    // A new effect node placed as the named entry says, or null.
    ref_ptr<zeph::CEffect> CreateEffectByName(const char* name) const;

    int GetCombinedEffectCount() const { return static_cast<int>(m_mapCombined.size()); }
    int GetResourceCount() const { return static_cast<int>(m_mapResource.size()); }

private:
    // Names compare byte by byte, so lookups are case-sensitive.
    StringMap<CombinedEffect> m_mapCombined;
    std::map<int64_t, String> m_mapResource;
};

// The shared table: created on first use, deleted at shutdown.
CEffectConfig* GetEffectConfig();
void DestroyEffectConfig();
// Loads the resource index, then the combined effects, into the shared table; true when both
// loaded.
bool LoadEffectConfig();
// Through the shared table; null without a table entry or resource.
ref_ptr<zeph::CEffect> CreateEffectByName(const char* name);
