/*
 * Builds, steps and tears down the Bullet world, and keeps the group filter and the basic
 * operations on actors. CreateVqBulletPhysics makes the object and runs Init, which creates the
 * dynamics world, the group table and the two listeners that the other methods rely on. Simulate
 * then advances the world by the clock time between its calls. Group changes go both to objects
 * already present and to the table read for later ones. Release removes whatever is still
 * registered, in order of dependence, and ends by deleting the object itself.
 */
#include "engine/src/phyXBullet/vq_BulletPhysics.h"

#include "engine/src/phyXBullet/vq_BulletRoleController.h"
#include "engine/src/phyXBullet/vq_PhyxDiag.h"
#include "win32_time.h"

namespace zeph {

PhyxGroupTable::PhyxGroupTable()
{
    for (uint32_t g = 0; g < PHYX_GROUP_MAX; ++g) m_Rows[g] = {1u << g, 0, false, false};
    m_Rows[3].dynamic = true;
    m_Rows[4].dynamic = true;
    m_Rows[7].kinematic = true;
    // 0xBE has bits 1, 2, 3, 4, 5 and 7 set, so these six groups start out accepting one another.
    for (int g : {1, 2, 3, 4, 5, 7}) m_Rows[g].collideMask |= 0xBE;
    m_Rows[0].collideMask = 0xFFFFFFFFu;
    // Each row accepts group 0, whose own mask accepts everything; a group not listed above, such
    // as 6, accepts nothing else.
    for (PhyxGroupEntry& row : m_Rows) row.collideMask |= 1;
    // Each pair is a row and the bit cleared in it. Row 1 goes from 0xBF to 0xB9 by losing bits 2
    // and 1. Bullet's default filter needs the consent of both sides, so {7, 5} and {7, 1} work
    // without a mirrored entry.
    const int cleared[][2] = {{2, 1}, {1, 2}, {3, 3}, {2, 2}, {1, 1}, {5, 5}, {5, 3}, {3, 5}, {7, 5}, {7, 1}};
    for (const auto& c : cleared) m_Rows[c[0]].collideMask &= ~(1u << c[1]);
}

IQ7PhyxWorld* CreateVqBulletPhysics()
{
    VqBulletPhysics* world = new VqBulletPhysics();
    if (!world->Init()) {
        // The pointers start as null, so Release can also clean up after an Init that stopped
        // early.
        world->Release();
        return nullptr;
    }
    return world;
}

bool VqBulletPhysics::Init()
{
    m_pCollisionConfig = new btDefaultCollisionConfiguration();
    m_pDispatcher = new btCollisionDispatcher(m_pCollisionConfig);
    m_pBroadphase = new btDbvtBroadphase();
    m_pGhostPairCallback = new btGhostPairCallback();
    // Without this callback the pair cache would not tell ghost objects of their overlaps, and
    // regions would send no events.
    m_pBroadphase->getOverlappingPairCache()->setInternalGhostPairCallback(m_pGhostPairCallback);
    m_pSolver = new btSequentialImpulseConstraintSolver();
    m_pDynamicsWorld = new btDiscreteDynamicsWorld(m_pDispatcher, m_pBroadphase, m_pSolver, m_pCollisionConfig);
    m_pDynamicsWorld->setGravity(btVector3(0, 0, -9.8f));
    m_pDynamicsWorld->setSynchronizeAllMotionStates(false);
    m_pDynamicsWorld->setForceUpdateAllAabbs(false);
    m_pDynamicsWorld->getSolverInfo().m_solverMode |= SOLVER_RANDMIZE_ORDER;
    m_pGroupTable = new PhyxGroupTable();
    m_pCollisionListener = new VqCollisionListener();
    m_pRegionListener = new VqRegionListener();
    return true;
}

void VqBulletPhysics::Release()
{
    if (!m_mapMeshes.empty()) PhyxDiag("%d PhyxMeshs remain when exit Bullet!", GetMeshCount());
    if (m_nActorCount) PhyxDiag("%d PhyxActors remain when exit Bullet!", m_nActorCount);
    if (m_nTerrainCount) PhyxDiag("%d PhyxTerrains remain when exit Bullet!", m_nTerrainCount);
    // What is still registered goes with the world instead of leaking: joints before their
    // bodies, regions and actors before the meshes they use.
    while (!m_setJoints.empty()) RemoveConstraint(*m_setJoints.begin());
    if (m_pRegionListener)
        while (!m_pRegionListener->m_mapRegions.empty()) RemoveGhostRegion(m_pRegionListener->m_mapRegions.begin()->second);
    while (!m_setControllers.empty()) ReleasePhyxController(*m_setControllers.begin());
    while (!m_setActors.empty()) RemovePhyxActor(*m_setActors.begin());
    while (!m_setTerrains.empty()) RemovePhyxTerrain(*m_setTerrains.begin());
    // Meshes go after the actors and regions that share their shapes. The shape is deleted before
    // the vertex data and tree it may refer to.
    for (auto& entry : m_mapMeshes) {
        delete entry.second->shape;
        delete entry.second->meshData;
        btAlignedFree(entry.second->ownedBvh);
        delete entry.second;
    }
    m_mapMeshes.clear();
    m_setMeshes.clear();
    // The dynamics world goes first because its destructor still uses the broadphase and
    // dispatcher; the pair callback outlives the broadphase whose cache points to it.
    delete m_pDynamicsWorld;
    delete m_pSolver;
    delete m_pBroadphase;
    delete m_pDispatcher;
    delete m_pCollisionConfig;
    delete m_pGhostPairCallback;
    delete m_pGroupTable;
    delete m_pCollisionListener;
    delete m_pRegionListener;
    delete this;
}

void VqBulletPhysics::SetWorldParams(const PhyxWorldParams* params)
{
    if (!params) return;
    // Each bit selects one setting and the others stay as they are: flags of 5 set gravity and the
    // concave margin. The margins are just stored here.
    if (params->flags & 1)
        m_pDynamicsWorld->setGravity(btVector3(params->gravity[0], params->gravity[1], params->gravity[2]));
    if (params->flags & 2) m_fConvexMargin = params->convexMargin;
    if (params->flags & 4) m_fConcaveMargin = params->concaveMargin;
}

void VqBulletPhysics::Simulate(float /*unused*/)
{
    const uint32_t now = timeGetTime();
    // Zero means no step yet. The first call only notes the time, as there is no earlier tick to
    // measure from.
    if (m_nLastStepTick == 0) {
        m_nLastStepTick = now;
        return;
    }
    // Two calls within the same millisecond leave the tick alone, so no time is lost.
    if (now == m_nLastStepTick) return;
    // Unsigned subtraction stays right when the millisecond counter wraps round to zero.
    const float dt = static_cast<float>(now - m_nLastStepTick) * 0.001f;
    // At most one step of 1/60 s runs per call. Two calls 10 ms apart give one step on the second
    // and carry about 3.3 ms over; a gap of 50 ms still gives one step, and Bullet drops the rest,
    // so the world slows down.
    m_pDynamicsWorld->stepSimulation(dt, 1, 1.0f / 60.0f);
    m_nLastStepTick = now;
}

void VqBulletPhysics::SetCollisionGroupFlags(uint32_t group, const bool flags[2])
{
    if (group >= PHYX_GROUP_MAX || !flags) return;
    m_pGroupTable->m_Rows[group].dynamic = flags[0];
    m_pGroupTable->m_Rows[group].kinematic = flags[1];
}

// Changes one direction only: fromGroup's mask for toGroup. Bullet's default filter needs both
// sides to agree, so disabling one way is enough, while enabling may take a second call with the
// groups exchanged.
void VqBulletPhysics::SetGroupCollision(uint32_t fromGroup, uint32_t toGroup, bool enable)
{
    if (fromGroup >= PHYX_GROUP_MAX || toGroup >= PHYX_GROUP_MAX) return;
    const uint32_t bit = 1u << toGroup;
    if (fromGroup == 3) {
        // Role controllers keep their own filter.
        for (PhyxControllerRecord* record : m_setControllers) {
            ShapePhantom* phantom = record->controller->GetPhantom();
            // The cast to 16 bits strips the sign extension before the bit is changed. A mask of
            // -1 reads as 0xFFFF; clearing bit 2 gives 0xFFFB, stored again as -5.
            const uint32_t mask = static_cast<uint16_t>(phantom->m_nMask);
            phantom->m_nMask = static_cast<int16_t>(NarrowFilter(enable ? (mask | bit) : (mask & ~bit)));
        }
    } else {
        const int group = NarrowFilter(1u << fromGroup);
        btCollisionObjectArray& objects = m_pDynamicsWorld->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            btBroadphaseProxy* proxy = objects[i]->getBroadphaseHandle();
            // Both sides went through NarrowFilter, so they compare equal even when bit 15 makes
            // the value negative.
            if (!proxy || proxy->m_collisionFilterGroup != group) continue;
            const uint32_t mask = static_cast<uint16_t>(proxy->m_collisionFilterMask);
            proxy->m_collisionFilterMask = NarrowFilter(enable ? (mask | bit) : (mask & ~bit));
        }
    }
    uint32_t& mask = m_pGroupTable->m_Rows[fromGroup].collideMask;
    mask = enable ? (mask | bit) : (mask & ~bit);
}

PhyxActorRecord* VqBulletPhysics::ValidActor(void* handle) const
{
    auto* record = static_cast<PhyxActorRecord*>(handle);
    // Only handles this world still holds are read: a removed actor's pointer is refused.
    if (!record || !m_setActors.count(record)) return nullptr;
    return record;
}

bool VqBulletPhysics::SetDynamicActorPhysics(HPHYXACTOR hPhyxActor, const DynamicActorDesc* desc)
{
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    if (!actor || actor->tag != VQ_ACTOR_DYNAMIC || !desc) return false;
    if (desc->flags & 1) {
        btVector3 inertia(0, 0, 0);
        // In Bullet a mass of zero means an immovable body, which takes zero inertia.
        if (desc->mass != 0.0f) actor->shape->calculateLocalInertia(desc->mass, inertia);
        actor->body->setMassProps(desc->mass, inertia);
    }
    // The product is taken once, from the world gravity in force now.
    if (desc->flags & 2) actor->body->setGravity(m_pDynamicsWorld->getGravity() * desc->gravityScale);
    return true;
}

bool VqBulletPhysics::ApplyPhyxActorImpulse(HPHYXACTOR hPhyxActor, const Vector3* impulse)
{
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    if (!actor || actor->tag == VQ_ACTOR_KINEMATIC || !impulse) return false;
    actor->body->applyCentralImpulse(btVector3(impulse->x, impulse->y, impulse->z));
    // An impulse on a sleeping body would show no movement until something woke it.
    // ApplyPhyxActorForce does not wake the body.
    actor->body->activate(false);
    return true;
}

bool VqBulletPhysics::ApplyPhyxActorForce(HPHYXACTOR hPhyxActor, const Vector3* force, uint32_t /*unused*/)
{
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    if (!actor || actor->tag == VQ_ACTOR_KINEMATIC || !force) return false;
    actor->body->applyCentralForce(btVector3(force->x, force->y, force->z));
    return true;
}

}  // namespace zeph
