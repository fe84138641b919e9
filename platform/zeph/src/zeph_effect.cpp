#include "zeph_effect.h"

#include <algorithm>

#include "zeph_log.h"
#include "zeph_model_file.h"

namespace zeph {

bool CEffect::m_bUseGlobalEffectLOD = false;
int CEffect::GLOBAL_EFFECT_LOD = 0;

namespace {
constexpr long long kMaxLifeMs = 24LL * 3600 * 1000;
}

int CEffect::GetPlays() const
{
    if (m_nLoopAmount > 0) return m_nLoopAmount;
    if (m_nLoopAmount < 0) return 0;
    return m_nFileLoops;
}

bool CEffect::load(IResCallback* callback)
{
    setCallBack(callback);
    CModelFile file;
    bool ok = file.Load(m_strURL);
    const CModelFile::Section* head = ok ? file.FindSection("effect") : nullptr;
    const CModelFile::Entry* life = head ? head->find("life") : nullptr;
    if (ok && !life) {
        EngineLog("engine file refused: %s has no [effect] life", m_strURL.c_str());
        ok = false;
    }
    long long v = 0;
    if (ok) {
        ok = ParseModelInt(file, *life, 0, kMaxLifeMs, v);
        m_nLifeMs = static_cast<unsigned>(v);
    }
    if (ok) {
        if (const CModelFile::Entry* loops = head->find("loops")) {
            ok = ParseModelInt(file, *loops, 0, 1000000, v);
            m_nFileLoops = static_cast<int>(v);
        }
    }
    if (ok) {
        if (const CModelFile::Entry* box = head->find("box")) {
            AxisAlignedBox b;
            ok = ParseModelBox(file, *box, b);
            if (ok) SetBoundingBox(b);
        }
    }
    finish(ok ? RES_STATE_LOADED : RES_STATE_FAILED);
    return ok;
}

void CEffect::Process(unsigned int elapsedMs)
{
    const ref_ptr<CNode> self(refCount() > 0 ? this : nullptr);  // leaving the parent may drop the last hold
    CNode::Process(elapsedMs);
    if (m_bEnded) return;
    m_nAgeMs = static_cast<unsigned>(std::min<unsigned long long>(0xFFFFFFFFull, 0ull + m_nAgeMs + elapsedMs));
    const int plays = GetPlays();
    if (m_nLifeMs == 0 || plays == 0) return;
    if (static_cast<unsigned long long>(m_nAgeMs) < static_cast<unsigned long long>(m_nLifeMs) * plays) return;
    m_bEnded = true;
    SetVisible(false, false);
    if (CNode* parent = GetParent()) parent->RemoveChild(this);
}

ref_ptr<CEffect> CreateEffect(const char* file, int, IResCallback* callback)
{
    ref_ptr<CEffect> effect(new CEffect(file ? file : ""));
    if (!effect->load(callback)) return nullptr;
    return effect;
}

}  // namespace zeph
