#pragma once
// Textures and renderables. A file texture is ready when its file exists under the work folder;
// textures are kept by name until system_uninit, so a texture pointer held in a material
// parameter stays valid while the system runs.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "types/Referenced.h"
#include "zeph_any.h"
#include "zeph_live.h"
#include "zeph_pixel.h"
#include "zeph_resource.h"

namespace zeph {

enum TextureType { TEXTURE_FILE = 1, TEXTURE_RENDER_TARGET = 2 };
// Engine attributes a caller may set on a texture (0 until set).
enum TextureAttribute { TEXTURE_ATTR_ADDRESS = 0, TEXTURE_ATTR_FILTER = 1, TEXTURE_ATTR_COUNT = 2 };

class CCamera;
class CTexture;

// What a render-target texture draws: viewports, each a camera over a part of the target
// (fractions of its size). The camera must outlive its viewport.
class CRenderTarget {
public:
    explicit CRenderTarget(CTexture* texture) : m_pTexture(texture) {}
    // A size outside (0, 1] or a null camera is refused.
    bool addViewport(CCamera* camera, float left, float top, float width, float height);
    void removeAllViewports() { m_vViewports.clear(); }
    int getViewportCount() const { return static_cast<int>(m_vViewports.size()); }
    // Draws one frame into the texture's pixels. Each viewport's texels show what its camera
    // sees of the terrains in its scene, looking along each texel's ray: the ground shaded by
    // its height (water blue, blocked cells darker), the footprints of the scene's other visible
    // boxed nodes darker still, and black where no terrain lies. False without pixel memory.
    bool update();

private:
    struct Viewport {
        CCamera* camera;
        float left, top, width, height;
    };
    CTexture* m_pTexture;
    std::vector<Viewport> m_vViewports;
};

class CTexture : public CReferenced, public CResource {
public:
    CTexture(const std::string& name, int type) : m_nType(type) { m_strURL = name; }

    int getType() const { return m_nType; }
    const std::string& getName() const { return m_strURL; }
    // Attributes outside 0 .. TEXTURE_ATTR_COUNT - 1 are refused.
    bool setAttribute(int attribute, int value);
    int getAttribute(int attribute) const;

    void load();

    // Textures made in memory with a size have pixel memory; file textures have none.
    CHardwarePixelBuffer* getBuffer() const { return m_pBuffer.get(); }
    int getFormat() const { return m_pBuffer ? m_pBuffer->getFormat() : PF_UNKNOWN; }
    void setBuffer(CHardwarePixelBuffer* buffer) { m_pBuffer = buffer; }
    // The render target of a render-target texture with pixel memory, else null.
    CRenderTarget* getRenderTarget();

private:
    int m_nType;
    ref_ptr<CHardwarePixelBuffer> m_pBuffer;
    int m_nAttributes[TEXTURE_ATTR_COUNT] = {0, 0};
    std::unique_ptr<CRenderTarget> m_pRenderTarget;
    LiveMark m_LiveMark{LIVE_TEXTURE};
};

// A file texture: the file under the work folder ("\" and repeated "/" count as one "/").
// The same name gives the same texture. Never null; check isReady().
ref_ptr<CTexture> CreateTexture(const char* name, int type, bool async);
// A texture made in memory with width x height texels of the pixel format; each call makes a
// new one. Sizes of 0 or above 8192 make none (null).
ref_ptr<CTexture> CreateTexture(int type, unsigned width, unsigned height, unsigned depth, int mipmaps, int format,
                                int usage, unsigned char multisample, bool hardwareGamma);
// Writes the texture's pixels as an RGBA PNG file (A8R8G8B8 and A8B8G8R8 texels); false, with a
// log line, without pixel memory or when the file cannot be written.
bool SaveTexturePng(const CTexture* texture, const std::string& path);
// Every texture made so far, in creation order (cleared by system_uninit).
std::vector<ref_ptr<CTexture>> GetTextures();
void ClearTextures();

// One drawable part of a model with its material parameters (texture parameters hold the
// CTexture pointer as an Any pointer).
class CRenderable : public CReferenced {
public:
    explicit CRenderable(const std::string& name) : m_strName(name) {}
    const std::string& getName() const { return m_strName; }

    // An empty or null name is refused.
    void setMaterialParam(const char* name, const Any& value);
    void setMaterialParam(const char* name, CTexture* texture) { setMaterialParam(name, Any(static_cast<void*>(texture))); }
    // The empty Any when not set.
    Any getMaterialParam(const char* name) const;
    const std::map<std::string, Any>& getMaterialParams() const { return m_mapParams; }

private:
    std::string m_strName;
    std::map<std::string, Any> m_mapParams;
};

}  // namespace zeph
