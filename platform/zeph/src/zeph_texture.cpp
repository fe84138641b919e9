#include "zeph_texture.h"

#include <filesystem>
#include <map>

#include "zeph_log.h"
#include "zeph_system.h"

namespace zeph {
namespace {
struct TextureRegistry {
    std::map<std::string, ref_ptr<CTexture>> byName;
    std::vector<ref_ptr<CTexture>> ordered;
};
TextureRegistry& Textures()
{
    static TextureRegistry registry;
    return registry;
}

std::string TextureFileName(const char* name)
{
    std::string n;
    for (const char* p = name; *p; ++p) {
        char c = *p == '\\' ? '/' : *p;
        if (c == '/' && !n.empty() && n.back() == '/') continue;
        n += c;
    }
    return n;
}
}  // namespace

bool CTexture::setAttribute(int attribute, int value)
{
    if (attribute < 0 || attribute >= TEXTURE_ATTR_COUNT) {
        EngineLog("texture attribute %d refused on %s", attribute, m_strURL.c_str());
        return false;
    }
    m_nAttributes[attribute] = value;
    return true;
}

int CTexture::getAttribute(int attribute) const
{
    return attribute >= 0 && attribute < TEXTURE_ATTR_COUNT ? m_nAttributes[attribute] : 0;
}

void CTexture::load()
{
    if (m_nType != TEXTURE_FILE) {
        finish(RES_STATE_LOADED);  // made in memory
        return;
    }
    bool ok = false;
    if (!m_strURL.empty() && m_strURL[0] != '/' && m_strURL.find("..") == std::string::npos) {
        std::error_code ec;
        ok = std::filesystem::is_regular_file(WorkPath(m_strURL), ec);
    }
    if (!ok) EngineLog("texture not loaded: %s", m_strURL.c_str());
    finish(ok ? RES_STATE_LOADED : RES_STATE_FAILED);
}

ref_ptr<CTexture> CreateTexture(const char* name, int type, bool)
{
    const std::string file = TextureFileName(name ? name : "");
    TextureRegistry& reg = Textures();
    auto it = reg.byName.find(file);
    if (it != reg.byName.end()) return it->second;
    ref_ptr<CTexture> texture(new CTexture(file, type));
    texture->load();
    reg.byName[file] = texture;
    reg.ordered.push_back(texture);
    return texture;
}

std::vector<ref_ptr<CTexture>> GetTextures() { return Textures().ordered; }

void ClearTextures()
{
    Textures().byName.clear();
    Textures().ordered.clear();
}

void CRenderable::setMaterialParam(const char* name, const Any& value)
{
    if (!name || !*name) {
        EngineLog("material parameter refused: empty name on %s", m_strName.c_str());
        return;
    }
    m_mapParams[name] = value;
}

Any CRenderable::getMaterialParam(const char* name) const
{
    if (!name) return Any();
    auto it = m_mapParams.find(name);
    return it == m_mapParams.end() ? Any() : it->second;
}

}  // namespace zeph
