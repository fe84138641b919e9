#pragma once
// The render system: whether a device exists to draw with, and the textures it always has.
#include "zeph_texture.h"

namespace zeph {

class CRenderSystem {
public:
    // Ready while the engine runs (between system_init and system_uninit).
    bool IsReady() const;
    // A 1 x 1 black texture, made on first use.
    CTexture* GetBlackTexture();

private:
    ref_ptr<CTexture> m_pBlack;
};

CRenderSystem* GetRenderSystem();

}  // namespace zeph
