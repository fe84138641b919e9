#include "physics/PhysOper.h"

namespace zeph {

// The records of shapes kept by the operator; nothing creates one yet.
struct PhysOperRecord {};

CPhysOper::~CPhysOper() { ReleaseAll(); }

void CPhysOper::Update()
{
    // The physics world steps here once the physics layer is part of the module.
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
