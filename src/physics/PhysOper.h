#pragma once
// The engine-facing physics operator: the one object through which the game reaches physics.
// One instance lives from module load to unload; the world takes a second reference while it
// loads its settings. Main thread only.
#include <cstdint>
#include <map>

#include "core/types/MathTypes.h"
#include "core/types/Referenced.h"

namespace zeph {

struct PhysOperRecord;
class CPhysNode;

// The closest hit of a ray cast: the point first, then the physics node that was hit and its id.
struct RaycastResult {
    Vector3 m_vPoint;
    CPhysNode* m_pNode = nullptr;
    uint64_t m_nId = 0;
};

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

    // One physics step per frame; the main tick calls it when the world holds the operator.
    // Without a physics world there is nothing to step.
    void Update();
    // Engine shutdown: frees every record and tears the physics layer down. The object itself
    // stays until its last reference goes.
    void ReleaseAll();
    // True when the segment from -> to meets an actor of the masked collision groups: the
    // closest hit goes into the result. No hit: false, the result untouched. Without a physics
    // world nothing is ever hit.
    virtual bool Raycast(const Vector3& from, const Vector3& to, RaycastResult& result, uint32_t groupMask);

    int GetRecordCount() const { return static_cast<int>(m_mapRecords.size()); }

private:
    int m_nUnused = 0;
    std::map<int, PhysOperRecord*> m_mapRecords;  // nothing in the game stores a record yet
};

}  // namespace zeph

// The module-lifetime reference, made at load and released at unload.
ref_ptr<zeph::CPhysOper>& GetPhysOperGlobal();
