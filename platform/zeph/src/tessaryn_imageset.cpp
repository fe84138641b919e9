/*
 * Maps names to textures. createFromTexture registers one and replaces an existing entry only on
 * XREA_REPLACE; getTexture looks it up, and reset empties the map and its counter.
 */
#include "tessaryn_imageset.h"

#include "zeph_log.h"

namespace Tessaryn {

ImagesetManager& ImagesetManager::getSingleton()
{
    static ImagesetManager manager;
    return manager;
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
    m_mapSets[name] = texture;
    // Counts successful calls, replacements included, so it is not the size of the map.
    ++m_nCreated;
    return true;
}

zeph::CTexture* ImagesetManager::getTexture(const std::string& name) const
{
    const auto it = m_mapSets.find(name);
    // An unknown name gives null without adding an entry, as operator[] would.
    return it == m_mapSets.end() ? nullptr : it->second.get();
}

void ImagesetManager::reset()
{
    m_mapSets.clear();
    m_nCreated = 0;
}

}  // namespace Tessaryn
