#pragma once
// The game physics layer: integer handles over the physics world, actor and region
// descriptions from which world objects are made and remade, and contacts recorded during a
// step and delivered after it. One instance per process; main thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/src/phyXBullet/IQ7PhyxWorld.h"

struct RigidBodyEntry;

namespace zeph {

class IGamePhyXContactListener {
public:
    virtual ~IGamePhyXContactListener() = default;
    virtual void OnContact(void* first, void* second, float x, float y, float z, float nx, float ny, float nz) = 0;
};

class IGamePhyXRegionCallback {
public:
    virtual ~IGamePhyXRegionCallback() = default;
    virtual void OnEnter(int region, int desc) = 0;
    virtual void OnLeave(int region, int desc) = 0;
};

// The process-wide contact hook; nothing in the program installs one.
IGamePhyXContactListener*& GamePhyXContactListener();

struct ActorDesc {
    HPHYXACTOR m_hActor = nullptr;
    int m_nShape = 0;
    int m_nGroup = 0;
    float m_fScale = 1.0f;
    float m_vPos[3] = {0, 0, 0};
    float m_vRot[4] = {1, 0, 0, 0};  // w, x, y, z
    void* m_pNode = nullptr;
    bool m_bContactEvents = false;  // registered for contact events
};

struct RegionDesc {
    HPHYXREGION m_hRegion = nullptr;
    int m_nShape = 0;
    float m_vPos[3] = {0, 0, 0};
    float m_vRot[4] = {1, 0, 0, 0};
    IGamePhyXRegionCallback* m_pCallback = nullptr;
};

struct ContactRecord {
    int m_nFirst = 0;
    int m_nSecond = -1;
    float m_vPoint[3] = {0, 0, 0};
    float m_vNormal[3] = {0, 0, 0};
    intptr_t m_nOtherUser = 0;
};

class CActorCollisionEvent : public IQ7PhyxWorld::IActorCollisionEvent {
public:
    void OnActorContact(void* self, void* other, intptr_t otherUserValue, float x, float y, float z, float nx, float ny,
                        float nz) override;
};

// Region events arrive from inside Bullet's pair handling; they are queued and handed to the
// region callbacks once the world call has returned, so a callback may release regions and
// actors freely. They are named by handle as they arrive: the leave events of a released
// actor or region still name it when they are delivered.
class CRegionEvent : public IQ7PhyxWorld::IRegionEvent {
public:
    void OnRegionEnter(void* region, void* other) override;
    void OnRegionLeave(void* region, void* other) override;
};

class IGamePhyX {
public:
    virtual ~IGamePhyX() = default;
};

class CGamePhyX : public IGamePhyX {
public:
    CGamePhyX() = default;
    ~CGamePhyX() override;
    CGamePhyX(const CGamePhyX&) = delete;
    CGamePhyX& operator=(const CGamePhyX&) = delete;

    int Init();
    void Shutdown();
    int Update(float rate);

    bool LoadShapeFile(int* out, const char* path, const Vector3* scale);
    bool CreateMeshShape(int* out, const Vector3* scale, const RigidBodyEntry* entry);
    int CreateBox(int* out, float x, float y, float z);
    int CreateSphere(int* out, float radius);
    int CreatePlane(int* out, float nx, float ny, float nz, float constant);
    int CreateCapsule(int* out, float height, float radius);
    // Refused (false, the shape kept) while actors or regions still use it.
    bool ReleaseShape(int shape);

    int CreateActorDesc(int* out, int shape);
    int SetDescGroup(int desc, int group);
    int SetDescPosition(int desc, float x, float y, float z);
    int SetDescScale(int desc, float scale);
    int SetDescNode(int desc, void* node);
    int CreateActor(int desc);
    void ReleaseActor(int desc);
    void RemoveDesc(int desc);
    int GetActorPosition(int desc, float* x, float* y, float* z);
    int GetActorRotation(int desc, float* x, float* y, float* z, float* w);
    int GetDescScale(int desc, float* out);
    int SetScale(int desc, float scale);
    int SetActorPose(int desc, const Vector3* position, const float rotation[4]);
    bool RaycastActor(int desc, const Vector3* from, const Vector3* to, PhyxRayHit* out);

    bool RegisterContactEvents(int desc);
    bool UnregisterContactEvents(int desc);

    void SetupCamera(float nearDistance, float fovDegrees, float aspect);
    bool CastCamera(const Vector3* eye, const Vector3* target, Vector3* out);
    bool RaycastClosest(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out);
    int RaycastAll(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out, int maxHits);
    bool RaycastEx(const Vector3* from, const Vector3* to, PhyxRayHit* out);

    // Role controllers (the world's, under integer handles).
    int CreateController(int* out, const Vector3* min, const Vector3* max, const Vector3* position, uint32_t unused,
                         int32_t userValue);
    void ReleaseController(int controller);
    // flags gets the movement state, also when the time moves nothing.
    int MoveController(Vector3* out, int controller, const Vector3* move, float time, int* flags);

    int CreateRegionDesc(int* out, int shape);
    void SetRegionPosition(int region, float x, float y, float z);
    void SetRegionRotation(int region, float x, float y, float z, float w);
    void SetRegionCallback(int region, IGamePhyXRegionCallback* callback);
    int CreateRegion(int region);
    bool ReleaseRegion(int region);
    void RemoveRegionDesc(int region);

    int FindActorHandle(const void* worldActor) const;

    bool SetTerrainParams(int reserved, int width, int height, float cellSize);
    HPHYXTERRAIN CreateTerrain(PhyxTerrainDesc desc);
    void RemoveTerrain(HPHYXTERRAIN terrain);

    void InitDebugDraw();
    void SetDebugDrawer(IGamePhyXDraw* drawer);
    void DebugDraw(uint32_t flags);

    // Called by the sinks.
    void RecordContact(void* self, void* other, intptr_t otherUser, const float point[3], const float normal[3]);
    void QueueRegionEvent(bool enter, void* region, void* other);

    IQ7PhyxWorld* GetWorld() const { return m_pWorld; }
    int GetContactCount() const { return static_cast<int>(m_vContacts.size()); }
    bool IsDispatching() const { return m_bDispatching; }

private:
    static int NextHandle(int& counter);
    int StoreShape(int* out, HPHYXMESH mesh);
    // False, with a log line, for a scale that is no size.
    static bool UsableActorScale(int desc, float scale);
    ActorDesc* Desc(int desc);
    RegionDesc* Region(int region);
    void DeliverContacts();
    void DeliverRegionEvents();
    void ClearContacts();

    int m_nShapeCounter = 0;
    std::map<int, HPHYXMESH> m_mapShapes;
    int m_nDescCounter = 0;
    std::map<int, ActorDesc> m_mapDescs;
    int m_nControllerCounter = 0;
    std::map<int, void*> m_mapControllers;
    CActorCollisionEvent* m_pCollisionEvent = nullptr;
    std::vector<ContactRecord*> m_vContacts;
    CRegionEvent* m_pRegionEvent = nullptr;
    int m_nRegionCounter = 0;
    std::map<int, RegionDesc> m_mapRegions;
    IQ7PhyxWorld* m_pWorld = nullptr;
    std::vector<int> m_vDeferredRemovals;
    std::vector<int> m_vDeferredReleases;
    std::vector<std::pair<int, float>> m_vDeferredScales;
    struct RegionEventRecord {
        bool enter;
        int region;  // region handle, -1 for a region the layer does not know
        int desc;    // description handle of the other body, or -1
        const void* worldRegion;  // the world's objects, only to name those made during a call
        const void* worldOther;
    };
    // Events raised while the world made a region or actor came before it had its handle.
    void NameNewObjectInEvents(size_t firstEvent, const void* worldRegion, int region, const void* worldActor,
                               int desc);
    std::vector<RegionEventRecord> m_vRegionEvents;
    bool m_bDeliveringRegions = false;
    bool m_bDispatching = false;
};

// The single instance, made and initialised on first call.
CGamePhyX* GetGamePhyX();
// The instance if there is one; never makes one (for teardown paths).
CGamePhyX* PeekGamePhyX();
// Engine shutdown: deletes the instance, which shuts the layer down.
void DeleteGamePhyX();

}  // namespace zeph
