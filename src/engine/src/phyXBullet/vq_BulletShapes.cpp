// Meshes and rigid actors of the physics world.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/src/phyXBullet/vq_BulletPhysics.h"
#include "engine/src/phyXBullet/vq_PhyxDiag.h"
#include "engine/src/phyXBullet/vq_PhyxValues.h"

namespace zeph {

namespace {

// Turns caller geometry into Bullet collision shapes and places rigid bodies made from them in the
// dynamics world. A shape is first registered under a mesh record; an actor then borrows that
// record's shape or, when scaled, owns a copy of it. Creating an actor raises the mesh's refCount
// and removing it lowers the count, so actors have to go before ReleasePhyxMesh accepts their
// mesh. Handles are looked up in the world's own sets before the record behind them is read.
constexpr float kScaleTolerance = 0.01f;

// Rotations arrive as (w, x, y, z) while btQuaternion takes (x, y, z, w), so the identity {1, 0,
// 0, 0} becomes (0, 0, 0, 1).
btQuaternion FromWxyz(const float r[4]) { return btQuaternion(r[1], r[2], r[3], r[0]); }

bool FiniteFloats(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!IsFiniteFloat(values[i])) return false;
    return true;
}

}  // namespace

// Bullet reads the arrays through the raw pointers stored here, so both vectors must stay
// unresized for as long as a shape uses this object. The sizes come from the members because the
// parameters are moved from by then.
VQ_STRIDING_MESH_DATA::VQ_STRIDING_MESH_DATA(std::vector<float> vertices, std::vector<uint16_t> indices)
    : m_vVertices(std::move(vertices)), m_vIndices(std::move(indices))
{
    btIndexedMesh mesh;
    mesh.m_numTriangles = static_cast<int>(m_vIndices.size() / 3);
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_vIndices.data());
    mesh.m_triangleIndexStride = 3 * sizeof(uint16_t);
    mesh.m_numVertices = static_cast<int>(m_vVertices.size() / 3);
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(m_vVertices.data());
    mesh.m_vertexStride = 3 * sizeof(float);
    mesh.m_vertexType = PHY_FLOAT;
    // The index type passed here is what Bullet uses for the mesh; it reads PHY_SHORT indices as
    // unsigned, which matches uint16_t up to 65535.
    addIndexedMesh(mesh, PHY_SHORT);
}

// Takes ownership of the shape and, when given, the mesh data: ReleasePhyxMesh deletes both. The
// record is also hung on the shape as its user pointer, which ScaledCopy carries over to its
// copies.
HPHYXMESH VqBulletPhysics::RegisterShape(btCollisionShape* shape, VQ_STRIDING_MESH_DATA* data)
{
    PhyxMeshRecord* record = new PhyxMeshRecord();
    record->shape = shape;
    record->meshData = data;
    m_mapMeshes[shape] = record;
    m_setMeshes.insert(record);
    shape->setUserPointer(record);
    return record;
}

PhyxMeshRecord* VqBulletPhysics::KnownMesh(HPHYXMESH handle) const
{
    // A released handle points at freed memory: it is compared, never read.
    return handle && m_setMeshes.count(handle) ? handle : nullptr;
}

// nTrianglePrims counts indices, not triangles: 6 gives two triangles, and 7 gives the same two
// because the loop needs three indices left. A null return leaves nothing allocated.
HPHYXMESH VqBulletPhysics::CreateTriangleMesh(int nPolygonSoupVertices, const float* pVertices, int nTrianglePrims,
                                              const uint16_t* pTrianglePrims, const PhyxBvhData* prebuilt)
{
    // The count is widened to size_t before the multiplication by 3, so a large count does not
    // overflow int.
    if (!pVertices || !pTrianglePrims || nPolygonSoupVertices <= 0 || nTrianglePrims <= 0 ||
        !FiniteFloats(pVertices, static_cast<size_t>(nPolygonSoupVertices) * 3)) {
        PhyxDiag("Bad param [pVertices/pTrianglePrims/nPolygonSoupVertices/nTrianglePrims] pass in CreateTriangleMesh!");
        return nullptr;
    }
    std::vector<float> vertices(pVertices, pVertices + static_cast<size_t>(nPolygonSoupVertices) * 3);
    // Whole triangles only, and none that names a vertex beyond the array: Bullet would read
    // outside it.
    std::vector<uint16_t> indices;
    indices.reserve(static_cast<size_t>(nTrianglePrims));
    for (int t = 0; t + 2 < nTrianglePrims; t += 3) {
        const uint16_t* tri = pTrianglePrims + t;
        // With 4 vertices the triangle (1, 2, 4) is skipped, since 4 is already past the last
        // vertex, and the remaining triangles are still used.
        if (tri[0] >= nPolygonSoupVertices || tri[1] >= nPolygonSoupVertices || tri[2] >= nPolygonSoupVertices) continue;
        indices.insert(indices.end(), tri, tri + 3);
    }
    if (indices.empty()) return nullptr;
    auto* data = new VQ_STRIDING_MESH_DATA(std::move(vertices), std::move(indices));
    btBvhTriangleMeshShape* shape = nullptr;
    btOptimizedBvh* bvh = nullptr;
    if (prebuilt && prebuilt->buffer && prebuilt->size > 0) {
        // The tree is read in place: it lives in an aligned copy that the mesh owns.
        void* copy = btAlignedAlloc(static_cast<size_t>(prebuilt->size), 16);
        std::memcpy(copy, prebuilt->buffer, static_cast<size_t>(prebuilt->size));
        // On success the tree sits at the start of the copy, so the returned pointer is also the
        // address to free later.
        bvh = static_cast<btOptimizedBvh*>(
            btOptimizedBvh::deSerializeInPlace(copy, static_cast<unsigned>(prebuilt->size), false));
        if (!bvh) {
            btAlignedFree(copy);
            delete data;
            return nullptr;
        }
        // The last argument stops Bullet from building a tree, and the prebuilt one is attached
        // instead. The shape does not own a tree attached this way, and the tree names triangles
        // by number, so it has to match the kept list.
        shape = new btBvhTriangleMeshShape(data, true, false);
        shape->setOptimizedBvh(bvh, btVector3(1, 1, 1));
    } else {
        // Here Bullet builds the tree and the shape frees it itself, so ownedBvh stays null.
        shape = new btBvhTriangleMeshShape(data, true, true);
    }
    shape->setMargin(m_fConcaveMargin);
    HPHYXMESH mesh = RegisterShape(shape, data);
    mesh->ownedBvh = bvh;
    return mesh;
}

// The hull shape copies the points, so the caller's array may go after the call and the record
// needs no mesh data.
HPHYXMESH VqBulletPhysics::CreateConvexMesh(int nPolygonSoupVertices, const float* pVertices, int /*unused*/)
{
    if (!pVertices || nPolygonSoupVertices <= 0) return nullptr;
    if (!FiniteFloats(pVertices, static_cast<size_t>(nPolygonSoupVertices) * 3)) return nullptr;
    auto* shape = new btConvexHullShape(pVertices, nPolygonSoupVertices, 3 * sizeof(float));
    shape->setMargin(m_fConvexMargin);
    return RegisterShape(shape, nullptr);
}

// Takes full edge lengths, while Bullet wants half extents: a box of 2 by 4 by 6 is made with (1,
// 2, 3).
HPHYXMESH VqBulletPhysics::CreateBoxMesh(float x, float y, float z)
{
    if (!PhyxFiniteVector(Vector3(x, y, z))) return nullptr;
    return RegisterShape(new btBoxShape(btVector3(x / 2, y / 2, z / 2)), nullptr);
}

HPHYXMESH VqBulletPhysics::CreateSphereMesh(float radius)
{
    if (!IsFiniteFloat(radius)) return nullptr;
    return RegisterShape(new btSphereShape(radius), nullptr);
}

// Bullet normalises the normal but not the constant, so the constant is a distance along the unit
// normal: (0, 0, 2) with 5 is the plane z = 5.
HPHYXMESH VqBulletPhysics::CreatePlaneMesh(float nx, float ny, float nz, float constant)
{
    if (!PhyxFiniteVector(Vector3(nx, ny, nz)) || !IsFiniteFloat(constant)) return nullptr;
    return RegisterShape(new btStaticPlaneShape(btVector3(nx, ny, nz), constant), nullptr);
}

namespace {

// The length is that of the cylinder between the two cap centres, not the full height; an axis
// outside 0 to 2 gives null.
btCapsuleShape* MakeCapsule(int axis, float radius, float length)
{
    switch (axis) {
    case 0: return new btCapsuleShapeX(radius, length);
    case 1: return new btCapsuleShape(radius, length);
    case 2: return new btCapsuleShapeZ(radius, length);
    default: return nullptr;
    }
}

}  // namespace

HPHYXMESH VqBulletPhysics::CreateCapsuleMesh(float height, float radius, int axis)
{
    // A negative cylinder makes no capsule: a height below the two caps keeps the caps alone.
    if (!(radius > 0.0f) || !std::isfinite(height)) return nullptr;
    // The height is measured from tip to tip: height 2 with radius 0.5 leaves a cylinder of 1,
    // while height 0.8 with the same radius is clamped to 0.
    btCapsuleShape* shape = MakeCapsule(axis, radius, std::max(0.0f, height - 2 * radius));
    return shape ? RegisterShape(shape, nullptr) : nullptr;
}

// The ends choose an axis and a length; where they lie is not kept, since the shape is centred on
// its own origin. The tests run in the order z, y, x, and the first that holds wins: (0, 1, 0) to
// (0, 3, 0) gives a y capsule of length 2.
HPHYXMESH VqBulletPhysics::CreateCapsuleMeshFromExtent(float x0, float y0, float z0, float x1, float y1, float z1,
                                                       float radius)
{
    const float ends[6] = {x0, y0, z0, x1, y1, z1};
    if (!FiniteFloats(ends, 6) || !IsFiniteFloat(radius)) return nullptr;
    int axis;
    float length;
    if (z0 > FLT_MIN || z1 > FLT_MIN) {
        axis = 2;
        length = std::fabs(z1 - z0);
    } else if (y0 > FLT_MIN) {
        axis = 1;
        length = std::fabs(y1 - y0);
    } else if (x0 > FLT_MIN) {
        axis = 0;
        length = std::fabs(x1 - x0);
    } else {
        return nullptr;
    }
    if (!(radius > 0.0f)) return nullptr;
    // The axis is 0, 1 or 2 by now, so MakeCapsule cannot return null here.
    return RegisterShape(MakeCapsule(axis, radius, length), nullptr);
}

bool VqBulletPhysics::ReleasePhyxMesh(HPHYXMESH hPhyxMesh)
{
    if (!KnownMesh(hPhyxMesh)) return false;
    if (hPhyxMesh->refCount > 0) {
        // Freed now, the shape would be read by the actors and regions still made from it.
        PhyxDiag("Some Actor still use this HPHYXMESH, be sure to RemovePhyxActor first!");
        return false;
    }
    // The record leaves both containers before it is freed, so a second release of the same handle
    // fails in KnownMesh. The shape is deleted first because it refers to the mesh data and the
    // tree.
    m_mapMeshes.erase(hPhyxMesh->shape);
    m_setMeshes.erase(hPhyxMesh);
    delete hPhyxMesh->shape;
    delete hPhyxMesh->meshData;
    // This releases the whole aligned copy that CreateTriangleMesh made, because the tree begins
    // at its first byte.
    btAlignedFree(hPhyxMesh->ownedBvh);
    delete hPhyxMesh;
    return true;
}

// Builds a new shape whose size is the source's times s and leaves the source as it was. The
// caller owns the copy. Null means a refused factor or a shape type that cannot be scaled.
btCollisionShape* VqBulletPhysics::ScaledCopy(btCollisionShape* source, float s)
{
    // A mirrored primitive would turn its bounds inside out.
    if (!source || !(s > 0) || !PhyxUsableScale(s)) {
        PhyxDiag("Bad param [pSrcShape/fScale] pass in ScaledCopy!");
        return nullptr;
    }
    btCollisionShape* copy = nullptr;
    switch (source->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        auto* box = static_cast<btBoxShape*>(source);
        copy = new btBoxShape(box->getImplicitShapeDimensions() * s);
        break;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
        auto* hull = static_cast<btConvexHullShape*>(source);
        // Bullet stores hull points as padded btVector3 values, so the stride is that size and not
        // three floats. The points are taken unscaled and the factor is applied as local scaling.
        auto* scaled = new btConvexHullShape(&hull->getUnscaledPoints()->getX(), hull->getNumPoints(), sizeof(btVector3));
        scaled->setLocalScaling(btVector3(s, s, s));
        copy = scaled;
        break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        auto* sphere = static_cast<btSphereShape*>(source);
        copy = new btSphereShape(sphere->getRadius() * s);
        break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        auto* capsule = static_cast<btCapsuleShape*>(source);
        // getHalfHeight is half the cylinder and MakeCapsule wants all of it: radius 0.5 and half
        // height 1.5 at factor 2 become radius 1 and length 6.
        copy = MakeCapsule(capsule->getUpAxis(), capsule->getRadius() * s, 2 * capsule->getHalfHeight() * s);
        break;
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE:
        // The scaled shape is a thin wrapper that keeps reading the source's triangles and tree,
        // so the source must outlive it; the actor's hold on refCount sees to that.
        copy = new btScaledBvhTriangleMeshShape(static_cast<btBvhTriangleMeshShape*>(source), btVector3(s, s, s));
        break;
    case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE: {
        auto* scaled = static_cast<btScaledBvhTriangleMeshShape*>(source);
        // A wrapper can only wrap a plain triangle mesh, so the child is wrapped again with the
        // factors multiplied: 2 followed by 3 gives 6. The scaling is uniform, so x stands for all
        // three axes.
        const float f = scaled->getLocalScaling().x() * s;
        copy = new btScaledBvhTriangleMeshShape(scaled->getChildShape(), btVector3(f, f, f));
        break;
    }
    // Planes end up here, so an actor made from a plane mesh with scale 2 is refused.
    default:
        PhyxDiag("Do not scale Bullet Shape Type [%d]!", source->getShapeType());
        return nullptr;
    }
    copy->setMargin(m_fConvexMargin);
    copy->setUserPointer(source->getUserPointer());
    return copy;
}

// The group, 0 to 31, picks a table row, and the row decides whether the body is dynamic,
// kinematic or static and what it collides with. The checks and the scaled copy come before the
// record is allocated and the mesh counted, so a null return leaves nothing to undo.
HPHYXACTOR VqBulletPhysics::CreatePhyxActor(PhyxActorDesc desc)
{
    if (!KnownMesh(desc.mesh) || desc.group < 0 || static_cast<uint32_t>(desc.group) >= PHYX_GROUP_MAX ||
        !PhyxUsablePose(desc.position, desc.rotation) || !(desc.scale > 0) || !PhyxUsableScale(desc.scale)) {
        PhyxDiag("Bad param [hPhyxMesh/nGameGroup/position/rotation/fScale] pass in CreatePhyxActor!");
        return nullptr;
    }
    btCollisionShape* shape = desc.mesh->shape;
    bool owns = false;
    // A scale of 1.005 counts as 1 and shares the mesh's shape; 1.02 gets its own copy.
    if (std::fabs(desc.scale - 1.0f) > kScaleTolerance) {
        shape = ScaledCopy(shape, desc.scale);
        if (!shape) return nullptr;
        owns = true;
    }
    auto* record = new PhyxActorRecord();
    record->userData = desc.userData;
    record->shape = shape;
    record->ownsShape = owns;
    record->mesh = desc.mesh;
    // Counted even when the actor owns its shape, because a scaled triangle mesh still reads the
    // original.
    desc.mesh->refCount++;

    const PhyxGroupEntry& row = m_pGroupTable->m_Rows[desc.group];
    btTransform transform(FromWxyz(desc.rotation), btVector3(desc.position[0], desc.position[1], desc.position[2]));
    float mass = 0.0f;
    btVector3 inertia(0, 0, 0);
    // Only dynamic bodies get mass, inertia and a motion state. The others keep mass 0, which
    // Bullet treats as immovable by forces, and GetPhyxActorPose reads them from the body itself.
    if (row.dynamic) {
        record->tag = VQ_ACTOR_DYNAMIC;
        mass = 1.0f;
        shape->calculateLocalInertia(mass, inertia);
        record->motionState = new btDefaultMotionState(transform);
    } else {
        record->tag = row.kinematic ? VQ_ACTOR_KINEMATIC : VQ_ACTOR_STATIC;
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, record->motionState, shape, inertia);
    info.m_friction = 0.5f;
    info.m_restitution = 0.4f;
    if (row.dynamic) info.m_linearDamping = 0.05f;
    // Bullet takes the start pose from the motion state if there is one; without this line static
    // and kinematic bodies would start at the identity.
    info.m_startWorldTransform = transform;
    record->body = new btRigidBody(info);
    if (row.kinematic) {
        // Mass 0 made Bullet mark the body static, so that flag is swapped for the kinematic one.
        // It happens before addRigidBody, which sorts bodies by the static flag.
        record->body->setCollisionFlags((record->body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                                        ~btCollisionObject::CF_STATIC_OBJECT);
    }
    record->body->setUserPointer(record);
    m_pDynamicsWorld->addRigidBody(record->body, NarrowFilter(row.groupBit), NarrowFilter(row.collideMask));
    m_setActors.insert(record);
    ++m_nActorCount;
    return record;
}

// Writes a row-major 4 by 4 matrix with the translation in elements 3, 7 and 11. A dynamic actor
// is read from its motion state, which Bullet fills with the pose interpolated between fixed
// steps.
bool VqBulletPhysics::GetPhyxActorPose(HPHYXACTOR hPhyxActor, float out[16])
{
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    if (!actor || !out) return false;
    btTransform transform;
    if (actor->tag == VQ_ACTOR_DYNAMIC) {
        if (!actor->motionState) return false;
        actor->motionState->getWorldTransform(transform);
    } else {
        transform = actor->body->getWorldTransform();
    }
    const btMatrix3x3& r = transform.getBasis();
    const btVector3& o = transform.getOrigin();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) out[row * 4 + col] = r[row][col];
        out[row * 4 + 3] = o[row];
    }
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
    return true;
}

bool VqBulletPhysics::SetPhyxActorScale(HPHYXACTOR hPhyxActor, float scale)
{
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    if (!actor) return false;
    btCollisionShape* copy = ScaledCopy(actor->shape, scale);
    if (!copy) return false;
    // The body gets the new shape before the old one is deleted, so it does not point at freed
    // memory. The old shape is freed only if the actor owned it; otherwise it belongs to the mesh.
    actor->body->setCollisionShape(copy);
    if (actor->ownsShape) delete actor->shape;
    actor->shape = copy;
    actor->ownsShape = true;
    return true;
}

bool VqBulletPhysics::SetPhyxActorPose(HPHYXACTOR hPhyxActor, const Vector3* position, const float rotation[4])
{
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    if (!actor || !position || !rotation || !PhyxUsablePose(*position, rotation)) return false;
    const btTransform transform(FromWxyz(rotation), btVector3(position->x, position->y, position->z));
    actor->body->setWorldTransform(transform);
    // Without this a dynamic actor would report its old pose from GetPhyxActorPose until the next
    // step wrote the motion state.
    if (actor->motionState) actor->motionState->setWorldTransform(transform);
    // Keeps Bullet from putting the moved body to sleep.
    actor->body->setActivationState(DISABLE_DEACTIVATION);
    return true;
}

Vector3 VqBulletPhysics::GetPhyxActorLinearVelocity(HPHYXACTOR hPhyxActor)
{
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    if (!actor) return Vector3();
    const int state = actor->body->getActivationState();
    // A body that is asleep or out of the simulation reports the default vector, as an unknown
    // handle does, whatever velocity Bullet still stores.
    if (state == ISLAND_SLEEPING || state == DISABLE_SIMULATION) return Vector3();
    const btVector3& v = actor->body->getLinearVelocity();
    return Vector3(v.x(), v.y(), v.z());
}

int VqBulletPhysics::GetPhyxActorType(void* handle)
{
    // Only records this world still holds are read.
    const bool known = ValidActor(handle) || m_setTerrains.count(static_cast<PhyxTerrainRecord*>(handle)) ||
                       KnownRegion(handle) || m_setControllers.count(static_cast<PhyxControllerRecord*>(handle));
    if (!known) return 0;
    // The results are a numbering of their own, not the tags: a dynamic actor, tag 3, returns 1
    // and a region, tag 9, returns 6. Reading the tag through the header relies on these records
    // beginning with it.
    switch (static_cast<PhyxRecordHeader*>(handle)->tag) {
    case VQ_ACTOR_STATIC: return 1;
    case VQ_ACTOR_KINEMATIC: return 3;
    case VQ_ACTOR_DYNAMIC: return 1;
    case VQ_ACTOR_TERRAIN: return 4;
    case VQ_ACTOR_ROLE: return 4;
    case VQ_ACTOR_REGION: return 6;
    default: return 0;
    }
}

void* VqBulletPhysics::GetPhyxActorUserData(HPHYXACTOR hPhyxActor)
{
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    return actor ? actor->userData : nullptr;
}

void VqBulletPhysics::RemovePhyxActor(HPHYXACTOR hPhyxActor)
{
    if (!hPhyxActor) return;
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    if (!actor) {
        PhyxDiag("Bad param [hPhyxActor] pass in RemovePhyxActor!");
        return;
    }
    // The mesh pointer is still good here, since the mesh cannot be released while this actor is
    // counted.
    if (--actor->mesh->refCount < 0) PhyxDiag("Phyx Mesh Reference Count less than 0, something is wrong!!!");
    // Joints would keep pointers to the body; a registration would keep its broadphase handle,
    // which Bullet hands to the next object.
    RemoveJointsOf(actor->body);
    UnregisterActorCollisionEvent(actor);
    // The body leaves the world before its shape, motion state and memory go, because the world
    // reads all three while it holds the body.
    m_pDynamicsWorld->removeRigidBody(actor->body);
    if (actor->ownsShape) delete actor->shape;
    delete actor->motionState;
    delete actor->body;
    m_setActors.erase(actor);
    --m_nActorCount;
    delete actor;
}

}  // namespace zeph
