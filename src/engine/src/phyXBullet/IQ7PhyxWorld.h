#pragma once
// The physics world as the game physics layer sees it: one object behind this interface, made
// by CreateVqBulletPhysics and stepped once per frame. Main thread only.
#include "engine/src/phyXBullet/vq_PhyxTypes.h"

namespace zeph {

class IQ7PhyxWorld {
public:
    // Told of every contact point the narrow phase adds or refreshes on a registered actor.
    class IActorCollisionEvent {
    public:
        virtual ~IActorCollisionEvent() = default;
        virtual void OnActorContact(void* self, void* other, intptr_t otherUserValue, float x, float y, float z,
                                    float nx, float ny, float nz) = 0;
    };
    // Told when another object's bounds begin or stop overlapping a ghost region.
    class IRegionEvent {
    public:
        virtual ~IRegionEvent() = default;
        virtual void OnRegionEnter(void* region, void* other) = 0;
        virtual void OnRegionLeave(void* region, void* other) = 0;
    };

    virtual void Release() = 0;
    virtual void SetWorldParams(const PhyxWorldParams* params) = 0;

    virtual HPHYXMESH CreateTriangleMesh(int nPolygonSoupVertices, const float* pVertices, int nTrianglePrims,
                                         const uint16_t* pTrianglePrims, const PhyxBvhData* prebuilt) = 0;
    virtual HPHYXMESH CreateConvexMesh(int nPolygonSoupVertices, const float* pVertices, int unused) = 0;
    virtual HPHYXMESH CreateBoxMesh(float x, float y, float z) = 0;
    virtual HPHYXMESH CreateSphereMesh(float radius) = 0;
    virtual HPHYXMESH CreatePlaneMesh(float nx, float ny, float nz, float constant) = 0;
    virtual HPHYXMESH CreateCapsuleMesh(float height, float radius, int axis) = 0;
    virtual HPHYXMESH CreateCapsuleMeshFromExtent(float x0, float y0, float z0, float x1, float y1, float z1,
                                                  float radius) = 0;
    // Refused (false, nothing freed) while live actors still use the mesh.
    virtual bool ReleasePhyxMesh(HPHYXMESH hPhyxMesh) = 0;
    virtual HPHYXACTOR CreatePhyxActor(PhyxActorDesc desc) = 0;
    virtual bool GetPhyxActorPose(HPHYXACTOR hPhyxActor, float out[16]) = 0;
    virtual bool SetPhyxActorScale(HPHYXACTOR hPhyxActor, float scale) = 0;
    virtual bool SetPhyxActorPose(HPHYXACTOR hPhyxActor, const Vector3* position, const float rotation[4]) = 0;
    virtual Vector3 GetPhyxActorLinearVelocity(HPHYXACTOR hPhyxActor) = 0;
    virtual int GetPhyxActorType(void* handle) = 0;
    virtual void* GetPhyxActorUserData(HPHYXACTOR hPhyxActor) = 0;
    virtual bool RaycastPhyxActor(HPHYXACTOR hPhyxActor, const Vector3* from, const Vector3* to, PhyxRayHit* out) = 0;
    virtual void RemovePhyxActor(HPHYXACTOR hPhyxActor) = 0;

    // Role controllers: a capsule from the bounds standing on the given foot point. Refused (null)
    // for bounds that give no positive radius; a cylinder height below 0 is clamped to 0.
    virtual void* CreatePhyxController(const Vector3* min, const Vector3* max, const Vector3* position,
                                       uint32_t unused, int32_t userValue) = 0;
    virtual void ReleasePhyxController(void* hController) = 0;
    // Sets the capsule centre (not the foot point).
    virtual void SetPhyxControllerPosition(void* hController, const Vector3* centre) = 0;

    // Refused (false) for a width or height below 1 or a cell size not above 0.
    virtual bool SetTerrainParams(int reserved, int width, int height, float cellSize) = 0;
    virtual HPHYXTERRAIN CreatePhyxTerrain(PhyxTerrainDesc desc) = 0;
    virtual void RemovePhyxTerrain(HPHYXTERRAIN hTerrain) = 0;
    virtual bool GetTerrainHeight(float x, float y, float* out) = 0;
    virtual bool GetTerrainHeightFiltered(float x, float y, float* out) = 0;
    virtual bool RaycastClosest(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out) = 0;
    virtual int RaycastAll(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out, int maxHits) = 0;
    virtual bool RaycastClosestEx(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out) = 0;
    // Moves by move (a velocity) over fMoveTime and returns the new foot point. result gets the
    // state; with a time of 0 or less nothing moves and result gets the current state.
    virtual Vector3 MoveRoleController(void* hController, Vector3* move, float fMoveTime, RoleMoveResult* result) = 0;
    virtual bool ResizePhyxController(void* hController, const Vector3* min, const Vector3* max) = 0;
    virtual bool SetPhyxControllerGravity(void* hController, bool enable) = 0;

    virtual bool ReservedQueryA(uint32_t, uint32_t) = 0;
    virtual bool ReservedQueryB(uint32_t, uint32_t) = 0;
    virtual void Simulate(float unused) = 0;
    virtual void SetCollisionGroupFlags(uint32_t group, const bool flags[2]) = 0;
    virtual void SetGroupCollision(uint32_t fromGroup, uint32_t toGroup, bool enable) = 0;
    virtual void* GetDebugData() = 0;
    virtual float SetupCollisionCamera(float nearDistance, float fovDegrees, float aspect) = 0;
    virtual bool CastCamera(const Vector3* eye, const Vector3* target, Vector3* out) = 0;

    virtual bool SetDynamicActorPhysics(HPHYXACTOR hPhyxActor, const DynamicActorDesc* desc) = 0;
    virtual bool ApplyPhyxActorImpulse(HPHYXACTOR hPhyxActor, const Vector3* impulse) = 0;
    virtual bool ApplyPhyxActorForce(HPHYXACTOR hPhyxActor, const Vector3* force, uint32_t unused) = 0;

    virtual bool RegisterActorCollisionEvent(HPHYXACTOR hPhyxActor, IActorCollisionEvent* sink) = 0;
    virtual bool UnregisterActorCollisionEvent(HPHYXACTOR hPhyxActor) = 0;
    virtual HPHYXREGION CreateGhostRegion(const Vector3* min, const Vector3* max, uint32_t group,
                                          IRegionEvent* sink) = 0;
    virtual HPHYXREGION CreateGhostRegionFromMesh(HPHYXMESH mesh, const Vector3* position, const float rotation[4],
                                                  uint32_t group, IRegionEvent* sink) = 0;
    virtual bool SetGhostRegionPose(HPHYXREGION region, const Vector3* position, const float rotation[4]) = 0;
    virtual bool RemoveGhostRegion(HPHYXREGION region) = 0;

    virtual void InitDebugDraw() = 0;
    virtual void SetDebugDrawer(IGamePhyXDraw* drawer) = 0;
    virtual void DebugDraw(uint32_t flags) = 0;

    virtual HPHYXJOINT AddPoint2PointConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA,
                                                const Vector3* pivotB, const Point2PointDesc* desc) = 0;
    virtual HPHYXJOINT AddHingeConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA, const Vector3* pivotB,
                                          const Vector3* axisA, const Vector3* axisB, const HingeDesc* desc) = 0;
    virtual HPHYXJOINT AddConeTwistConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA,
                                              const Vector3* pivotB, const float rotationA[4],
                                              const float rotationB[4], const ConeTwistDesc* desc) = 0;
    virtual HPHYXJOINT AddSliderConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA, const Vector3* pivotB,
                                           const Vector3* axisA, const Vector3* axisB, const SliderDesc* desc) = 0;
    virtual HPHYXJOINT AddReservedConstraint(void*, void*, void*, void*, void*, void*) = 0;
    // A handle the world does not hold (removed, or removed with its actor) is refused.
    virtual bool RemoveConstraint(HPHYXJOINT joint) = 0;

protected:
    virtual ~IQ7PhyxWorld() = default;
};

// A new, initialised world, or null when initialisation fails.
IQ7PhyxWorld* CreateVqBulletPhysics();

}  // namespace zeph
