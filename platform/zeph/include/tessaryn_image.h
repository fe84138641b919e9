#pragma once
// GUI images and imagesets. An imageset is a named group of images cut from one picture; this
// layer keeps each image's rectangle and one flat colour, which stands for its pixels when the
// overlay is rasterised (the picture file itself is recorded, not decoded).
//
// Imageset file (ImagesetManager::createImageset), an XML document:
//   <Imageset name="NewBlood" imagefile="NewBlood.png">
//     <Image name="BloodBlue" x="0" y="0" width="106" height="8" colour="0xff2060ff"/>
//   </Imageset>
// Numbers are decimal and width/height above 0; "colour" is 0xAARRGGBB (default opaque white).
// An image entry with a missing or malformed attribute is skipped with a log line.
// An imageset can also be made whole from one engine texture (createFromTexture), as the fog's
// minimap image is; such a set holds the texture and no images.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "zeph_texture.h"

namespace Tessaryn {

// What creating an imageset does when its name is taken.
enum XMLResourceExistsAction { XREA_RETURN = 0, XREA_REPLACE = 1, XREA_THROW = 2 };

struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
};

class Image {
public:
    Image(std::string imageset, std::string name, const Rect& area, uint32_t colour)
        : m_strImageset(std::move(imageset)), m_strName(std::move(name)), m_strFullName(m_strImageset + "/" + m_strName),
          m_Area(area), m_uColour(colour) {}
    const std::string& getName() const { return m_strName; }
    const std::string& getImagesetName() const { return m_strImageset; }
    // "imageset/image".
    const std::string& getFullName() const { return m_strFullName; }
    float getWidth() const { return m_Area.width(); }
    float getHeight() const { return m_Area.height(); }
    const Rect& getSourceArea() const { return m_Area; }
    // The flat colour that stands for the image's pixels (0xAARRGGBB).
    uint32_t getFlatColour() const { return m_uColour; }

private:
    std::string m_strImageset;
    std::string m_strName;
    std::string m_strFullName;
    Rect m_Area;
    uint32_t m_uColour;
};

class Imageset {
public:
    Imageset(std::string name, std::string imageFile) : m_strName(std::move(name)), m_strFile(std::move(imageFile)) {}
    const std::string& getName() const { return m_strName; }
    const std::string& getImageFile() const { return m_strFile; }
    // False (and a log line) for an empty or used name or an empty area.
    bool defineImage(const std::string& name, const Rect& area, uint32_t colour);
    bool isImageDefined(const std::string& name) const { return m_mapImages.count(name) != 0; }
    // Null when the imageset has no image of that name.
    const Image* getImage(const std::string& name) const;
    size_t getImageCount() const { return m_mapImages.size(); }
    // The engine texture the set was made from; null for a set read from a file.
    zeph::CTexture* getTexture() const { return m_pTexture.get(); }
    void setTexture(zeph::CTexture* texture) { m_pTexture = texture; }

private:
    std::string m_strName;
    std::string m_strFile;
    ref_ptr<zeph::CTexture> m_pTexture;
    std::map<std::string, Image> m_mapImages;
};

class ImagesetManager {
public:
    static ImagesetManager& getSingleton();

    // Reads an imageset file through the GUI's file source; null (and a log line) when the file
    // is missing or malformed or its name is in use.
    Imageset* createImageset(const std::string& file);
    // An empty imageset; null for an empty or used name.
    Imageset* createImagesetNamed(const std::string& name, const std::string& imageFile = "");
    bool isDefined(const std::string& name) const { return m_mapSets.count(name) != 0; }
    Imageset* getImageset(const std::string& name) const;
    // A set made whole from an engine texture. Refused (false) for an empty name or no texture,
    // and for a taken name unless the action is XREA_REPLACE.
    bool createFromTexture(const std::string& name, zeph::CTexture* texture, int action);
    // The texture of a set made from one; null when the name is not defined or has none.
    zeph::CTexture* getTexture(const std::string& name) const;
    void destroy(const std::string& name) { m_mapSets.erase(name); }
    // How many sets were made from textures (a test reads whether one was made again).
    int getCreateCount() const { return m_nCreated; }
    void destroyAllImagesets() { m_mapSets.clear(); }
    // Back to the start: no sets, no count.
    void reset()
    {
        m_mapSets.clear();
        m_nCreated = 0;
    }

private:
    std::map<std::string, std::unique_ptr<Imageset>> m_mapSets;
    int m_nCreated = 0;
};

}  // namespace Tessaryn
