/*
 * Gathers debug segments in memory as vertex and index lists, then hands them to one line object
 * in a single Flush. Clear must come before each new batch, or the old segments are drawn again.
 */
#include "physics/PhysRender.h"

#include "types/Colour.h"
#include "zeph_scene.h"

namespace zeph {

namespace {
constexpr int kLineList = 2;
constexpr int kBufferUsage = 14;
}  // namespace

CPhysRender::CPhysRender() : m_pLine(CreateLine(kLineList))
{
    // Without a scene or root node the line stays unattached, and segments can still be collected.
    if (CSceneManager* scene = GetSceneManager(0))
        if (CNode* root = scene->GetRootNode()) root->AddChild(m_pLine.get());
}

CPhysRender::~CPhysRender()
{
    Clear();
    if (m_pLine && m_pLine->GetParent()) m_pLine->GetParent()->RemoveChild(m_pLine.get());
}

void CPhysRender::DrawLine(const Vector3* from, const Vector3* to, const float colour[3])
{
    if (!from || !to || !colour) return;
    const uint32_t argb = ColourToARGB(colour[0], colour[1], colour[2], 1.0f);
    // Index of the first new vertex, taken before the pushes: with 4 vertices stored, the segment
    // becomes indices 4 and 5.
    const uint32_t n = static_cast<uint32_t>(m_vVertices.size());
    m_vVertices.push_back({from->x, from->y, from->z, argb});
    m_vVertices.push_back({to->x, to->y, to->z, argb});
    m_vIndices.push_back(n);
    m_vIndices.push_back(n + 1);
}

void CPhysRender::Clear()
{
    m_vVertices.clear();
    m_vIndices.clear();
}

void CPhysRender::Flush()
{
    if (!m_pLine) return;
    if (m_vVertices.empty()) {
        // An empty batch uploads nothing, so hiding is what removes the previous one from view.
        m_pLine->SetVisible(false, false);
        return;
    }
    m_pLine->SetVisible(true, false);
    m_pLine->SetVertex(m_vVertices.data(), static_cast<int>(m_vVertices.size()), kBufferUsage);
    m_pLine->SetIndex(m_vIndices.data(), static_cast<int>(m_vIndices.size()), kBufferUsage, CLine::kIndex32);
}

}  // namespace zeph
