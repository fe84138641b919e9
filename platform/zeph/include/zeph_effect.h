#pragma once
// Effects: scene nodes made from an effect file. One play lasts the file's life; the effect
// plays its loop count and then ends: it is hidden and leaves its parent. Effects age only
// while they are in the scene (CSystem::Process walks the scene).
#include "zeph_node.h"
#include "zeph_resource.h"

namespace zeph {

class CEffect : public CNode, public CResource {
public:
    explicit CEffect(const std::string& file) { m_strURL = file; }

    int GetClassType() const override { return NODE_CLASS_EFFECT; }

    // Plays to make: 0 keeps the file's own setting, above 0 that many, below 0 for ever.
    int m_nLoopAmount = 0;

    // Whether every effect uses the global level of detail instead of its own.
    static bool m_bUseGlobalEffectLOD;
    static int GLOBAL_EFFECT_LOD;

    const std::string& GetFile() const { return m_strURL; }
    unsigned GetLife() const { return m_nLifeMs; }  // ms of one play; 0 = no end
    int GetFileLoops() const { return m_nFileLoops; }  // 0 = for ever
    // The plays this effect makes now (0 = for ever), from m_nLoopAmount and the file.
    int GetPlays() const;
    unsigned GetAge() const { return m_nAgeMs; }  // ms in the scene since it began
    bool IsEnded() const { return m_bEnded; }
    void SetPerfLevel(int level) { m_nPerfLevel = level; }
    int GetPerfLevel() const { return m_nPerfLevel; }

    // Loads the effect file; false (failed state) when it is missing or malformed.
    bool load(IResCallback* callback);
    // Ages the effect and ends it when its plays are done.
    void Process(unsigned int elapsedMs) override;

private:
    unsigned m_nLifeMs = 0;
    int m_nFileLoops = 1;
    unsigned m_nAgeMs = 0;
    bool m_bEnded = false;
    int m_nPerfLevel = 0;
    LiveMark m_LiveMark{LIVE_EFFECT};
};

// Loads the effect file (see zeph_model_file.h) now. Null (the callback told of the failure)
// when the file is missing or malformed.
ref_ptr<CEffect> CreateEffect(const char* file, int priority, IResCallback* callback);
// Forgets the effect files read so far (the engine's shutdown and a change of packs call it).
void ClearEffectFileCache();

}  // namespace zeph
