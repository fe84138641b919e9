#pragma once
// The engine-facing physics operator: the one object through which the game reaches physics.
// One instance lives from module load to unload; the world takes a second reference while it
// loads its settings. Main thread only.
#include <cstdint>
#include <map>

#include "types/MathTypes.h"
#include "types/Referenced.h"
#include "physics/PhysNode.h"

struct RigidBodyEntry;

namespace zeph {

struct PhysOperRecord;
class CPhysRender;

// Collision-group masks of the ray casts: the terrain group alone, and the terrain with the
// groups of units and scene objects.
constexpr uint32_t kRaycastTerrain = 2;
constexpr uint32_t kRaycastTerrainAndObjects = 134;

class CPhysOper : public CReferenced {
public:
    CPhysOper() = default;
    ~CPhysOper() override;
    CPhysOper(const CPhysOper&) = delete;
    CPhysOper& operator=(const CPhysOper&) = delete;

    // A physics node for a model mesh's rigid body; null when it cannot be bound. Its caller is
    // the loaded-model resource callback (CNodeResCallback), which the scene-object loading adds.
    virtual ref_ptr<CPhysNode> CreatePhysNodeFromMesh(uint64_t id, const RigidBodyEntry* entry, Vector3 scale,
                                                      int group);
    virtual ref_ptr<CPhysNode> CreatePhysNodeFromShape(uint64_t shapeId, Vector3 scale);
    // The closest hit of the segment among the masked collision groups. No hit: false, out untouched.
    virtual bool RaycastClosest(const Vector3* from, const Vector3* to, PhysNodeHit* out, uint32_t mask);
    // At most five hits, nearest first.
    virtual int RaycastAll(const Vector3* from, const Vector3* to, PhysNodeHit* out, int maxHits, uint32_t mask);
    virtual int ReservedQuery(uint32_t) { return -1; }
    virtual void ReleaseShapeRecord(int id);
    // Switched by the script function EnablePhysRender.
    virtual void EnableDebugRender(bool on);
    virtual void DebugDraw(uint32_t flags);

    // One physics step per frame; the main tick calls it when the world holds the operator.
    void Update();
    // Engine shutdown: frees every record, the debug renderer and the physics layer. The object
    // itself stays until its last reference goes.
    void ReleaseAll();

    int GetRecordCount() const { return static_cast<int>(m_mapRecords.size()); }
    CPhysRender* GetRenderer() const { return m_pRender; }

private:
    int m_nUnused = 0;
    std::map<int, PhysOperRecord*> m_mapRecords;  // nothing in the game stores a record
    CPhysRender* m_pRender = nullptr;
};

}  // namespace zeph

// The module-lifetime reference, made at load and released at unload.
ref_ptr<zeph::CPhysOper>& GetPhysOperGlobal();
