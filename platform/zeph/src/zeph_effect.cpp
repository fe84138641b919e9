/*
 * Plays a timed effect: load takes its life, loop count and box from a file or the cache, and
 * Process adds up elapsed time until life times plays has passed. The effect then hides itself and
 * leaves its parent. Every CEffect with the same URL shares one cache entry but copies the values
 * into its own fields.
 */
#include "zeph_effect.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "zeph_log.h"
#include "zeph_model_file.h"

namespace zeph {

bool CEffect::m_bUseGlobalEffectLOD = false;
int CEffect::GLOBAL_EFFECT_LOD = 0;

namespace {
// A day is 86,400,000 ms, which fits the unsigned lifeMs that the parsed value is cast to.
constexpr long long kMaxLifeMs = 24LL * 3600 * 1000;

// What an effect takes from its file. Trails and hit effects make the same few effects many
// times a frame, so a file that loaded is read once per engine session; a file that failed is
// read (and its failure logged) again each time.
struct EffectFileData {
    unsigned lifeMs = 0;
    int loops = 1;
    bool hasBox = false;
    AxisAlignedBox box;
};
std::unordered_map<std::string, EffectFileData>& EffectFileCache()
{
    static std::unordered_map<std::string, EffectFileData> cache;
    return cache;
}

// Only life is required; loops stays 1 and hasBox false when absent. On failure out may be half
// filled, so the caller must discard it.
bool ReadEffectFile(const std::string& url, EffectFileData& out)
{
    CModelFile file;
    if (!file.Load(url)) return false;
    const CModelFile::Section* head = file.FindSection("effect");
    const CModelFile::Entry* life = head ? head->find("life") : nullptr;
    if (!life) {
        EngineLog("engine file refused: %s has no [effect] life", url.c_str());
        return false;
    }
    long long v = 0;
    if (!ParseModelInt(file, *life, 0, kMaxLifeMs, v)) return false;
    out.lifeMs = static_cast<unsigned>(v);
    if (const CModelFile::Entry* loops = head->find("loops")) {
        if (!ParseModelInt(file, *loops, 0, 1000000, v)) return false;
        out.loops = static_cast<int>(v);
    }
    if (const CModelFile::Entry* box = head->find("box")) {
        if (!ParseModelBox(file, *box, out.box)) return false;
        out.hasBox = true;
    }
    return true;
}
}  // namespace

// Effects already loaded keep their copied values; only later loads read the files again.
void ClearEffectFileCache() { EffectFileCache().clear(); }

// A positive m_nLoopAmount overrides the file, a negative one means endless, and 0 defers to the
// file. Endless is returned as 0, so a file with loops 0 is endless too.
int CEffect::GetPlays() const
{
    if (m_nLoopAmount > 0) return m_nLoopAmount;
    if (m_nLoopAmount < 0) return 0;
    return m_nFileLoops;
}

bool CEffect::load(IResCallback* callback)
{
    setCallBack(callback);
    std::unordered_map<std::string, EffectFileData>& cache = EffectFileCache();
    auto it = cache.find(m_strURL);
    if (it == cache.end()) {
        EffectFileData data;
        if (ReadEffectFile(m_strURL, data)) it = cache.emplace(m_strURL, data).first;
    }
    if (it != cache.end()) {
        m_nLifeMs = it->second.lifeMs;
        m_nFileLoops = it->second.loops;
        if (it->second.hasBox) SetBoundingBox(it->second.box);
    }
    // Comes after the fields are filled, so that a loaded state never goes with missing values.
    finish(it != cache.end() ? RES_STATE_LOADED : RES_STATE_FAILED);
    return it != cache.end();
}

void CEffect::Process(unsigned int elapsedMs)
{
    // Taken only when someone already counts references: on an uncounted object, dropping this
    // temporary hold would delete it.
    const ref_ptr<CNode> self(refCount() > 0 ? this : nullptr);  // leaving the parent may drop the last hold
    CNode::Process(elapsedMs);
    if (m_bEnded) return;
    // The sum is made in 64 bits and capped, since a wrapped age would start again near zero.
    m_nAgeMs = static_cast<unsigned>(std::min<unsigned long long>(0xFFFFFFFFull, 0ull + m_nAgeMs + elapsedMs));
    const int plays = GetPlays();
    if (m_nLifeMs == 0 || plays == 0) return;
    // A life of 500 ms with 3 plays ends at 1500 ms. The product is 64-bit because a day times
    // 1,000,000 loops far exceeds 32 bits.
    if (static_cast<unsigned long long>(m_nAgeMs) < static_cast<unsigned long long>(m_nLifeMs) * plays) return;
    m_bEnded = true;
    SetVisible(false, false);
    if (CNode* parent = GetParent()) parent->RemoveChild(this);
}

ref_ptr<CEffect> CreateEffect(const char* file, int, IResCallback* callback)
{
    ref_ptr<CEffect> effect(new CEffect(file ? file : ""));
    // On failure the local handle drops the effect, and the caller gets null.
    if (!effect->load(callback)) return nullptr;
    return effect;
}

}  // namespace zeph
