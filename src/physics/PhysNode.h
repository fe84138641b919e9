#pragma once
// A scene node that carries one rigid actor of the game physics layer and keeps it at the
// node's place in the scene.
#include <cstdint>

#include "types/MathTypes.h"
#include "zeph_node.h"

struct RigidBodyEntry;

namespace zeph {

struct PhysNodeHit {
    float m_vPoint[3] = {0, 0, 0};
    float m_vNormal[3] = {0, 0, 0};
    float m_fFraction = 0;
    uint32_t m_nIdHigh = 0;
    class CPhysNode* m_pNode = nullptr;
};

struct PhyxRayHit;
// Converts a layer hit: the hit's user value is the node that owns the actor, when set.
void ToPhysNodeHit(const PhyxRayHit& hit, PhysNodeHit& out);

class CPhysNode : public CNode {
public:
    class CNodeCallback : public CNode::CCallback {
    public:
        explicit CNodeCallback(CPhysNode* node) : m_pNode(node) {}
        void OnNodeDetached(CNode*) override;

    private:
        CPhysNode* m_pNode;
    };

    CPhysNode();

    int GetClassType() const override { return NODE_CLASS_PHYSICS; }
    void Process(unsigned int elapsedMs) override;

    virtual CPhysNode* GetPhysNode() { return this; }
    virtual uint64_t SetPhysId(uint64_t id);
    virtual uint32_t GetPhysIdLow() const { return m_nIdLow; }
    virtual uint32_t GetPhysIdHigh() const { return m_nIdHigh; }
    virtual void ReleaseActor();
    virtual void SetCollisionGroup(int group) { m_nGroup = group; }
    virtual int GetCollisionGroup() const { return m_nGroup; }
    virtual bool RaycastActor(const Vector3* from, const Vector3* to, PhysNodeHit* out);

    bool BindShapeByEntry(const Vector3* scale, const RigidBodyEntry* entry, int group);
    bool BindShapeById(const Vector3* scale, uint64_t shapeId);

    int GetDescHandle() const { return m_nDesc; }
    bool IsActorCreated() const { return m_bActorCreated; }

protected:
    ~CPhysNode() override;

private:
    // A transform that is not a number or collapses the node: its actor leaves the world until
    // the transform is usable again.
    void KeepOutOfWorld(const Vector3& position, const Vector3& scale);

    int m_nDesc = 0;
    bool m_bActorCreated = false;
    uint32_t m_nIdLow = 0;
    uint32_t m_nIdHigh = 0;
    int m_nGroup = 2;
    int m_nOwnShape = -1;
    bool m_bKeptOut = false;  // the last transform was refused
    CNodeCallback m_Callback;
};

// Live physics nodes, for the detail log.
int GetPhysNodeCount();

}  // namespace zeph
