#pragma once
// GUI imagesets: named images that GUI windows show, here each made whole from one engine texture.
#include <map>
#include <string>

#include "zeph_texture.h"

namespace Tessaryn {

// What creating an imageset does when its name is taken.
enum XMLResourceExistsAction { XREA_RETURN = 0, XREA_REPLACE = 1, XREA_THROW = 2 };

class ImagesetManager {
public:
    static ImagesetManager& getSingleton();

    // Refused (false) for an empty name or no texture, and for a taken name unless the action
    // is XREA_REPLACE.
    bool createFromTexture(const std::string& name, zeph::CTexture* texture, int action);
    bool isDefined(const std::string& name) const { return m_mapSets.count(name) != 0; }
    void destroy(const std::string& name) { m_mapSets.erase(name); }
    // Null when the name is not defined.
    zeph::CTexture* getTexture(const std::string& name) const;
    // How many imagesets were ever created (a test reads whether one was made again).
    int getCreateCount() const { return m_nCreated; }
    void reset();

private:
    std::map<std::string, ref_ptr<zeph::CTexture>> m_mapSets;
    int m_nCreated = 0;
};

}  // namespace Tessaryn
