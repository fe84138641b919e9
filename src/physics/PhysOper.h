#pragma once
// The engine-facing physics operator: the one object through which the game reaches physics.
// One instance lives from module load to unload; the world takes a second reference while it
// loads its settings. Main thread only.
#include <map>

#include "core/types/Referenced.h"

namespace zeph {

struct PhysOperRecord;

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

    int GetRecordCount() const { return static_cast<int>(m_mapRecords.size()); }

private:
    int m_nUnused = 0;
    std::map<int, PhysOperRecord*> m_mapRecords;  // nothing in the game stores a record yet
};

}  // namespace zeph

// The module-lifetime reference, made at load and released at unload.
ref_ptr<zeph::CPhysOper>& GetPhysOperGlobal();
