/*
 * Declares the world object that turns opaque handles into Bullet objects. Creating calls return
 * pointers to records, or for joints the Bullet constraint itself, and the world keeps its live
 * ones in sets and maps. Later calls look a handle up there before reading it, so a stale one is
 * refused. The group table supplies the filter bits, while the two listeners carry contacts and
 * region overlaps from Bullet's callbacks to the caller's sinks. Init must run before the world is
 * used, and Release ends its life.
 */
#pragma once
// The physics world on Bullet: VqBulletPhysics and the records behind its handles. Private to
// this folder; the rest of the module sees IQ7PhyxWorld only.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/src/phyXBullet/IQ7PhyxWorld.h"

namespace zeph {

// Bullet keeps 32-bit filter fields; the world's groups behave as the 16-bit signed fields they
// were made for, so every filter value is narrowed (and sign-extended) on its way in.
inline int NarrowFilter(uint32_t bits) { return static_cast<int16_t>(static_cast<uint16_t>(bits)); }

// One group's filter. Two objects can collide in Bullet's default filter when each one's bit is in
// the other's mask, so a mask alone states just half of the agreement.
struct PhyxGroupEntry {
    uint32_t groupBit = 0;
    uint32_t collideMask = 0;
    // This flag and the next are set as a pair by SetCollisionGroupFlags and take no part in the
    // masks.
    bool dynamic = false;
    bool kinematic = false;
};

class PhyxGroupTable {
public:
    PhyxGroupTable();
    // Indexed by group number, so callers must check it against PHYX_GROUP_MAX first. Changing a
    // row does not reach objects already in the world; SetGroupCollision updates those itself.
    PhyxGroupEntry m_Rows[PHYX_GROUP_MAX];
};

// Every record behind a handle starts with its tag and the caller's pointer-sized user value.
struct PhyxRecordHeader {
    // Tells what kind of record this is. Code holding only a header must look at it before casting
    // to a fuller type.
    int32_t tag = 0;
    // Carried for the caller and not owned. Contact events pass it on as an integer.
    void* userData = nullptr;
};

// Owned copies of a triangle mesh's vertices and 16-bit indices.
class VQ_STRIDING_MESH_DATA : public btTriangleIndexVertexArray {
public:
    // Takes both vectors by value, so a caller can move its buffers in or keep its own copy.
    VQ_STRIDING_MESH_DATA(std::vector<float> vertices, std::vector<uint16_t> indices);
    const std::vector<float>& Vertices() const { return m_vVertices; }
    const std::vector<uint16_t>& Indices() const { return m_vIndices; }

private:
    // Bullet's index-vertex array stores plain pointers to the data, not copies. These vectors
    // must therefore keep their size and stay alive as long as a shape uses them.
    std::vector<float> m_vVertices;
    // Sixteen bits reach vertices 0 to 65535 at most.
    std::vector<uint16_t> m_vIndices;
};

// What a mesh handle points to. The shape can be shared by several actors and regions, so it must
// not be deleted while refCount is above zero.
struct PhyxMeshRecord {
    btCollisionShape* shape = nullptr;
    // Read by the shape while it lives, so it is freed after the shape.
    VQ_STRIDING_MESH_DATA* meshData = nullptr;
    int refCount = 0;  // live actors and regions made from this mesh
    // Freed with btAlignedFree, not delete, and after the shape; null when there is no such tree.
    btOptimizedBvh* ownedBvh = nullptr;
};

struct PhyxActorRecord : PhyxRecordHeader {
    btRigidBody* body = nullptr;
    btCollisionShape* shape = nullptr;
    // Tells whether the shape belongs to this actor or is borrowed from its mesh record, which
    // decides who deletes it.
    bool ownsShape = false;
    PhyxMeshRecord* mesh = nullptr;
    btDefaultMotionState* motionState = nullptr;
};

struct PhyxTerrainRecord : PhyxRecordHeader {
    int countX = 0;
    int countY = 0;
    float cellSize = 0;
    // Bullet's heightfield shape keeps a pointer to the samples it is given instead of copying
    // them, so samples it reads from here must not be resized or freed before the shape.
    std::vector<float> heights;
    btHeightfieldTerrainShape* shape = nullptr;
    btRigidBody* body = nullptr;
};

// Pointers are enough in the records, so the forward declarations keep the role controller's
// header out of this one.
class VqRegionGhostObject;
class VqBulletRoleController;

struct PhyxControllerRecord : PhyxRecordHeader {
    VqBulletRoleController* controller = nullptr;  // owned
};

// What a region handle points to. The ghost's user pointer leads back to this record, and the two
// are created and deleted together.
struct PhyxRegionRecord : PhyxRecordHeader {
    VqRegionGhostObject* ghost = nullptr;
    // Borrowed from the caller: it is never deleted here and must outlive the region. It may be
    // null.
    IQ7PhyxWorld::IRegionEvent* sink = nullptr;
    PhyxMeshRecord* mesh = nullptr;  // the mesh a region made from a mesh uses, null for a box
};

// Hooks Bullet's own calls for pairs that begin and end and turns them into events, so a region
// needs no polling. The events run inside broadphase work, in the middle of a step or of adding or
// removing an object.
class VqRegionGhostObject : public btPairCachingGhostObject {
public:
    VqRegionGhostObject(btCollisionShape* shape, const btTransform& transform, IQ7PhyxWorld::IRegionEvent* sink,
                        bool ownsShape);
    ~VqRegionGhostObject() override;
    void addOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btBroadphaseProxy* thisProxy) override;
    void removeOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btDispatcher* dispatcher,
                                         btBroadphaseProxy* thisProxy) override;

private:
    IQ7PhyxWorld::IRegionEvent* m_pSink;
    bool m_bOwnsShape;
};

// Maps registered actors (by broadphase handle) to their contact sinks.
class VqCollisionListener {
public:
    // Construction and destruction maintain the process-wide contact hook, so a listener is active
    // from the moment it exists.
    VqCollisionListener();
    virtual ~VqCollisionListener();
    void OnContactAdded(btManifoldPoint& point, const btCollisionObject* first, const btCollisionObject* second);
    // A proxy lasts only while its object is in the world, so an entry has to be erased before the
    // body leaves it; a body added again has a new proxy and needs a new registration. The sinks
    // are borrowed.
    std::map<const btBroadphaseProxy*, IQ7PhyxWorld::IActorCollisionEvent*> m_mapSinks;
};

// Holds the regions of one world. It owns both sides of each map entry while they are in the map,
// and its destructor frees what is left.
class VqRegionListener {
public:
    virtual ~VqRegionListener();
    std::map<VqRegionGhostObject*, PhyxRegionRecord*> m_mapRegions;
};

class VqBulletPhysics final : public IQ7PhyxWorld {
public:
    // Leaves the Bullet pointers null. An object made this way is unusable until Init has run,
    // which CreateVqBulletPhysics sees to.
    VqBulletPhysics() = default;
    bool Init();

    // Deletes the object, so neither the world nor a handle from it may be used afterwards.
    void Release() override;
    void SetWorldParams(const PhyxWorldParams* params) override;

    HPHYXMESH CreateTriangleMesh(int nPolygonSoupVertices, const float* pVertices, int nTrianglePrims,
                                 const uint16_t* pTrianglePrims, const PhyxBvhData* prebuilt) override;
    HPHYXMESH CreateConvexMesh(int nPolygonSoupVertices, const float* pVertices, int unused) override;
    HPHYXMESH CreateBoxMesh(float x, float y, float z) override;
    HPHYXMESH CreateSphereMesh(float radius) override;
    HPHYXMESH CreatePlaneMesh(float nx, float ny, float nz, float constant) override;
    HPHYXMESH CreateCapsuleMesh(float height, float radius, int axis) override;
    HPHYXMESH CreateCapsuleMeshFromExtent(float x0, float y0, float z0, float x1, float y1, float z1,
                                          float radius) override;
    bool ReleasePhyxMesh(HPHYXMESH hPhyxMesh) override;
    HPHYXACTOR CreatePhyxActor(PhyxActorDesc desc) override;
    bool GetPhyxActorPose(HPHYXACTOR hPhyxActor, float out[16]) override;
    bool SetPhyxActorScale(HPHYXACTOR hPhyxActor, float scale) override;
    bool SetPhyxActorPose(HPHYXACTOR hPhyxActor, const Vector3* position, const float rotation[4]) override;
    Vector3 GetPhyxActorLinearVelocity(HPHYXACTOR hPhyxActor) override;
    int GetPhyxActorType(void* handle) override;
    void* GetPhyxActorUserData(HPHYXACTOR hPhyxActor) override;
    bool RaycastPhyxActor(HPHYXACTOR hPhyxActor, const Vector3* from, const Vector3* to, PhyxRayHit* out) override;
    void RemovePhyxActor(HPHYXACTOR hPhyxActor) override;
    void* CreatePhyxController(const Vector3* min, const Vector3* max, const Vector3* position, uint32_t unused,
                               int32_t userValue) override;
    void ReleasePhyxController(void* hController) override;
    void SetPhyxControllerPosition(void* hController, const Vector3* centre) override;

    bool SetTerrainParams(int reserved, int width, int height, float cellSize) override;
    HPHYXTERRAIN CreatePhyxTerrain(PhyxTerrainDesc desc) override;
    void RemovePhyxTerrain(HPHYXTERRAIN hTerrain) override;
    bool GetTerrainHeight(float x, float y, float* out) override;
    bool GetTerrainHeightFiltered(float x, float y, float* out) override;
    bool RaycastClosest(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out) override;
    int RaycastAll(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out, int maxHits) override;
    bool RaycastClosestEx(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out) override;
    Vector3 MoveRoleController(void* hController, Vector3* move, float fMoveTime, RoleMoveResult* result) override;
    bool ResizePhyxController(void* hController, const Vector3* min, const Vector3* max) override;
    bool SetPhyxControllerGravity(void* hController, bool enable) override;

    // The two reserved queries have no function behind them: they ignore their arguments and
    // answer false.
    bool ReservedQueryA(uint32_t, uint32_t) override { return false; }
    bool ReservedQueryB(uint32_t, uint32_t) override { return false; }
    // The argument is ignored; the step length comes from the system's millisecond timer.
    void Simulate(float unused) override;
    void SetCollisionGroupFlags(uint32_t group, const bool flags[2]) override;
    void SetGroupCollision(uint32_t fromGroup, uint32_t toGroup, bool enable) override;
    void* GetDebugData() override { return nullptr; }
    float SetupCollisionCamera(float nearDistance, float fovDegrees, float aspect) override;
    bool CastCamera(const Vector3* eye, const Vector3* target, Vector3* out) override;

    bool SetDynamicActorPhysics(HPHYXACTOR hPhyxActor, const DynamicActorDesc* desc) override;
    bool ApplyPhyxActorImpulse(HPHYXACTOR hPhyxActor, const Vector3* impulse) override;
    bool ApplyPhyxActorForce(HPHYXACTOR hPhyxActor, const Vector3* force, uint32_t unused) override;

    bool RegisterActorCollisionEvent(HPHYXACTOR hPhyxActor, IActorCollisionEvent* sink) override;
    bool UnregisterActorCollisionEvent(HPHYXACTOR hPhyxActor) override;
    HPHYXREGION CreateGhostRegion(const Vector3* min, const Vector3* max, uint32_t group,
                                  IRegionEvent* sink) override;
    HPHYXREGION CreateGhostRegionFromMesh(HPHYXMESH mesh, const Vector3* position, const float rotation[4],
                                          uint32_t group, IRegionEvent* sink) override;
    bool SetGhostRegionPose(HPHYXREGION region, const Vector3* position, const float rotation[4]) override;
    bool RemoveGhostRegion(HPHYXREGION region) override;

    // The debug drawing calls do nothing, so a caller may leave them in place.
    void InitDebugDraw() override {}
    void SetDebugDrawer(IGamePhyXDraw*) override {}
    void DebugDraw(uint32_t) override {}

    HPHYXJOINT AddPoint2PointConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA, const Vector3* pivotB,
                                        const Point2PointDesc* desc) override;
    HPHYXJOINT AddHingeConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA, const Vector3* pivotB,
                                  const Vector3* axisA, const Vector3* axisB, const HingeDesc* desc) override;
    HPHYXJOINT AddConeTwistConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA, const Vector3* pivotB,
                                      const float rotationA[4], const float rotationB[4],
                                      const ConeTwistDesc* desc) override;
    HPHYXJOINT AddSliderConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA, const Vector3* pivotB,
                                   const Vector3* axisA, const Vector3* axisB, const SliderDesc* desc) override;
    // Creates nothing and returns null, the same answer the other Add functions give on refusal.
    HPHYXJOINT AddReservedConstraint(void*, void*, void*, void*, void*, void*) override { return nullptr; }
    bool RemoveConstraint(HPHYXJOINT joint) override;

    // Inspection for tests and the leak report.
    int GetMeshCount() const { return static_cast<int>(m_mapMeshes.size()); }
    // Reads a counter kept beside m_setActors, so code that changes the set has to keep the two in
    // step.
    int GetActorCount() const { return m_nActorCount; }
    int GetTerrainCount() const { return m_nTerrainCount; }
    int GetControllerCount() const { return static_cast<int>(m_setControllers.size()); }
    // Returns null for a handle that is unknown or carries another tag. The controller stays owned
    // by its record and is gone after ReleasePhyxController.
    VqBulletRoleController* GetController(void* hController) const;
    // Dereferences the table, so it is valid only between Init and Release.
    const PhyxGroupTable& GetGroupTable() const { return *m_pGroupTable; }
    btDiscreteDynamicsWorld* GetDynamicsWorld() const { return m_pDynamicsWorld; }
    float GetCameraRadius() const { return m_fCameraRadius; }

private:
    // Private, so outside code cannot delete the world or place it on the stack; Release is the
    // one way to end it.
    ~VqBulletPhysics() override = default;
    HPHYXMESH RegisterShape(btCollisionShape* shape, VQ_STRIDING_MESH_DATA* data);
    btCollisionShape* ScaledCopy(btCollisionShape* source, float s);
    PhyxActorRecord* ValidActor(void* handle) const;
    PhyxMeshRecord* KnownMesh(HPHYXMESH handle) const;
    PhyxRegionRecord* KnownRegion(void* handle) const;
    btRigidBody* JointBody(void* handle) const;
    HPHYXJOINT AddJoint(btTypedConstraint* joint, bool disableCollision);
    // To be called before a body is deleted: constraints hold references to their bodies and would
    // otherwise be left dangling.
    void RemoveJointsOf(btRigidBody* body);
    bool FilteredRay(const Vector3& from, const Vector3& to, uint32_t mask, PhyxRayHit* out);
    bool VerticalRay(float x, float y, uint32_t mask, float* out);

    btVector3 m_vWorldMin{-65536, -65536, -65536};
    btVector3 m_vWorldMax{65536, 65536, 65536};
    // This pointer and the ones down to the pair callback are owned: Init creates them and Release
    // deletes them in an order that respects their use of each other.
    btBroadphaseInterface* m_pBroadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_pSolver = nullptr;
    btDefaultCollisionConfiguration* m_pCollisionConfig = nullptr;
    btCollisionDispatcher* m_pDispatcher = nullptr;
    btDiscreteDynamicsWorld* m_pDynamicsWorld = nullptr;
    PhyxGroupTable* m_pGroupTable = nullptr;
    btGhostPairCallback* m_pGhostPairCallback = nullptr;  // tells ghosts of their pairs
    // Both margins can be replaced through SetWorldParams, which does not revisit shapes that
    // already exist.
    float m_fConvexMargin = 0.04f;
    float m_fConcaveMargin = 0.0f;
    // Keyed by shape, so a mesh record can be found from its Bullet shape. Release frees the
    // entries that remain.
    std::map<btCollisionShape*, PhyxMeshRecord*> m_mapMeshes;
    std::set<PhyxMeshRecord*> m_setMeshes;  // the live records, to test a handle without reading it
    std::set<PhyxActorRecord*> m_setActors;
    std::set<PhyxTerrainRecord*> m_setTerrains;
    // The test for a valid joint handle, as joints have no record or tag of their own.
    std::set<btTypedConstraint*> m_setJoints;
    std::set<PhyxControllerRecord*> m_setControllers;
    // Millisecond time of the last step; zero means that Simulate has not been called yet.
    uint32_t m_nLastStepTick = 0;
    int m_nActorCount = 0;
    int m_nTerrainCount = 0;
    int m_nTerrainReserved = 0;
    int m_nTerrainWidth = 0;
    int m_nTerrainHeight = 0;
    float m_fTerrainCellSize = 0.0f;
    float m_fCameraRadius = 0.0f;
    // Both listeners are owned and live from Init to Release. They are deleted after the dynamics
    // world, whose teardown could still reach them.
    VqCollisionListener* m_pCollisionListener = nullptr;
    VqRegionListener* m_pRegionListener = nullptr;
};

}  // namespace zeph
