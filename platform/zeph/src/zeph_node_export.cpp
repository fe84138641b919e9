// The scene's XML export: a readable dump of the node tree for the editor and for debugging.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "zeph_log.h"
#include "zeph_node.h"

namespace zeph {
namespace {

std::string NodeOpenTag(const CNode& node, size_t depth)
{
    const Vector3& p = node.GetPos();
    const Quaternion& q = node.GetRotate();
    const Vector3& s = node.GetScale();
    char text[400];
    std::snprintf(text, sizeof text,
                  "%*s<Node class=\"%d\" visible=\"%d\" pos=\"%g %g %g\" rotate=\"%g %g %g %g\" scale=\"%g %g %g\"",
                  static_cast<int>(depth * 2), "", node.GetClassType(), node.IsVisible() ? 1 : 0, p.x, p.y, p.z,
                  q.w, q.x, q.y, q.z, s.x, s.y, s.z);
    return text;
}

}  // namespace

bool CNode::Export(const char* path, bool binary) const
{
    if (!path || !*path || binary) {
        EngineLog("node export refused: %s", binary ? "binary form" : "no file name");
        return false;
    }
    std::string xml = "<?xml version=\"1.0\"?>\n";
    // An explicit stack: a deep tree must not exhaust the call stack. Each entry is a node and
    // the index of its next child to write.
    std::vector<std::pair<const CNode*, int>> stack{{this, -1}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const size_t depth = stack.size() - 1;
        if (next < 0) {
            xml += NodeOpenTag(*node, depth);
            xml += node->GetChildCount() == 0 ? "/>\n" : ">\n";
            next = 0;
        }
        if (next < node->GetChildCount()) {
            const CNode* child = node->GetChild(next++);
            stack.emplace_back(child, -1);
            continue;
        }
        if (node->GetChildCount() > 0) xml += std::string(depth * 2, ' ') + "</Node>\n";
        stack.pop_back();
    }
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        EngineLog("node export: cannot write %s", path);
        return false;
    }
    const bool written = std::fwrite(xml.data(), 1, xml.size(), file) == xml.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) EngineLog("node export: writing %s failed", path);
    return written && closed;
}

}  // namespace zeph
