/*
 * Ties a scene node to one actor in the physics layer. A bind call first obtains a shape and a
 * descriptor; Process then creates the actor on the first frame with a usable world transform and
 * afterwards copies the node's pose into it. Detaching the node or an unusable transform drops the
 * actor but keeps the descriptor, so a later Process can build the actor again. The destructor
 * gives everything back, provided the layer still exists.
 */
#include "physics/PhysNode.h"

#include <cmath>

#include "core/Log.h"
#include "types/MathUtil.h"
#include "engine/src/phyXBullet/vq_PhyxValues.h"
#include "physics/GamePhyX.h"
#include "physics/PhysShapeManager.h"

namespace zeph {

namespace {
int s_nPhysNodes = 0;
}  // namespace

int GetPhysNodeCount() { return s_nPhysNodes; }

void ToPhysNodeHit(const PhyxRayHit& hit, PhysNodeHit& out)
{
    for (int i = 0; i < 3; ++i) {
        out.m_vPoint[i] = hit.point[i];
        out.m_vNormal[i] = hit.normal[i];
    }
    out.m_fFraction = hit.fraction;
    auto* node = static_cast<CPhysNode*>(hit.userData);
    out.m_pNode = node;
    // A hit without a node reports 0 here, so m_pNode is what tells it from a node whose high half
    // is 0.
    out.m_nIdHigh = node ? node->GetPhysIdHigh() : 0;
}

void CPhysNode::CNodeCallback::OnNodeDetached(CNode*) { m_pNode->ReleaseActor(); }

CPhysNode::CPhysNode() : m_Callback(this)
{
    SetCallBack(&m_Callback);
    ++s_nPhysNodes;
}

CPhysNode::~CPhysNode()
{
    // After engine shutdown the layer is gone and must not be made again from here.
    if (CGamePhyX* layer = PeekGamePhyX()) {
        // Release runs in reverse order of creation: the actor, then the descriptor it was made
        // from, then the shape under both. A node that was never bound holds 0 and skips this.
        if (m_nDesc > 0) {
            layer->UnregisterContactEvents(m_nDesc);
            layer->ReleaseActor(m_nDesc);
            m_bActorCreated = false;
            layer->RemoveDesc(m_nDesc);
        }
        // Positive only when this node loaded its own shape. A shape shared through the manager's
        // cache leaves -1 here and outlives the node.
        if (m_nOwnShape > 0) {
            if (PhysShapeManager* shapes = PeekPhysShapeManager())
                shapes->ReleaseNodeShape(m_nOwnShape);
            else
                layer->ReleaseShape(m_nOwnShape);
        }
    }
    // The callback is a member and goes before the engine node's destructor would call it.
    SetCallBack(nullptr);
    --s_nPhysNodes;
}

uint64_t CPhysNode::SetPhysId(uint64_t id)
{
    // The cast keeps the low 32 bits: 0x0000000500000007 is stored as low 7 and high 5.
    m_nIdLow = static_cast<uint32_t>(id);
    m_nIdHigh = static_cast<uint32_t>(id >> 32);
    return id;
}

bool CPhysNode::BindShapeByEntry(const Vector3* scale, const RigidBodyEntry* entry, int group)
{
    CGamePhyX* layer = GetGamePhyX();
    int shape = 0;
    if (!layer->CreateMeshShape(&shape, scale, entry) || shape == 0) return false;
    // Recorded before the descriptor is attempted, so that if this fails the destructor still
    // releases the shape.
    m_nOwnShape = shape;
    if (!layer->CreateActorDesc(&m_nDesc, shape)) return false;
    layer->SetDescGroup(m_nDesc, group);
    return true;
}

bool CPhysNode::BindShapeById(const Vector3* scale, uint64_t shapeId)
{
    if (!scale) return false;
    if (!PhyxUsableScale(*scale)) {
        LogPrintf(LOG_PHYX, LOG_ERR, "Shape %llu refused: scale %g %g %g", static_cast<unsigned long long>(shapeId),
                  scale->x, scale->y, scale->z);
        return false;
    }
    PhysShapeManager* shapes = GetPhysShapeManager();
    int shape = 0;
    // A scale within 0.000001 of 1 on each axis uses the manager's shared unscaled shape; 1.5 on
    // one axis is enough to load a separate copy that this node owns.
    if (std::fabs(scale->x - 1) <= 1e-6f && std::fabs(scale->y - 1) <= 1e-6f && std::fabs(scale->z - 1) <= 1e-6f) {
        shape = shapes->GetShape(shapeId);
    } else {
        shape = shapes->LoadScaledShape(scale, shapeId);
        m_nOwnShape = shape != 0 ? shape : -1;
    }
    if (shape == 0) return false;
    CGamePhyX* layer = GetGamePhyX();
    if (!layer->CreateActorDesc(&m_nDesc, shape)) return false;
    layer->SetDescGroup(m_nDesc, m_nGroup);
    return true;
}

void CPhysNode::Process(unsigned int elapsedMs)
{
    if (m_nDesc <= 0) return;
    CGamePhyX* layer = PeekGamePhyX();
    if (layer && BeginMatrix()) {
        Vector3 position, scale;
        Quaternion rotation;
        DecomposeTransform(GetWorldMatrix(), position, rotation, scale);
        // The layer's pose array takes w first, then x, y, z.
        const float pose[4] = {rotation.w, rotation.x, rotation.y, rotation.z};
        if (!PhyxUsablePose(position, pose) || !PhyxUsableScale(scale)) {
            KeepOutOfWorld(position, scale);
            EndMatrix();
            CNode::Process(elapsedMs);
            return;
        }
        // Re-arms the log message, so the next spell with a bad transform is reported once more.
        m_bKeptOut = false;
        // The actor is made here rather than at binding, because only now is a checked world
        // position known. The descriptor gets its position and owner before CreateActor reads it.
        if (!m_bActorCreated) {
            layer->SetDescPosition(m_nDesc, position.x, position.y, position.z);
            layer->SetDescNode(m_nDesc, this);
            layer->CreateActor(m_nDesc);
            layer->RegisterContactEvents(m_nDesc);
            layer->SetActorPose(m_nDesc, &position, pose);
            m_bActorCreated = true;
            return;
        }
        layer->SetActorPose(m_nDesc, &position, pose);
        EndMatrix();
    }
    CNode::Process(elapsedMs);
}

void CPhysNode::KeepOutOfWorld(const Vector3& position, const Vector3& scale)
{
    // Once per spell out of the world, not once per frame.
    if (!m_bKeptOut)
        LogPrintf(LOG_PHYX, LOG_ERR, "Physics node kept out of the world: position %g %g %g, scale %g %g %g", position.x,
                  position.y, position.z, scale.x, scale.y, scale.z);
    m_bKeptOut = true;
    if (m_bActorCreated) ReleaseActor();
}

void CPhysNode::ReleaseActor()
{
    if (m_nDesc <= 0) return;
    if (CGamePhyX* layer = PeekGamePhyX()) {
        layer->UnregisterContactEvents(m_nDesc);
        layer->ReleaseActor(m_nDesc);
    }
    // With the flag cleared but m_nDesc kept, the next Process with a usable transform creates the
    // actor afresh.
    m_bActorCreated = false;
}

bool CPhysNode::RaycastActor(const Vector3* from, const Vector3* to, PhysNodeHit* out)
{
    CGamePhyX* layer = PeekGamePhyX();
    PhyxRayHit hit;
    if (!layer || !layer->RaycastActor(m_nDesc, from, to, &hit)) return false;
    if (out) ToPhysNodeHit(hit, *out);
    return true;
}

}  // namespace zeph
