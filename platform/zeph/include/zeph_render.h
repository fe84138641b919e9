#pragma once
// The render system: whether a device exists to draw with, and the textures it always has.
#include "zeph_texture.h"

namespace zeph {

class CRenderSystem {
public:
    virtual ~CRenderSystem() = default;

    // Trilinear filtering on or off, with the anisotropy level used beside it (recorded).
    virtual void SetTextureFilter(bool trilinear, int level);
    bool GetTrilinearFilter() const { return m_bTrilinear; }
    int GetFilterLevel() const { return m_nFilterLevel; }

    // Ready while the engine runs (between system_init and system_uninit).
    bool IsReady() const;
    // A 1 x 1 black texture, made on first use.
    CTexture* GetBlackTexture();

private:
    ref_ptr<CTexture> m_pBlack;
    bool m_bTrilinear = false;
    int m_nFilterLevel = 0;
};

CRenderSystem* GetRenderSystem();

}  // namespace zeph
