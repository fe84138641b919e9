/*
 * Builds a node from an engine file: the file must load and hold a [node] section, whose optional
 * box entry becomes the node's bounding box. A malformed box yields no node at all, rather than
 * one without a box.
 */
#include "zeph_node_file.h"

#include "zeph_log.h"
#include "zeph_model_file.h"

namespace zeph {

ref_ptr<CNode> CreateNode(const char* file)
{
    CModelFile model;
    if (!model.Load(file ? file : "")) return nullptr;
    const CModelFile::Section* head = model.FindSection("node");
    if (!head) {
        EngineLog("engine file refused: %s has no [node] section", model.GetFileName().c_str());
        return nullptr;
    }
    ref_ptr<CNode> node = CreateNode();
    if (const CModelFile::Entry* box = head->find("box")) {
        AxisAlignedBox b;
        if (!ParseModelBox(model, *box, b)) return nullptr;
        node->SetBoundingBox(b);
    }
    return node;
}

}  // namespace zeph
