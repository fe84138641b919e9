#pragma once
// A scene node whose resource is a scene-object XML file (map objects, water, map effects):
// when the engine has read the file, the node builds under itself the tree of nodes, models,
// effects and lights the file describes.
#include <rapidxml/rapidxml.hpp>

#include "types/EngineString.h"
#include "zeph_node.h"
#include "zeph_resource.h"

class CObjNodeRes : public zeph::CNode, public zeph::CResource {
public:
    CObjNodeRes() = default;

    // Sets ready once the resource is ready, then the node's own processing.
    void Process(unsigned int elapsedMs) override;
    bool IsResReady() const { return m_bReady != 0; }

protected:
    ~CObjNodeRes() override;
    // Parses the file's bytes and builds the tree with this node at the top, then lets the bytes
    // go. A file that is not well-formed, or nested too deeply, builds nothing.
    bool initRes() override;

private:
    unsigned char m_bReady = 0;
};

// The map load's node for one scene-object file (map objects, water or map effects): a new node
// whose load has started (priority 2) with the callback; null when the name is empty. The map
// creation (script global "CreateMap") calls it and adds the node to the scene root.
ref_ptr<CObjNodeRes> CreateSceneObjNode(const String& file, zeph::IResCallback* callback);

// Builds the element and its following siblings under parent; at the top the node is parent
// itself.
void BuildSceneObjects(rapidxml::xml_node<char>* element, zeph::CNode* parent, bool top);

// True when the text is not the empty String; the map load tests its optional file names so.
bool IsNonEmptyString(const String& text);
