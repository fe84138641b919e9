/*
 * Holds the render settings and a shared black texture for one process-wide render system, which
 * counts as ready while a system object exists.
 */
#include "zeph_render.h"

#include "zeph_switch_record.h"
#include "zeph_system.h"

namespace zeph {

bool CRenderSystem::IsReady() const { return GetSystem() != nullptr; }

void CRenderSystem::SetTextureFilter(bool trilinear, int level)
{
    RecordSwitchCall("SetTextureFilter", {trilinear ? 1.0 : 0.0, static_cast<double>(level)});
    m_bTrilinear = trilinear;
    m_nFilterLevel = level;
}

CTexture* CRenderSystem::GetBlackTexture()
{
    // Made on first use and kept; if creation fails the pointer stays null and the next call tries
    // again.
    if (!m_pBlack) {
        m_pBlack = CreateTexture(2, 1, 1, 0, 0, PF_A8R8G8B8, TU_DYNAMIC_WRITE_ONLY_DISCARDABLE, 0, false);
        if (m_pBlack) {
            PixelBox box = m_pBlack->getBuffer()->LockAll(HBL_DISCARD);
            // One texel is the whole 1 by 1 image: alpha 0xff and zero colour, so opaque black.
            if (box.data) *static_cast<uint32_t*>(box.data) = 0xff000000u;
            m_pBlack->getBuffer()->unlock();
        }
    }
    return m_pBlack.get();
}

CRenderSystem* GetRenderSystem()
{
    static CRenderSystem system;
    return &system;
}

}  // namespace zeph
