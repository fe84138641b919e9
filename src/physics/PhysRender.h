#pragma once
// The debug-line renderer: collects coloured segments into one engine line object under the
// scene root.
#include <cstdint>
#include <vector>

#include "engine/src/phyXBullet/vq_PhyxTypes.h"
#include "zeph_line.h"

namespace zeph {

class CPhysRender : public IGamePhyXDraw {
public:
    CPhysRender();
    ~CPhysRender() override;
    CPhysRender(const CPhysRender&) = delete;
    CPhysRender& operator=(const CPhysRender&) = delete;

    void DrawLine(const Vector3* from, const Vector3* to, const float colour[3]) override;
    void Clear();
    // Hands the collected segments to the line object, or hides it when there are none.
    void Flush();
    CLine* GetLine() const { return m_pLine.get(); }

private:
    ref_ptr<CLine> m_pLine;
    std::vector<CLine::VERTEX> m_vVertices;
    std::vector<uint32_t> m_vIndices;
};

}  // namespace zeph
