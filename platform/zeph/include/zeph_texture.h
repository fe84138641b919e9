#pragma once
// Textures and renderables. A file texture is ready when its file exists under the work folder;
// textures are kept by name until system_uninit, so a texture pointer held in a material
// parameter stays valid while the system runs.
#include <map>
#include <string>
#include <vector>

#include "core/types/Referenced.h"
#include "zeph_any.h"
#include "zeph_resource.h"

namespace zeph {

enum TextureType { TEXTURE_FILE = 1, TEXTURE_RENDER_TARGET = 2 };
// Engine attributes a caller may set on a texture (0 until set).
enum TextureAttribute { TEXTURE_ATTR_ADDRESS = 0, TEXTURE_ATTR_FILTER = 1, TEXTURE_ATTR_COUNT = 2 };

class CTexture : public CReferenced, public CResource {
public:
    CTexture(const std::string& name, int type) : m_nType(type) { m_strURL = name; }

    int getType() const { return m_nType; }
    const std::string& getName() const { return m_strURL; }
    // Attributes outside 0 .. TEXTURE_ATTR_COUNT - 1 are refused.
    bool setAttribute(int attribute, int value);
    int getAttribute(int attribute) const;

    void load();

private:
    int m_nType;
    int m_nAttributes[TEXTURE_ATTR_COUNT] = {0, 0};
};

// A file texture: the file under the work folder ("\" and repeated "/" count as one "/").
// The same name gives the same texture. Never null; check isReady().
ref_ptr<CTexture> CreateTexture(const char* name, int type, bool async);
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
