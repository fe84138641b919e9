/*
 * Puts integer handles over a physics world and keeps descriptions from which actors and regions
 * are made, remade and released. Shapes come first, then a description naming a shape, then the
 * world object built from that description. Update steps the world, then delivers the contacts and
 * region events that the two sinks queued through the single global instance. Changes requested
 * while contacts are being delivered are put off until the delivery loop ends. Region events carry
 * handles worked out when they arrive, so they can still be matched to a callback after the world
 * object has gone.
 */
#include "physics/GamePhyX.h"

#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "types/MathTypes.h"
#include "types/MathUtil.h"
#include "engine/src/phyXBullet/vq_PhyxValues.h"
#include "physics/RigidBody.h"

namespace zeph {

namespace {

// The sinks hold no pointer to the layer and reach it through this one, so events are dropped
// while it is null.
CGamePhyX* s_pGamePhyX = nullptr;

// Bit n stands for group n: 2 + 4 + 8 + 16 = 30.
constexpr uint32_t kRaycastExMask = 30;  // groups 1 to 4
constexpr uint32_t kRegionGroup = 4;
// Capsules made by the layer stand along Z.
constexpr int kCapsuleAxisZ = 2;

}  // namespace

// Returned by reference so that a caller can assign to it to install or remove the listener. While
// it is null, the contacts of each step are discarded undelivered.
IGamePhyXContactListener*& GamePhyXContactListener()
{
    static IGamePhyXContactListener* listener = nullptr;
    return listener;
}

// The result of Init is not passed on: the instance is returned even when no world could be made,
// and its methods then test m_pWorld and report failure or do nothing.
CGamePhyX* GetGamePhyX()
{
    if (!s_pGamePhyX) {
        s_pGamePhyX = new CGamePhyX();
        s_pGamePhyX->Init();
    }
    return s_pGamePhyX;
}

CGamePhyX* PeekGamePhyX() { return s_pGamePhyX; }

// The global is cleared before the delete, so events the world raises during teardown find no
// layer in the sinks and are ignored.
void DeleteGamePhyX()
{
    CGamePhyX* layer = s_pGamePhyX;
    s_pGamePhyX = nullptr;
    delete layer;
}

void CActorCollisionEvent::OnActorContact(void* self, void* other, intptr_t otherUserValue, float x, float y, float z,
                                          float nx, float ny, float nz)
{
    if (!s_pGamePhyX) return;
    const float point[3] = {x, y, z};
    const float normal[3] = {nx, ny, nz};
    s_pGamePhyX->RecordContact(self, other, otherUserValue, point, normal);
}

void CRegionEvent::OnRegionEnter(void* region, void* other)
{
    if (s_pGamePhyX) s_pGamePhyX->QueueRegionEvent(true, region, other);
}

void CRegionEvent::OnRegionLeave(void* region, void* other)
{
    if (s_pGamePhyX) s_pGamePhyX->QueueRegionEvent(false, region, other);
}

CGamePhyX::~CGamePhyX() { Shutdown(); }

// Each kind of object has its own counter, so a shape and an actor description can both be 1001.
// The first handle is 1001, the next 1002; 0 and -1 are therefore free to mean no handle.
int CGamePhyX::NextHandle(int& counter)
{
    counter = counter == 0 ? 1001 : counter + 1;
    return counter;
}

// Can be called again: it makes just what is still absent and returns 1 once a world exists. The
// sinks are made before the world so they are ready for the first registration.
int CGamePhyX::Init()
{
    if (!m_pCollisionEvent) m_pCollisionEvent = new CActorCollisionEvent();
    if (!m_pRegionEvent) m_pRegionEvent = new CRegionEvent();
    if (!m_pWorld) {
        m_pWorld = CreateVqBulletPhysics();
        if (!m_pWorld) return 0;
    }
    // No companion library: nothing would call into it.
    return 1;
}

// Without a world this does nothing, so the destructor may follow an explicit call. The handle
// maps are emptied first, which means events raised by the teardown match no actor or region.
void CGamePhyX::Shutdown()
{
    if (!m_pWorld) return;
    m_mapDescs.clear();
    m_mapShapes.clear();
    m_mapControllers.clear();
    m_mapRegions.clear();
    ClearContacts();
    m_vRegionEvents.clear();
    // The world raises region events while it tears its objects down: the sinks go after it.
    IQ7PhyxWorld* world = m_pWorld;
    // Cleared before the release, so a call that comes back into the layer during it sees no
    // world.
    m_pWorld = nullptr;
    world->Release();
    // The sinks may have queued more events during the release; their world pointers are now
    // stale.
    m_vRegionEvents.clear();
    delete m_pCollisionEvent;
    m_pCollisionEvent = nullptr;
    delete m_pRegionEvent;
    m_pRegionEvent = nullptr;
}

// The rate is in steps per second and is turned into a time step: 50 gives 0.02 s. A zero, tiny or
// negative rate is replaced by 33, about 0.03 s, which also avoids dividing by zero. Contacts are
// delivered before region events, and both after the step has returned.
int CGamePhyX::Update(float rate)
{
    if (!m_pWorld) return 0;
    m_bDispatching = false;
    if (rate <= 0.0001f) rate = 33.0f;
    m_pWorld->Simulate(1.0f / rate);
    DeliverContacts();
    DeliverRegionEvents();
    return 1;
}

// The pointer goes into a map node, so it stays valid while other descriptions are added or
// removed, until this one is erased.
ActorDesc* CGamePhyX::Desc(int desc)
{
    auto found = m_mapDescs.find(desc);
    return found == m_mapDescs.end() ? nullptr : &found->second;
}

RegionDesc* CGamePhyX::Region(int region)
{
    auto found = m_mapRegions.find(region);
    return found == m_mapRegions.end() ? nullptr : &found->second;
}

bool CGamePhyX::UsableActorScale(int desc, float scale)
{
    // An actor's scale is one size factor: a mirrored primitive would turn its bounds inside out.
    if (scale > 0 && PhyxUsableScale(scale)) return true;
    LogPrintf(LOG_PHYX, LOG_ERR, "Actor %d refused: scale %g", desc, scale);
    return false;
}

// Takes a handle only for a mesh the world really made, so a failed creation uses up no number.
// The out pointer may be null.
int CGamePhyX::StoreShape(int* out, HPHYXMESH mesh)
{
    if (!mesh) return 0;
    const int handle = NextHandle(m_nShapeCounter);
    m_mapShapes[handle] = mesh;
    if (out) *out = handle;
    return 1;
}

// Bakes the scale into the geometry, so one entry used with two scales gives two separate shapes.
// The entry's kind decides which concrete record its resource is cast to; kinds other than convex
// and capsule give false.
bool CGamePhyX::CreateMeshShape(int* out, const Vector3* scale, const RigidBodyEntry* entry)
{
    if (!m_pWorld || !scale || !entry || !entry->m_pRes) return false;
    if (!PhyxUsableScale(*scale)) {
        LogPrintf(LOG_PHYX, LOG_ERR, "Rigid body refused: scale %g %g %g", scale->x, scale->y, scale->z);
        return false;
    }
    if (entry->m_nKind == RigidBodyEntry::KIND_CONVEX) {
        const auto* convex = static_cast<const RigidConvex*>(entry->m_pRes.get());
        // The vertex records must hold a position and the indices must be 16-bit; lengths
        // beyond the data never come from a record the loader filled.
        if (!convex->m_pVertices || !convex->m_pIndices || convex->m_nStride < 12 || convex->m_nIndexSize != 2 ||
            convex->m_nVertexLength < convex->m_nStride || convex->m_nIndexLength < 6) {
            LogPrintf(LOG_MAIN, LOG_ERR, "Rigid body refused: stride %d, index size %d", convex->m_nStride,
                      convex->m_nIndexSize);
            return false;
        }
        // A trailing partial record is ignored: 100 bytes at a stride of 32 give 3 vertices.
        const int vertexCount = convex->m_nVertexLength / convex->m_nStride;
        std::vector<float> vertices(static_cast<size_t>(vertexCount) * 3);
        for (int v = 0; v < vertexCount; ++v) {
            float p[3];
            // Copied byte by byte because a record need not be aligned for floats; anything after
            // the first 12 bytes is skipped.
            std::memcpy(p, convex->m_pVertices + static_cast<size_t>(v) * convex->m_nStride, sizeof p);
            vertices[v * 3 + 0] = p[0] * scale->x;
            vertices[v * 3 + 1] = p[1] * scale->y;
            vertices[v * 3 + 2] = p[2] * scale->z;
        }
        // Two bytes for each index, and only whole triangles are passed on: 20 bytes hold 10
        // indices, of which 9 are used.
        const int indexCount = convex->m_nIndexLength / 2;
        std::vector<uint16_t> indices(static_cast<size_t>(indexCount));
        std::memcpy(indices.data(), convex->m_pIndices, indices.size() * 2);
        // An index out of range is only logged here and does not stop the shape from being made.
        for (uint16_t index : indices)
            if (index >= vertexCount) LogPrintf(LOG_MAIN, LOG_ERR, "ERRRRRO:Index%d, VertNum:%d", index, vertexCount);
        // The world drops every triangle that names a vertex beyond the array.
        return StoreShape(out, m_pWorld->CreateTriangleMesh(vertexCount, vertices.data(), indexCount / 3 * 3,
                                                            indices.data(), nullptr)) != 0;
    }
    // The two end points are scaled on each axis, while the radius, being a single number, takes
    // the x factor.
    if (entry->m_nKind == RigidBodyEntry::KIND_CAPSULE) {
        const auto* capsule = static_cast<const RigidCapsule*>(entry->m_pRes.get());
        const float* a = capsule->m_vPoint0;
        const float* b = capsule->m_vPoint1;
        return StoreShape(out, m_pWorld->CreateCapsuleMeshFromExtent(a[0] * scale->x, a[1] * scale->y, a[2] * scale->z,
                                                                     b[0] * scale->x, b[1] * scale->y, b[2] * scale->z,
                                                                     capsule->m_fRadius * scale->x)) != 0;
    }
    return false;
}

int CGamePhyX::CreateBox(int* out, float x, float y, float z)
{
    return m_pWorld ? StoreShape(out, m_pWorld->CreateBoxMesh(x, y, z)) : 0;
}

int CGamePhyX::CreateSphere(int* out, float radius)
{
    return m_pWorld ? StoreShape(out, m_pWorld->CreateSphereMesh(radius)) : 0;
}

int CGamePhyX::CreatePlane(int* out, float nx, float ny, float nz, float constant)
{
    return m_pWorld ? StoreShape(out, m_pWorld->CreatePlaneMesh(nx, ny, nz, constant)) : 0;
}

int CGamePhyX::CreateCapsule(int* out, float height, float radius)
{
    return m_pWorld ? StoreShape(out, m_pWorld->CreateCapsuleMesh(height, radius, kCapsuleAxisZ)) : 0;
}

// The world decides whether the mesh can go. The handle is erased only after it agrees, so a
// refused shape can still be used and released later.
bool CGamePhyX::ReleaseShape(int shape)
{
    auto found = m_mapShapes.find(shape);
    if (!m_pWorld || found == m_mapShapes.end()) return false;
    if (!m_pWorld->ReleasePhyxMesh(found->second)) {
        LogPrintf(LOG_PHYX, LOG_ERR, "Shape %d is still in use and stays", shape);
        return false;
    }
    m_mapShapes.erase(found);
    return true;
}

// The shape must exist now, but the description does not hold on to it; CreateActor looks it up
// again because it may have been released in between.
int CGamePhyX::CreateActorDesc(int* out, int shape)
{
    if (!m_pWorld || !m_mapShapes.count(shape)) return 0;
    const int handle = NextHandle(m_nDescCounter);
    ActorDesc desc;
    desc.m_nShape = shape;
    m_mapDescs[handle] = desc;
    if (out) *out = handle;
    return 1;
}

// Any number is stored; CreateActor is what refuses unknown groups. A new description has group 0,
// which is refused, so a group must be set before the actor is made.
int CGamePhyX::SetDescGroup(int desc, int group)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    if (!d) return 0;
    d->m_nGroup = group;
    return 1;
}

// Changes the description only: a live actor stays where it is, and the position is used the next
// time CreateActor runs.
int CGamePhyX::SetDescPosition(int desc, float x, float y, float z)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    if (!d) return 0;
    if (!PhyxFiniteVector(Vector3(x, y, z))) {
        LogPrintf(LOG_PHYX, LOG_ERR, "Actor %d refused: position %g %g %g", desc, x, y, z);
        return 0;
    }
    d->m_vPos[0] = x;
    d->m_vPos[1] = y;
    d->m_vPos[2] = z;
    return 1;
}

// Like the position, this takes effect at the next CreateActor; SetScale is the call that also
// remakes a live actor.
int CGamePhyX::SetDescScale(int desc, float scale)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    if (!d || !UsableActorScale(desc, scale)) return 0;
    d->m_fScale = scale;
    return 1;
}

// The node is given to the world as the actor's user data when the actor is made, and contacts are
// reported with that data. The layer never frees it.
int CGamePhyX::SetDescNode(int desc, void* node)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    if (!d) return 0;
    d->m_pNode = node;
    return 1;
}

// Makes the world object from the description, replacing one that is already there. Its region
// events are queued but not delivered here; they wait for the next delivery, such as the one in
// Update or SetScale.
int CGamePhyX::CreateActor(int desc)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    if (!d) return 0;
    auto shape = m_mapShapes.find(d->m_nShape);
    if (shape == m_mapShapes.end()) return 0;
    // Only these groups can hold an actor.
    switch (d->m_nGroup) {
    case 1: case 2: case 3: case 4: case 7: break;
    default: return 0;
    }
    // A second actor over the same description would leave the first one in the world.
    if (d->m_hActor) {
        if (d->m_bContactEvents) m_pWorld->UnregisterActorCollisionEvent(d->m_hActor);
        m_pWorld->RemovePhyxActor(d->m_hActor);
        d->m_hActor = nullptr;
    }
    PhyxActorDesc actor;
    actor.mesh = shape->second;
    std::memcpy(actor.position, d->m_vPos, sizeof actor.position);
    std::memcpy(actor.rotation, d->m_vRot, sizeof actor.rotation);
    actor.scale = d->m_fScale;
    actor.group = d->m_nGroup;
    actor.userData = d->m_pNode;
    // Making the actor may raise region events at once, before its handle is stored, so they are
    // queued with -1 for the actor. This remembers where they start so they can be given the right
    // description afterwards.
    const size_t firstEvent = m_vRegionEvents.size();
    d->m_hActor = m_pWorld->CreatePhyxActor(actor);
    if (!d->m_hActor) return 0;
    NameNewObjectInEvents(firstEvent, nullptr, -1, d->m_hActor, desc);
    // The flag lives in the description, so an actor that is remade goes on reporting contacts
    // without being registered again by the caller.
    if (d->m_bContactEvents) m_pWorld->RegisterActorCollisionEvent(d->m_hActor, m_pCollisionEvent);
    return 1;
}

// Removes the world object and keeps the description, so CreateActor can bring the actor back.
// During contact delivery the release is only noted down.
void CGamePhyX::ReleaseActor(int desc)
{
    if (!m_pWorld) return;
    if (m_bDispatching) {
        m_vDeferredReleases.push_back(desc);
        for (ContactRecord* record : m_vContacts) {
            if (record->m_nFirst == desc || record->m_nSecond == desc) {
                // No handle is -1, so the delivery loop finds no description for this record and
                // skips it. The listener thus hears no more of an actor it has just released.
                record->m_nFirst = -1;
                record->m_nSecond = -1;
                record->m_nOtherUser = 0;
            }
        }
        return;
    }
    ActorDesc* d = Desc(desc);
    if (!d || !d->m_hActor) return;
    // The handle is still in the description during this call, which lets leave events raised by
    // it be named; clearing it first would leave them with -1.
    m_pWorld->RemovePhyxActor(d->m_hActor);
    d->m_hActor = nullptr;
    DeliverRegionEvents();
}

// Erases the description alone. ReleaseActor has to come first, since it finds the world object
// through the description. Queued behind the releases when called during contact delivery.
void CGamePhyX::RemoveDesc(int desc)
{
    if (!m_pWorld) return;
    if (m_bDispatching) {
        m_vDeferredRemovals.push_back(desc);
        return;
    }
    m_mapDescs.erase(desc);
}

int CGamePhyX::GetActorPosition(int desc, float* x, float* y, float* z)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    float m[16];
    if (!d || !m_pWorld->GetPhyxActorPose(d->m_hActor, m)) return 0;
    // The pose is a matrix stored row by row, so the translation is the fourth number of each of
    // the first three rows.
    if (x) *x = m[3];
    if (y) *y = m[7];
    if (z) *z = m[11];
    return 1;
}

int CGamePhyX::GetActorRotation(int desc, float* x, float* y, float* z, float* w)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    float m[16];
    if (!d || !m_pWorld->GetPhyxActorPose(d->m_hActor, m)) return 0;
    // Takes the upper 3 by 3 part of the pose, leaving out the translation at 3, 7 and 11. The
    // result comes out as x, y, z, w, whereas descriptions store w first.
    const Quaternion q = QuatFromMatrix(Matrix3(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]));
    if (x) *x = q.x;
    if (y) *y = q.y;
    if (z) *z = q.z;
    if (w) *w = q.w;
    return 1;
}

// Fails unless the actor is live, even though the value comes from the description.
int CGamePhyX::GetDescScale(int desc, float* out)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    if (!d || !d->m_hActor) return 0;
    if (out) *out = d->m_fScale;
    return 1;
}

// Remakes the actor at the new size from its description. Returns 0 when the scale is unchanged,
// as nothing is done then; during contact delivery, 1 means the change was accepted for later.
int CGamePhyX::SetScale(int desc, float scale)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    if (!d || !d->m_hActor || scale == d->m_fScale || !UsableActorScale(desc, scale)) return 0;
    if (m_bDispatching) {
        // Contacts being delivered still name this actor: it is remade after delivery.
        m_vDeferredScales.emplace_back(desc, scale);
        return 1;
    }
    if (d->m_bContactEvents) m_pWorld->UnregisterActorCollisionEvent(d->m_hActor);
    m_pWorld->RemovePhyxActor(d->m_hActor);
    // Both fields must be set before CreateActor: it reads the scale from here, and it would
    // remove the old actor a second time if the handle were still present.
    d->m_fScale = scale;
    d->m_hActor = nullptr;
    const int created = CreateActor(desc);
    // Removing and remaking can queue leave and enter events; they are handed on now, not at the
    // next step.
    DeliverRegionEvents();
    return created;
}

int CGamePhyX::SetActorPose(int desc, const Vector3* position, const float rotation[4])
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    if (!d || !d->m_hActor || !position || !rotation) return 0;
    if (!PhyxUsablePose(*position, rotation)) {
        LogPrintf(LOG_PHYX, LOG_ERR, "Actor %d refused: pose %g %g %g, %g %g %g %g", desc, position->x, position->y,
                  position->z, rotation[0], rotation[1], rotation[2], rotation[3]);
        return 0;
    }
    return m_pWorld->SetPhyxActorPose(d->m_hActor, position, rotation) ? 1 : 0;
}

bool CGamePhyX::RaycastActor(int desc, const Vector3* from, const Vector3* to, PhyxRayHit* out)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    return d && d->m_hActor && m_pWorld->RaycastPhyxActor(d->m_hActor, from, to, out);
}

// Needs a live actor. The world's answer is stored, so a refused registration is not repeated when
// the actor is remade.
bool CGamePhyX::RegisterContactEvents(int desc)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    if (!d || !d->m_hActor) return false;
    d->m_bContactEvents = m_pWorld->RegisterActorCollisionEvent(d->m_hActor, m_pCollisionEvent);
    return d->m_bContactEvents;
}

bool CGamePhyX::UnregisterContactEvents(int desc)
{
    ActorDesc* d = m_pWorld ? Desc(desc) : nullptr;
    if (!d) return false;
    // Cleared even when there is no actor, so that one made later from this description is not
    // registered.
    d->m_bContactEvents = false;
    return d->m_hActor && m_pWorld->UnregisterActorCollisionEvent(d->m_hActor);
}

void CGamePhyX::SetupCamera(float nearDistance, float fovDegrees, float aspect)
{
    if (m_pWorld) m_pWorld->SetupCollisionCamera(nearDistance, fovDegrees, aspect);
}

bool CGamePhyX::CastCamera(const Vector3* eye, const Vector3* target, Vector3* out)
{
    return m_pWorld && m_pWorld->CastCamera(eye, target, out);
}

bool CGamePhyX::RaycastClosest(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out)
{
    return m_pWorld && m_pWorld->RaycastClosest(from, to, mask, out);
}

// A limit of zero or less is answered here with no hits and never reaches the world.
int CGamePhyX::RaycastAll(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out, int maxHits)
{
    if (!m_pWorld || maxHits <= 0) return 0;
    return m_pWorld->RaycastAll(from, to, mask, out, maxHits);
}

bool CGamePhyX::RaycastEx(const Vector3* from, const Vector3* to, PhyxRayHit* out)
{
    return m_pWorld && m_pWorld->RaycastClosestEx(from, to, kRaycastExMask, out);
}

int CGamePhyX::CreateController(int* out, const Vector3* min, const Vector3* max, const Vector3* position,
                                uint32_t unused, int32_t userValue)
{
    if (!m_pWorld) return 0;
    void* controller = m_pWorld->CreatePhyxController(min, max, position, unused, userValue);
    if (!controller) return 0;
    const int handle = NextHandle(m_nControllerCounter);
    m_mapControllers[handle] = controller;
    if (out) *out = handle;
    return 1;
}

// A missing world and an unknown handle both end up as the end iterator, so one test covers them.
void CGamePhyX::ReleaseController(int controller)
{
    auto it = m_pWorld ? m_mapControllers.find(controller) : m_mapControllers.end();
    if (it == m_mapControllers.end()) return;
    m_pWorld->ReleasePhyxController(it->second);
    m_mapControllers.erase(it);
}

int CGamePhyX::MoveController(Vector3* out, int controller, const Vector3* move, float time, int* flags)
{
    auto it = m_pWorld ? m_mapControllers.find(controller) : m_mapControllers.end();
    if (it == m_mapControllers.end() || !move) return 0;
    // The world fills a whole move result; the caller's flags are one int.
    RoleMoveResult result;
    // The world takes the velocity through a pointer, so it gets a copy and the caller's vector is
    // left alone.
    Vector3 velocity = *move;
    const Vector3 foot = m_pWorld->MoveRoleController(it->second, &velocity, time, &result);
    if (out) *out = foot;
    if (flags) *flags = result.state;
    return 1;
}

int CGamePhyX::CreateRegionDesc(int* out, int shape)
{
    if (!m_pWorld || !m_mapShapes.count(shape)) return 0;
    const int handle = NextHandle(m_nRegionCounter);
    RegionDesc region;
    region.m_nShape = shape;
    m_mapRegions[handle] = region;
    if (out) *out = handle;
    return 1;
}

// Only the description changes; a live region does not move and has to be released and created
// again.
void CGamePhyX::SetRegionPosition(int region, float x, float y, float z)
{
    if (!PhyxFiniteVector(Vector3(x, y, z))) {
        LogPrintf(LOG_PHYX, LOG_ERR, "Region %d refused: position %g %g %g", region, x, y, z);
        return;
    }
    if (RegionDesc* r = m_pWorld ? Region(region) : nullptr) {
        r->m_vPos[0] = x;
        r->m_vPos[1] = y;
        r->m_vPos[2] = z;
    }
}

// Takes x, y, z, w but stores w first, the order the world calls use: 0, 0, 0, 1 becomes 1, 0, 0,
// 0. The zero position is there just to let the pose test judge the rotation.
void CGamePhyX::SetRegionRotation(int region, float x, float y, float z, float w)
{
    const float at[3] = {0, 0, 0}, rotation[4] = {w, x, y, z};
    if (!PhyxUsablePose(at, rotation)) {
        LogPrintf(LOG_PHYX, LOG_ERR, "Region %d refused: rotation %g %g %g %g", region, x, y, z, w);
        return;
    }
    if (RegionDesc* r = m_pWorld ? Region(region) : nullptr) {
        r->m_vRot[0] = w;
        r->m_vRot[1] = x;
        r->m_vRot[2] = y;
        r->m_vRot[3] = z;
    }
}

// The callback is looked up at delivery, so it also applies to events already queued. It is not
// owned, and must outlive its use here or be replaced by null.
void CGamePhyX::SetRegionCallback(int region, IGamePhyXRegionCallback* callback)
{
    if (RegionDesc* r = m_pWorld ? Region(region) : nullptr) r->m_pCallback = callback;
}

// Unlike CreateActor, this refuses while the region is live instead of replacing it. Bodies
// already inside may raise enter events during the call; those are given the region's handle
// afterwards.
int CGamePhyX::CreateRegion(int region)
{
    RegionDesc* r = m_pWorld && m_pRegionEvent ? Region(region) : nullptr;
    if (!r) return 0;
    auto shape = m_mapShapes.find(r->m_nShape);
    if (shape == m_mapShapes.end() || r->m_hRegion) return 0;
    const Vector3 position(r->m_vPos[0], r->m_vPos[1], r->m_vPos[2]);
    const size_t firstEvent = m_vRegionEvents.size();
    r->m_hRegion = m_pWorld->CreateGhostRegionFromMesh(shape->second, &position, r->m_vRot, kRegionGroup, m_pRegionEvent);
    if (!r->m_hRegion) return 0;
    NameNewObjectInEvents(firstEvent, r->m_hRegion, region, nullptr, -1);
    return 1;
}

// The world handle is cleared only after the removal so that leave events can be matched to the
// region. The description remains, which keeps the callback reachable for the delivery that
// follows.
bool CGamePhyX::ReleaseRegion(int region)
{
    RegionDesc* r = m_pWorld ? Region(region) : nullptr;
    if (!r || !r->m_hRegion) return false;
    const bool removed = m_pWorld->RemoveGhostRegion(r->m_hRegion);
    r->m_hRegion = nullptr;
    DeliverRegionEvents();
    return removed;
}

// Events still queued for this region are dropped at delivery, since no callback can be found for
// them.
void CGamePhyX::RemoveRegionDesc(int region)
{
    if (m_pWorld) m_mapRegions.erase(region);
}

// Walks all descriptions, so the cost grows with their number. The null test matters: descriptions
// without a live actor hold null and would otherwise match.
int CGamePhyX::FindActorHandle(const void* worldActor) const
{
    if (!worldActor) return -1;
    for (const auto& entry : m_mapDescs)
        if (entry.second.m_hActor == worldActor) return entry.first;
    return -1;
}

bool CGamePhyX::SetTerrainParams(int reserved, int width, int height, float cellSize)
{
    return m_pWorld && m_pWorld->SetTerrainParams(reserved, width, height, cellSize);
}

HPHYXTERRAIN CGamePhyX::CreateTerrain(PhyxTerrainDesc desc)
{
    return m_pWorld ? m_pWorld->CreatePhyxTerrain(desc) : nullptr;
}

void CGamePhyX::RemoveTerrain(HPHYXTERRAIN terrain)
{
    if (m_pWorld) m_pWorld->RemovePhyxTerrain(terrain);
}

void CGamePhyX::InitDebugDraw()
{
    if (m_pWorld) m_pWorld->InitDebugDraw();
}

void CGamePhyX::SetDebugDrawer(IGamePhyXDraw* drawer)
{
    if (m_pWorld) m_pWorld->SetDebugDrawer(drawer);
}

void CGamePhyX::DebugDraw(uint32_t flags)
{
    if (m_pWorld) m_pWorld->DebugDraw(flags);
}

// Keeps one record for each ordered pair in a step, with the first point and normal reported. The
// pairs 1001, 1002 and 1002, 1001 count as different. Bodies without a description all become -1,
// so an actor touching several of them gets a single record.
void CGamePhyX::RecordContact(void* self, void* other, intptr_t otherUser, const float point[3], const float normal[3])
{
    const int first = FindActorHandle(self);
    if (first == -1) return;
    const int second = FindActorHandle(other);
    for (const ContactRecord* record : m_vContacts)
        if (record->m_nFirst == first && record->m_nSecond == second) return;
    auto* record = new ContactRecord();
    record->m_nFirst = first;
    record->m_nSecond = second;
    std::memcpy(record->m_vPoint, point, sizeof record->m_vPoint);
    std::memcpy(record->m_vNormal, normal, sizeof record->m_vNormal);
    record->m_nOtherUser = otherUser;
    m_vContacts.push_back(record);
}

void CGamePhyX::ClearContacts()
{
    for (ContactRecord* record : m_vContacts) delete record;
    m_vContacts.clear();
}

// Reports the step's contacts to the listener, then carries out what it asked for meanwhile. While
// the flag is set, SetScale, ReleaseActor and RemoveDesc only add to their lists, so the actors
// named by later records stay in place.
void CGamePhyX::DeliverContacts()
{
    IGamePhyXContactListener* listener = GamePhyXContactListener();
    if (!listener) {
        ClearContacts();
        return;
    }
    m_bDispatching = true;
    m_vDeferredReleases.clear();
    m_vDeferredRemovals.clear();
    m_vDeferredScales.clear();
    // The listener may add records through nothing but the world's step, so indices stay valid.
    for (size_t i = 0; i < m_vContacts.size(); ++i) {
        ContactRecord* record = m_vContacts[i];
        ActorDesc* first = Desc(record->m_nFirst);
        ActorDesc* second = record->m_nSecond == -1 ? nullptr : Desc(record->m_nSecond);
        // Skips records blanked by a release. A second body of -1 is still reported, with null as
        // its user data.
        if (!first || (record->m_nSecond != -1 && !second)) continue;
        void* firstUser = m_pWorld->GetPhyxActorUserData(first->m_hActor);
        void* secondUser = second ? m_pWorld->GetPhyxActorUserData(second->m_hActor) : nullptr;
        listener->OnContact(firstUser, secondUser, record->m_vPoint[0], record->m_vPoint[1], record->m_vPoint[2],
                            record->m_vNormal[0], record->m_vNormal[1], record->m_vNormal[2]);
    }
    // Must be false before the lists are worked through, or the calls below would just queue
    // themselves again.
    m_bDispatching = false;
    std::vector<int> releases;
    releases.swap(m_vDeferredReleases);
    std::vector<int> removals;
    removals.swap(m_vDeferredRemovals);
    std::vector<std::pair<int, float>> scales;
    scales.swap(m_vDeferredScales);
    // The order matters: a scale needs the actor still live, and a release needs its description.
    // An actor that was both scaled and released is remade and then removed, so it ends up gone.
    for (const auto& scale : scales) SetScale(scale.first, scale.second);
    for (int desc : releases) ReleaseActor(desc);
    for (int desc : removals) RemoveDesc(desc);
    ClearContacts();
}

// An unknown region or body is recorded as -1. An event whose region stays -1 reaches no callback.
void CGamePhyX::QueueRegionEvent(bool enter, void* region, void* other)
{
    // Named now: by delivery a released actor or region has lost its world handle.
    int regionHandle = -1;
    for (const auto& entry : m_mapRegions) {
        if (entry.second.m_hRegion && entry.second.m_hRegion == region) {
            regionHandle = entry.first;
            break;
        }
    }
    m_vRegionEvents.push_back({enter, regionHandle, FindActorHandle(other), region, other});
}

// Looks only at events queued since firstEvent. Older ones may hold the same address from an
// object that has since been freed, and must keep the name they were given.
void CGamePhyX::NameNewObjectInEvents(size_t firstEvent, const void* worldRegion, int region, const void* worldActor,
                                      int desc)
{
    for (size_t i = firstEvent; i < m_vRegionEvents.size(); ++i) {
        RegionEventRecord& event = m_vRegionEvents[i];
        if (worldRegion && event.worldRegion == worldRegion) event.region = region;
        if (worldActor && event.worldOther == worldActor) event.desc = desc;
    }
}

void CGamePhyX::DeliverRegionEvents()
{
    // Callbacks may release regions and actors, which queues more events: they are handed on
    // in the same loop, and a delivery asked for from inside a callback leaves them to it
    // rather than starting over at the first event.
    if (m_bDeliveringRegions) return;
    m_bDeliveringRegions = true;
    for (size_t i = 0; i < m_vRegionEvents.size(); ++i) {
        // A copy, because a callback can queue more events and make the vector move its storage.
        const RegionEventRecord event = m_vRegionEvents[i];
        const RegionDesc* r = Region(event.region);
        IGamePhyXRegionCallback* callback = r ? r->m_pCallback : nullptr;
        if (!callback) continue;
        if (event.enter)
            callback->OnEnter(event.region, event.desc);
        else
            callback->OnLeave(event.region, event.desc);
        // A callback may have shut the layer down, which ends the delivery.
        if (!m_pWorld) break;
    }
    // Emptied only after the loop, as the index counts from the start of the list; events added by
    // callbacks have been handled by then.
    m_vRegionEvents.clear();
    m_bDeliveringRegions = false;
}

}  // namespace zeph
