/*
 * Front for the physics layer: it makes bound nodes, forwards ray casts with the hits converted to
 * node hits, and runs the step. Debug drawing goes through a renderer created on first use, which
 * Update empties before the step and flushes after it. The layer is a process-wide object reached
 * through GetGamePhyX, which makes it on demand, or PeekGamePhyX, which does not.
 */
#include "physics/PhysOper.h"

#include "physics/GamePhyX.h"
#include "physics/PhysRender.h"

namespace zeph {

namespace {
// Passed to each step unchanged, whatever time has really elapsed.
constexpr float kUpdateRate = 33.0f;
constexpr int kMaxRayHits = 5;
}  // namespace

// The records of shapes kept by the operator; nothing in the game creates one.
struct PhysOperRecord {};

CPhysOper::~CPhysOper()
{
    // The layer is the process's, not this object's: engine shutdown releases it.
    for (auto& entry : m_mapRecords) delete entry.second;
    delete m_pRender;
}

ref_ptr<CPhysNode> CPhysOper::CreatePhysNodeFromMesh(uint64_t /*id*/, const RigidBodyEntry* entry, Vector3 scale,
                                                     int group)
{
    ref_ptr<CPhysNode> node(new CPhysNode());
    // On failure the local reference is the only one, so returning null destroys the half-bound
    // node and its destructor frees what it had acquired.
    if (!node->BindShapeByEntry(&scale, entry, group)) return nullptr;
    return node;
}

ref_ptr<CPhysNode> CPhysOper::CreatePhysNodeFromShape(uint64_t shapeId, Vector3 scale)
{
    ref_ptr<CPhysNode> node(new CPhysNode());
    if (!node->BindShapeById(&scale, shapeId)) return nullptr;
    return node;
}

bool CPhysOper::RaycastClosest(const Vector3* from, const Vector3* to, PhysNodeHit* out, uint32_t mask)
{
    PhyxRayHit hit;
    if (!GetGamePhyX()->RaycastClosest(from, to, mask, &hit)) return false;
    if (out) ToPhysNodeHit(hit, *out);
    return true;
}

int CPhysOper::RaycastAll(const Vector3* from, const Vector3* to, PhysNodeHit* out, int maxHits, uint32_t mask)
{
    PhyxRayHit hits[kMaxRayHits];
    // The limit is cut to the local buffer: a maxHits of 8 asks for 5, a maxHits of 3 for 3. With
    // a null out the count is still returned.
    const int n = GetGamePhyX()->RaycastAll(from, to, mask, hits, std::min(maxHits, kMaxRayHits));
    if (n > 0 && out)
        for (int i = 0; i < n; ++i) ToPhysNodeHit(hits[i], out[i]);
    return n;
}

void CPhysOper::ReleaseShapeRecord(int id)
{
    // The map entry stays behind holding null, and an unknown id gains one, so GetRecordCount does
    // not drop.
    PhysOperRecord*& record = m_mapRecords[id];
    delete record;
    record = nullptr;
}

void CPhysOper::EnableDebugRender(bool on)
{
    if (on) {
        if (!m_pRender) {
            m_pRender = new CPhysRender();
            GetGamePhyX()->InitDebugDraw();
        }
        GetGamePhyX()->SetDebugDrawer(m_pRender);
    } else if (CGamePhyX* layer = PeekGamePhyX()) {
        // The renderer is kept for the next switch-on; Update goes on clearing and flushing it,
        // which hides the line once nothing draws.
        layer->SetDebugDrawer(nullptr);
    }
}

void CPhysOper::DebugDraw(uint32_t flags) { GetGamePhyX()->DebugDraw(flags); }

void CPhysOper::Update()
{
    if (m_pRender) m_pRender->Clear();
    GetGamePhyX()->Update(kUpdateRate);
    if (m_pRender) m_pRender->Flush();
}

void CPhysOper::ReleaseAll()
{
    for (auto& entry : m_mapRecords) {
        delete entry.second;
        // Nulled because the destructor walks the same map later and would otherwise delete the
        // record twice.
        entry.second = nullptr;
    }
    delete m_pRender;
    m_pRender = nullptr;
    DeleteGamePhyX();
}

}  // namespace zeph

namespace {
// Made at load; its constructor touches no other object.
ref_ptr<zeph::CPhysOper> s_pPhysOper(new zeph::CPhysOper());
}  // namespace

ref_ptr<zeph::CPhysOper>& GetPhysOperGlobal() { return s_pPhysOper; }
