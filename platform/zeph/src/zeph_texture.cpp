/*
 * Gives out textures, checks that file textures exist and saves pixel buffers as PNG files. A
 * texture asked for by name is looked up in a shared registry under its normalised name, and only
 * on a miss is it made, loaded and registered. A texture asked for by size gets its own pixel
 * buffer and stays out of the registry. Loading reads no pixels here; it only settles whether the
 * texture ends as loaded or failed.
 */
#include "zeph_texture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <map>

#include "zeph_log.h"
#include "zeph_path.h"
#include "zeph_system.h"

namespace zeph {
namespace {
// The map finds a texture by name and the vector keeps the order of creation. Both hold
// references, so they must be filled and cleared together.
struct TextureRegistry {
    std::map<std::string, ref_ptr<CTexture>> byName;
    std::vector<ref_ptr<CTexture>> ordered;
};
TextureRegistry& Textures()
{
    static TextureRegistry registry;
    return registry;
}

// Turns backslashes into slashes and folds runs of slashes, so that ui\\icon//a.png and
// ui/icon/a.png share one registry entry. Letter case is kept. The name must not be null.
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

// Ends in finish() on both paths.
void CTexture::load()
{
    if (m_nType != TEXTURE_FILE) {
        finish(RES_STATE_LOADED);  // made in memory
        return;
    }
    bool ok = false;
    std::string file;
    if (NameInsideWorkFolder(m_strURL, file)) {
        // With an error code passed in, a missing file gives false instead of an exception.
        std::error_code ec;
        ok = std::filesystem::is_regular_file(WorkPath(file), ec);
    } else if (!m_strURL.empty()) {
        EngineLog("texture refused: %s leaves the work folder", m_strURL.c_str());
    }
    if (!ok) EngineLog("texture not loaded: %s", m_strURL.c_str());
    finish(ok ? RES_STATE_LOADED : RES_STATE_FAILED);
}

// A known name returns the existing texture, whatever type is asked for. Failed textures are
// registered too, so the disk is not asked again until ClearTextures.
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

// Returns a copy, so a caller can walk it while textures are created or cleared.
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

namespace zeph {

ref_ptr<CTexture> CreateTexture(int type, unsigned width, unsigned height, unsigned /*depth*/, int /*mipmaps*/,
                                int format, int /*usage*/, unsigned char /*multisample*/, bool /*hardwareGamma*/)
{
    constexpr unsigned kMaxSize = 8192;
    // The sizes are unsigned, so a caller's -1 arrives as 4294967295 and is refused here.
    if (width == 0 || height == 0 || width > kMaxSize || height > kMaxSize) {
        EngineLog("texture of %u x %u refused", width, height);
        return nullptr;
    }
    static unsigned serial = 0;
    ref_ptr<CTexture> texture = new CTexture("memory:" + std::to_string(++serial), type);
    texture->setBuffer(new CHardwarePixelBuffer(width, height, format));
    texture->load();
    return texture;
}

namespace {

// libpng reports its errors by jumping back to the setjmp here; nothing of this frame changes
// after it.
bool WritePngRows(png_structp png, png_infop info, FILE* file, const CHardwarePixelBuffer* buffer)
{
    const size_t w = buffer->getWidth();
    const size_t h = buffer->getHeight();
    // Allocated before setjmp, so that a jump back skips no destructor and the row is freed on the
    // error return.
    std::vector<png_byte> row(w * 4);
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The texel 0x80FF4020 is written as FF 40 20 80 in this format; in the other four-byte
    // formats red is taken from the low byte, giving 20 40 FF 80.
    const bool argb = buffer->getFormat() == PF_A8R8G8B8;
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            const uint32_t t = buffer->texel(x, y);
            png_byte* out = &row[x * 4];
            out[0] = static_cast<png_byte>(argb ? t >> 16 : t);
            out[1] = static_cast<png_byte>(t >> 8);
            out[2] = static_cast<png_byte>(argb ? t : t >> 16);
            out[3] = static_cast<png_byte>(t >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool SaveTexturePng(const CTexture* texture, const std::string& path)
{
    const CHardwarePixelBuffer* buffer = texture ? texture->getBuffer() : nullptr;
    // Checked before fopen, whose "wb" mode would empty an existing file.
    if (!buffer || PixelUtil::getNumElemBytes(buffer->getFormat()) != 4) {
        EngineLog("texture has no pixels to save: %s", path.c_str());
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        EngineLog("cannot write %s", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && WritePngRows(png, info, file, buffer);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) EngineLog("PNG not written: %s", path.c_str());
    return ok;
}

}  // namespace zeph
