// Contact events of registered actors and the enter and leave events of ghost regions.
#include <set>

#include "engine/src/phyXBullet/vq_BulletPhysics.h"
#include "engine/src/phyXBullet/vq_PhyxValues.h"

namespace zeph {

namespace {

// gContactAddedCallback is one global pointer for the whole process, so the listeners of several
// worlds share it through this set. As a function-local static the set is built on first use,
// whichever listener comes first.
std::set<VqCollisionListener*>& Listeners()
{
    static std::set<VqCollisionListener*> listeners;
    return listeners;
}

// Sinks are keyed by broadphase handle. An object outside a world has none, and the null test
// keeps it from matching.
bool Registered(const VqCollisionListener* listener, const btCollisionObject* object)
{
    return object->getBroadphaseHandle() && listener->m_mapSinks.count(object->getBroadphaseHandle());
}

// Bullet calls this for every point it adds or refreshes between objects of which at least one
// asked for custom material handling; the objects come in the manifold's order.
bool VqContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                    const btCollisionObjectWrapper* wrap1, int, int)
{
    const btCollisionObject* obj0 = wrap0->getCollisionObject();
    const btCollisionObject* obj1 = wrap1->getCollisionObject();
    // The two ends are tested separately. When both are registered with a listener, it is called
    // twice, each time with the registered object first, so both sinks hear of the contact.
    for (VqCollisionListener* listener : Listeners()) {
        if (Registered(listener, obj0)) listener->OnContactAdded(point, obj0, obj1);
        if (Registered(listener, obj1)) listener->OnContactAdded(point, obj1, obj0);
    }
    return false;
}

// Takes the rotation with w first, as the callers pass it, and reorders it for btQuaternion.
btTransform Pose(const Vector3& position, const float r[4])
{
    return btTransform(btQuaternion(r[1], r[2], r[3], r[0]), btVector3(position.x, position.y, position.z));
}

}  // namespace

VqCollisionListener::VqCollisionListener()
{
    Listeners().insert(this);
    // Each listener installs the same function, so setting it again for a second world changes
    // nothing.
    gContactAddedCallback = VqContactAdded;
}

VqCollisionListener::~VqCollisionListener()
{
    Listeners().erase(this);
    // The hook is cleared only when the last listener goes; clearing it earlier would silence the
    // contacts of the worlds that remain.
    if (Listeners().empty()) gContactAddedCallback = nullptr;
}

// Finds the sink by the first object and, failing that, by the second with the roles swapped, so
// the sink receives its own actor before the other one. VqContactAdded has already checked the
// first object, so its calls succeed on the first lookup.
void VqCollisionListener::OnContactAdded(btManifoldPoint& point, const btCollisionObject* first,
                                         const btCollisionObject* second)
{
    const btCollisionObject* self = first;
    const btCollisionObject* other = second;
    auto found = m_mapSinks.find(first->getBroadphaseHandle());
    if (found == m_mapSinks.end()) {
        found = m_mapSinks.find(second->getBroadphaseHandle());
        if (found == m_mapSinks.end()) return;
        self = second;
        other = first;
    }
    // Reading the user pointer as a header works because the records begin with PhyxRecordHeader.
    // An object without a record reports a user value of 0.
    auto* otherRecord = static_cast<PhyxRecordHeader*>(other->getUserPointer());
    // The point lies on the manifold's body A and the normal belongs to its body B. Neither is
    // swapped with self and other, so a sink cannot take the normal as relative to its own actor.
    const btVector3& p = point.getPositionWorldOnA();
    const btVector3& n = point.m_normalWorldOnB;
    found->second->OnActorContact(self->getUserPointer(), other->getUserPointer(),
                                  otherRecord ? reinterpret_cast<intptr_t>(otherRecord->userData) : 0, p.x(), p.y(),
                                  p.z(), n.x(), n.y(), n.z());
}

VqRegionGhostObject::VqRegionGhostObject(btCollisionShape* shape, const btTransform& transform,
                                         IQ7PhyxWorld::IRegionEvent* sink, bool ownsShape)
    : m_pSink(sink), m_bOwnsShape(ownsShape)
{
    setCollisionShape(shape);
    setWorldTransform(transform);
    // The region still gets overlap pairs but pushes nothing. The flag is added to those the ghost
    // base class has already set, which must be kept.
    setCollisionFlags(getCollisionFlags() | CF_NO_CONTACT_RESPONSE);
}

VqRegionGhostObject::~VqRegionGhostObject()
{
    // A box region has a shape of its own; a region made from a mesh borrows the mesh's shape,
    // which must outlive it.
    if (m_bOwnsShape) delete getCollisionShape();
}

// Reached through the ghost pair callback installed in VqBulletPhysics::Init. The base class
// ignores an object it already lists, so comparing the count before and after finds the real
// entries: 2 to 3 sends an event, 2 to 2 does not.
void VqRegionGhostObject::addOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btBroadphaseProxy* thisProxy)
{
    const int before = getNumOverlappingObjects();
    btPairCachingGhostObject::addOverlappingObjectInternal(otherProxy, thisProxy);
    // A region may have no sink; its overlaps are then tracked without events.
    if (getNumOverlappingObjects() == before || !m_pSink) return;
    auto* other = static_cast<btCollisionObject*>(otherProxy->m_clientObject);
    m_pSink->OnRegionEnter(getUserPointer(), other->getUserPointer());
}

// Mirrors the enter case: the base class drops the object only if it was listed, so an unchanged
// count means there was no leave to report. Both handles sent are user pointers, so the region's
// record must still exist here.
void VqRegionGhostObject::removeOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btDispatcher* dispatcher,
                                                          btBroadphaseProxy* thisProxy)
{
    const int before = getNumOverlappingObjects();
    btPairCachingGhostObject::removeOverlappingObjectInternal(otherProxy, dispatcher, thisProxy);
    if (getNumOverlappingObjects() == before || !m_pSink) return;
    auto* other = static_cast<btCollisionObject*>(otherProxy->m_clientObject);
    m_pSink->OnRegionLeave(getUserPointer(), other->getUserPointer());
}

// Frees the ghosts and records still in the map, without touching a dynamics world or a mesh's
// refCount. VqBulletPhysics::Release empties the map through RemoveGhostRegion first, which does
// both.
VqRegionListener::~VqRegionListener()
{
    for (auto& entry : m_mapRegions) {
        delete entry.second;
        delete entry.first;
    }
}

bool VqBulletPhysics::RegisterActorCollisionEvent(HPHYXACTOR hPhyxActor, IActorCollisionEvent* sink)
{
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    if (!actor || actor->tag == VQ_ACTOR_KINEMATIC || !sink || !actor->body->getBroadphaseHandle()) return false;
    // Without this flag on at least one of the two objects, Bullet does not call the contact hook
    // for the pair.
    actor->body->setCollisionFlags(actor->body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Assignment through the key means that registering an actor again replaces its sink.
    m_pCollisionListener->m_mapSinks[actor->body->getBroadphaseHandle()] = sink;
    return true;
}

// Returns true for a valid non-kinematic actor even if no sink was registered; clearing the flag
// and erasing the key are then harmless.
bool VqBulletPhysics::UnregisterActorCollisionEvent(HPHYXACTOR hPhyxActor)
{
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    if (!actor || actor->tag == VQ_ACTOR_KINEMATIC) return false;
    actor->body->setCollisionFlags(actor->body->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    m_pCollisionListener->m_mapSinks.erase(actor->body->getBroadphaseHandle());
    return true;
}

namespace {

PhyxRegionRecord* AddRegion(VqRegionListener* listener, btDiscreteDynamicsWorld* world, const PhyxGroupEntry& row,
                            btCollisionShape* shape, const btTransform& transform, IQ7PhyxWorld::IRegionEvent* sink,
                            bool ownsShape)
{
    auto* record = new PhyxRegionRecord();
    record->tag = VQ_ACTOR_REGION;
    record->sink = sink;
    record->ghost = new VqRegionGhostObject(shape, transform, sink, ownsShape);
    // The user pointer and the map entry must be in place before the object is added: the
    // broadphase can find overlaps during the add, and the enter event passes this pointer as the
    // region's handle.
    record->ghost->setUserPointer(record);
    listener->m_mapRegions[record->ghost] = record;
    world->addCollisionObject(record->ghost, NarrowFilter(row.groupBit), NarrowFilter(row.collideMask));
    return record;
}

}  // namespace

HPHYXREGION VqBulletPhysics::CreateGhostRegion(const Vector3* min, const Vector3* max, uint32_t group,
                                               IRegionEvent* sink)
{
    // The group indexes m_Rows below, so it has to be checked here.
    if (!min || !max || group >= PHYX_GROUP_MAX || !PhyxFiniteVector(*min) || !PhyxFiniteVector(*max)) return nullptr;
    const btVector3 lo(min->x, min->y, min->z), hi(max->x, max->y, max->z);
    // The box is centred between the corners and btBoxShape takes half extents: corners (0, 0, 0)
    // and (4, 2, 6) give centre (2, 1, 3) and half extents (2, 1, 3).
    btTransform transform(btQuaternion::getIdentity(), (lo + hi) / 2);
    return AddRegion(m_pRegionListener, m_pDynamicsWorld, m_pGroupTable->m_Rows[group],
                     new btBoxShape((hi - lo) / 2), transform, sink, true);
}

HPHYXREGION VqBulletPhysics::CreateGhostRegionFromMesh(HPHYXMESH mesh, const Vector3* position,
                                                       const float rotation[4], uint32_t group, IRegionEvent* sink)
{
    if (!KnownMesh(mesh) || !position || !rotation || group >= PHYX_GROUP_MAX || !PhyxUsablePose(*position, rotation))
        return nullptr;
    PhyxRegionRecord* record = AddRegion(m_pRegionListener, m_pDynamicsWorld, m_pGroupTable->m_Rows[group],
                                         mesh->shape, Pose(*position, rotation), sink, false);
    // The region reads the mesh's shape: the mesh must stay while the region lives.
    record->mesh = mesh;
    // RemoveGhostRegion gives this count back; the two must stay paired.
    mesh->refCount++;
    return record;
}

// Compares pointer values and never reads through the handle, so a removed region's handle can be
// tested. The map is keyed by ghost, hence the linear search.
PhyxRegionRecord* VqBulletPhysics::KnownRegion(void* handle) const
{
    for (const auto& entry : m_pRegionListener->m_mapRegions)
        if (entry.second == handle) return entry.second;
    return nullptr;
}

bool VqBulletPhysics::SetGhostRegionPose(HPHYXREGION region, const Vector3* position, const float rotation[4])
{
    PhyxRegionRecord* record = KnownRegion(region);
    if (!record || !position || !rotation || !PhyxUsablePose(*position, rotation)) return false;
    record->ghost->setWorldTransform(Pose(*position, rotation));
    return true;
}

bool VqBulletPhysics::RemoveGhostRegion(HPHYXREGION region)
{
    PhyxRegionRecord* record = KnownRegion(region);
    if (!record) return false;
    VqRegionGhostObject* ghost = record->ghost;
    // Erased first, so a sink that calls back with this handle during the removal finds it
    // unknown.
    m_pRegionListener->m_mapRegions.erase(ghost);
    // Taking the ghost out of the world drops its pairs, which can send leave events that use the
    // ghost and its record; both are therefore deleted afterwards.
    m_pDynamicsWorld->removeCollisionObject(ghost);
    if (record->mesh) record->mesh->refCount--;
    delete ghost;
    delete record;
    return true;
}

}  // namespace zeph
