#pragma once
// Line geometry placed in the scene as a node: a vertex buffer and an index buffer that names
// the end points of each segment. The layer keeps both buffers so that tests can read them.
#include <cstdint>
#include <vector>

#include "zeph_node.h"

namespace zeph {

class CLine : public CNode {
public:
    static constexpr int kClassType = 8;
    // Index types of SetIndex.
    static constexpr int kIndex16 = 0;
    static constexpr int kIndex32 = 1;

    struct VERTEX {
        float x, y, z;
        uint32_t colour;  // ARGB
    };

    explicit CLine(int primitiveType) : m_nPrimitiveType(primitiveType) {}

    int GetClassType() const override { return kClassType; }
    int GetPrimitiveType() const { return m_nPrimitiveType; }

    // Replaces the vertices; refused (false, buffer unchanged) for a null buffer with a count
    // above 0 or a negative count.
    bool SetVertex(const VERTEX* vertices, int count, int usage);
    // Replaces the indices (16-bit for kIndex16, 32-bit for kIndex32); refused (false, buffer
    // unchanged) for another index type, a bad buffer or count, or an index that names no
    // vertex.
    bool SetIndex(const void* indices, int count, int usage, int indexType);

    const std::vector<VERTEX>& GetVertices() const { return m_vVertices; }
    // The indices widened to 32 bits.
    const std::vector<uint32_t>& GetIndices() const { return m_vIndices; }
    int GetIndexType() const { return m_nIndexType; }

protected:
    ~CLine() override = default;

private:
    int m_nPrimitiveType;
    int m_nIndexType = kIndex16;
    std::vector<VERTEX> m_vVertices;
    std::vector<uint32_t> m_vIndices;
};

// A new empty line of the primitive type (2 = a list of segments).
ref_ptr<CLine> CreateLine(int primitiveType);

}  // namespace zeph
