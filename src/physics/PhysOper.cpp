#include "physics/PhysOper.h"

namespace zeph {

// The records of shapes kept by the operator; nothing creates one yet.
struct PhysOperRecord {};

CPhysOper::~CPhysOper() { ReleaseAll(); }

void CPhysOper::Update()
{
    // The physics world steps here once the physics layer is part of the module.
}

bool CPhysOper::Raycast(const Vector3& /*from*/, const Vector3& /*to*/, RaycastResult& /*result*/,
                        uint32_t /*groupMask*/)
{
    // The physics world answers here once the physics layer is part of the module.
    return false;
}

void CPhysOper::ReleaseAll()
{
    for (auto& entry : m_mapRecords) {
        delete entry.second;
        entry.second = nullptr;
    }
    // The debug renderer and the physics layer are released here once they exist.
}

}  // namespace zeph

namespace {
// Made at load; its constructor touches no other object.
ref_ptr<zeph::CPhysOper> s_pPhysOper(new zeph::CPhysOper());
}  // namespace

ref_ptr<zeph::CPhysOper>& GetPhysOperGlobal() { return s_pPhysOper; }
