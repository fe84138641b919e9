// The world's role-controller operations: the handle records and their checks.
#include "engine/src/phyXBullet/vq_BulletPhysics.h"
#include "engine/src/phyXBullet/vq_BulletRoleController.h"
#include "engine/src/phyXBullet/vq_PhyxDiag.h"

namespace zeph {

VqBulletRoleController* VqBulletPhysics::GetController(void* hController) const
{
    auto* record = static_cast<PhyxControllerRecord*>(hController);
    // Only records this world still holds are read.
    if (!record || !m_setControllers.count(record) || record->tag != VQ_ACTOR_ROLE) return nullptr;
    return record->controller;
}

void* VqBulletPhysics::CreatePhyxController(const Vector3* min, const Vector3* max, const Vector3* position,
                                            uint32_t /*unused*/, int32_t userValue)
{
    float radius = 0, height = 0;
    if (!min || !max || !position || !RoleCapsuleFromBounds(*min, *max, &radius, &height)) {
        PhyxDiag("CreatePhyxController: bounds give no capsule");
        return nullptr;
    }
    auto* record = new PhyxControllerRecord();
    record->tag = VQ_ACTOR_ROLE;
    record->userData = reinterpret_cast<void*>(static_cast<intptr_t>(userValue));
    ShapePhantom* phantom = new ShapePhantom(radius, height);
    // Bullet's default capsule lies along its local Y and the object is never rotated, so in
    // this Z-up world the capsule lies along world Y; kept as the role movement expects it.
    phantom->m_pGhostObject->getWorldTransform().setIdentity();
    phantom->m_pGhostObject->getWorldTransform().setOrigin(btVector3(position->x, position->y, position->z + radius));
    phantom->m_pGhostObject->setUserPointer(record);
    record->controller = new VqBulletRoleController(m_pDynamicsWorld, phantom, m_pGroupTable);
    m_setControllers.insert(record);
    return record;
}

void VqBulletPhysics::ReleasePhyxController(void* hController)
{
    VqBulletRoleController* controller = GetController(hController);
    if (!controller) return;
    auto* record = static_cast<PhyxControllerRecord*>(hController);
    m_setControllers.erase(record);
    controller->Release();
    delete record;
}

void VqBulletPhysics::SetPhyxControllerPosition(void* hController, const Vector3* centre)
{
    VqBulletRoleController* controller = GetController(hController);
    if (!controller || !centre) return;
    controller->SetPosition(*centre);
}

Vector3 VqBulletPhysics::MoveRoleController(void* hController, Vector3* move, float fMoveTime, RoleMoveResult* result)
{
    VqBulletRoleController* controller = GetController(hController);
    if (!controller || !move) return {};
    Vector3 foot;
    if (fMoveTime > 0)
        foot = controller->Move(*move, fMoveTime);
    else
        foot = controller->GetFootPosition(controller->GetPosition());
    // The caller's flags always say where the role stands, also when nothing moved.
    if (result) *result = RoleMoveResult{controller->GetState().m_nState, {0, 0, 0}};
    return foot;
}

bool VqBulletPhysics::ResizePhyxController(void* hController, const Vector3* min, const Vector3* max)
{
    VqBulletRoleController* controller = GetController(hController);
    float radius = 0, height = 0;
    if (!controller || !min || !max || !RoleCapsuleFromBounds(*min, *max, &radius, &height)) return false;
    controller->SetCapsule(radius, height);
    return true;
}

bool VqBulletPhysics::SetPhyxControllerGravity(void* hController, bool enable)
{
    VqBulletRoleController* controller = GetController(hController);
    if (!controller) return false;
    controller->SetGravityEnable(enable);
    return true;
}

}  // namespace zeph
