/*
 * Keeps imagesets by unique name, each with named image areas or a texture. createImageset reads a
 * set and its areas from XML, while createFromTexture wraps a ready texture in a set without
 * images. The managers own the sets, and the sets own their images, so pointers handed out end
 * when a set is replaced or destroyed.
 */
#include "tessaryn_image.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tessaryn_xml_file.h"
#include "zeph_log.h"
#include "zeph_number.h"

namespace Tessaryn {
namespace {

bool ReadDimension(rapidxml::xml_node<>* node, const char* key, float& out)
{
    const char* text = XmlAttr(node, key);
    return text && zeph::ParseFiniteFloat(text, out);
}

bool ReadColour(const char* text, uint32_t& out)
{
    // A missing colour is valid and leaves the caller's value; only malformed text fails.
    if (!text) return true;  // the default stays
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    // The text must be hexadecimal to its last character, so FF8000 passes and FF80zz does not.
    // The upper limit matters where unsigned long has 64 bits.
    if (errno != 0 || end == text || *end != '\0' || value > 0xFFFFFFFFul) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

bool Imageset::defineImage(const std::string& name, const Rect& area, uint32_t colour)
{
    // The comparisons are negated so that an area with NaN edges is refused along with empty and
    // inverted ones.
    if (name.empty() || isImageDefined(name) || !(area.width() > 0) || !(area.height() > 0)) {
        zeph::EngineLog("GUI image refused: '%s' in imageset '%s'", name.c_str(), m_strName.c_str());
        return false;
    }
    m_mapImages.emplace(name, Image(m_strName, name, area, colour));
    return true;
}

const Image* Imageset::getImage(const std::string& name) const
{
    const auto it = m_mapImages.find(name);
    return it != m_mapImages.end() ? &it->second : nullptr;
}

ImagesetManager& ImagesetManager::getSingleton()
{
    static ImagesetManager manager;
    return manager;
}

// A name in use is refused here; createFromTexture is the way to replace a set.
Imageset* ImagesetManager::createImagesetNamed(const std::string& name, const std::string& imageFile)
{
    if (name.empty() || isDefined(name)) {
        zeph::EngineLog("GUI imageset refused: '%s'", name.c_str());
        return nullptr;
    }
    auto set = std::make_unique<Imageset>(name, imageFile);
    Imageset* made = set.get();
    m_mapSets.emplace(name, std::move(set));
    return made;
}

Imageset* ImagesetManager::createImageset(const std::string& file)
{
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    rapidxml::xml_node<>* root = ReadGuiXml(file, "Imageset", "GUI imageset", buffer, doc);
    if (!root) return nullptr;
    const char* name = XmlAttr(root, "name");
    const char* picture = XmlAttr(root, "imagefile");
    // A missing name becomes an empty string, which createImagesetNamed refuses, whereas a missing
    // imagefile is accepted.
    Imageset* set = createImagesetNamed(name ? name : "", picture ? picture : "");
    if (!set) return nullptr;
    for (rapidxml::xml_node<>* n = root->first_node("Image"); n; n = n->next_sibling("Image")) {
        const char* imageName = XmlAttr(n, "name");
        float x = 0, y = 0, w = 0, h = 0;
        // Set anew for each entry, so a colour does not carry over to the next image.
        uint32_t colour = 0xFFFFFFFFu;
        if (!imageName || !ReadDimension(n, "x", x) || !ReadDimension(n, "y", y) || !ReadDimension(n, "width", w) ||
            !ReadDimension(n, "height", h) || !ReadColour(XmlAttr(n, "colour"), colour)) {
            zeph::EngineLog("GUI imageset %s: image entry '%s' with a missing or malformed attribute skipped",
                            file.c_str(), imageName ? imageName : "");
            // A bad image is skipped and the set, already registered, is kept with the others.
            continue;
        }
        // The file gives a corner and a size, the area stores edges: x 10 with width 32 ends at
        // 42.
        set->defineImage(imageName, {x, y, x + w, y + h}, colour);
    }
    return set;
}

bool ImagesetManager::createFromTexture(const std::string& name, zeph::CTexture* texture, int action)
{
    if (name.empty() || !texture) {
        zeph::EngineLog("imageset \"%s\" refused", name.c_str());
        return false;
    }
    if (isDefined(name) && action != XREA_REPLACE) {
        zeph::EngineLog("imageset \"%s\" already exists", name.c_str());
        return false;
    }
    auto set = std::make_unique<Imageset>(name, "");
    set->setTexture(texture);
    // Replacing destroys the old set, so its Imageset and Image pointers become invalid.
    m_mapSets[name] = std::move(set);
    // Replacements count too, so this can exceed the number of sets held.
    ++m_nCreated;
    return true;
}

zeph::CTexture* ImagesetManager::getTexture(const std::string& name) const
{
    const Imageset* set = getImageset(name);
    return set ? set->getTexture() : nullptr;
}

Imageset* ImagesetManager::getImageset(const std::string& name) const
{
    const auto it = m_mapSets.find(name);
    return it != m_mapSets.end() ? it->second.get() : nullptr;
}

}  // namespace Tessaryn
