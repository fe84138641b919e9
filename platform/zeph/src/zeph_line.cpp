/*
 * Holds line geometry as copies of the caller's vertex and index buffers. Vertices must be set
 * first, because SetIndex checks each index against them.
 */
#include "zeph_line.h"

#include "zeph_log.h"

namespace zeph {

bool CLine::SetVertex(const VERTEX* vertices, int count, int /*usage*/)
{
    if (count < 0 || (count > 0 && !vertices)) {
        EngineLog("CLine::SetVertex refused: bad buffer");
        return false;
    }
    // A count of 0 empties the list, and the pointer may then be null.
    m_vVertices.assign(vertices, vertices + count);
    return true;
}

bool CLine::SetIndex(const void* indices, int count, int /*usage*/, int indexType)
{
    if (count < 0 || (count > 0 && !indices) || (indexType != kIndex16 && indexType != kIndex32)) {
        EngineLog("CLine::SetIndex refused: bad buffer or index type");
        return false;
    }
    // Filled aside and moved in at the end, so a refused call keeps the previous indices. With 4
    // vertices, index 4 is refused.
    std::vector<uint32_t> widened(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        widened[i] = indexType == kIndex16 ? static_cast<const uint16_t*>(indices)[i]
                                           : static_cast<const uint32_t*>(indices)[i];
        if (widened[i] >= m_vVertices.size()) {
            EngineLog("CLine::SetIndex refused: an index names no vertex");
            return false;
        }
    }
    m_vIndices = std::move(widened);
    // Records the caller's format; the stored indices are 32-bit either way.
    m_nIndexType = indexType;
    return true;
}

ref_ptr<CLine> CreateLine(int primitiveType) { return ref_ptr<CLine>(new CLine(primitiveType)); }

}  // namespace zeph
