// Ray queries, the height-field terrain and the camera probe of the physics world.
#include <cfloat>
#include <cmath>
#include <deque>

#include "engine/src/phyXBullet/vq_BulletPhysics.h"
#include "engine/src/phyXBullet/vq_BulletRoleController.h"
#include "engine/src/phyXBullet/vq_PhyxDiag.h"

namespace zeph {

namespace {

// Answers ray and sphere-sweep queries against the physics world and builds the height-field
// terrain they can strike. Most rays pass through FilteredRay, which sets the group filter and
// turns Bullet's result into a PhyxRayHit; the owner of a hit is found through the body's user
// pointer. Terrain height queries are vertical rays through the same path. Two setups come first:
// SetTerrainParams before CreatePhyxTerrain, and SetupCollisionCamera before CastCamera.
btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

void* RecordOf(const btCollisionObject* object) { return object ? object->getUserPointer() : nullptr; }

// Relies on a user pointer being null or pointing at a record that begins with PhyxRecordHeader; a
// body carrying anything else would be misread here.
void* UserValueOf(const btCollisionObject* object)
{
    auto* header = static_cast<PhyxRecordHeader*>(RecordOf(object));
    return header ? header->userData : nullptr;
}

void FillHit(PhyxRayHit* out, const btVector3& point, const btVector3& normal, float fraction,
             const btCollisionObject* object)
{
    if (!out) return;
    for (int i = 0; i < 3; ++i) {
        out->point[i] = point[i];
        out->normal[i] = normal[i];
    }
    out->fraction = fraction;
    out->userData = UserValueOf(object);
    out->record = RecordOf(object);
}

// The ray's own group is group 0; a mask of 0 means every group.
void SetRayFilter(btCollisionWorld::RayResultCallback& callback, uint32_t mask)
{
    // Bullet checks the filter both ways: the object's group must be in the ray's mask, and this
    // group bit must be in the object's mask. Even a mask of 0 therefore misses objects whose own
    // mask leaves out bit 0.
    callback.m_collisionFilterGroup = 1;
    callback.m_collisionFilterMask = mask == 0 ? -1 : NarrowFilter(mask);
}

// Keeps every hit Bullet passes on, nearest first; each report lowers the closest fraction, so
// Bullet passes on only hits nearer than the last.
class VqRaycastReport : public btCollisionWorld::RayResultCallback {
public:
    VqRaycastReport(const btVector3& from, const btVector3& to) : m_vFrom(from), m_vTo(to) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        // Without the flag the normal is in the object's own frame, so it is turned by the
        // object's rotation; a direction needs no translation.
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        PhyxRayHit hit;
        // The point is interpolated from the ray's ends: from z = 10 to z = 0 a fraction of 0.25
        // gives z = 7.5.
        FillHit(&hit, m_vFrom.lerp(m_vTo, result.m_hitFraction), normal, result.m_hitFraction, m_collisionObject);
        m_Hits.push_front(hit);
        return result.m_hitFraction;
    }
    std::deque<PhyxRayHit> m_Hits;

private:
    btVector3 m_vFrom, m_vTo;
};

}  // namespace

// Casts for the nearest hit and leaves out untouched on a miss. A null out is allowed when only
// the yes or no matters.
bool VqBulletPhysics::FilteredRay(const Vector3& from, const Vector3& to, uint32_t mask, PhyxRayHit* out)
{
    btCollisionWorld::ClosestRayResultCallback callback(Bt(from), Bt(to));
    SetRayFilter(callback, mask);
    m_pDynamicsWorld->rayTest(Bt(from), Bt(to), callback);
    if (!callback.hasHit()) return false;
    FillHit(out, callback.m_hitPointWorld, callback.m_hitNormalWorld, callback.m_closestHitFraction,
            callback.m_collisionObject);
    return true;
}

bool VqBulletPhysics::RaycastClosest(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out)
{
    if (!from || !to) return false;
    return FilteredRay(*from, *to, mask, out);
}

int VqBulletPhysics::RaycastAll(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out, int maxHits)
{
    if (!from || !to || !out || maxHits <= 0) return 0;
    VqRaycastReport report(Bt(*from), Bt(*to));
    SetRayFilter(report, mask);
    m_pDynamicsWorld->rayTest(Bt(*from), Bt(*to), report);
    // Index 0 holds the nearest hit, so when there are more hits than room the farthest are
    // dropped: 5 hits with maxHits 3 give the nearest three.
    const int n = std::min(static_cast<int>(report.m_Hits.size()), maxHits);
    for (int i = 0; i < n; ++i) out[i] = report.m_Hits[static_cast<size_t>(i)];
    return n;
}

// Swaps y and z of both ends before casting, so (1, 2, 3) is cast as (1, 3, 2). The hit is handed
// out in the world's own axes.
bool VqBulletPhysics::RaycastClosestEx(const Vector3* from, const Vector3* to, uint32_t mask, PhyxRayHit* out)
{
    if (!from || !to) return false;
    const Vector3 a(from->x, from->z, from->y);
    const Vector3 b(to->x, to->z, to->y);
    PhyxRayHit hit;
    if (!FilteredRay(a, b, mask, &hit) || hit.fraction > 1.0f) return false;
    if (out) *out = hit;
    return true;
}

// Tests the ray against this one actor, so bodies in front of it do not block the ray. The pose
// used is the body's, not the motion state's.
bool VqBulletPhysics::RaycastPhyxActor(HPHYXACTOR hPhyxActor, const Vector3* from, const Vector3* to, PhyxRayHit* out)
{
    PhyxActorRecord* actor = ValidActor(hPhyxActor);
    if (!actor || !from || !to) return false;
    const btTransform start(btQuaternion::getIdentity(), Bt(*from));
    const btTransform end(btQuaternion::getIdentity(), Bt(*to));
    btCollisionWorld::ClosestRayResultCallback callback(Bt(*from), Bt(*to));
    callback.m_collisionFilterGroup = 1;
    callback.m_collisionFilterMask = -1;
    btCollisionWorld::rayTestSingle(start, end, actor->body, actor->shape, actor->body->getWorldTransform(), callback);
    if (!callback.hasHit()) return false;
    FillHit(out, callback.m_hitPointWorld, callback.m_hitNormalWorld, callback.m_closestHitFraction, actor->body);
    return true;
}

// The values are kept for later CreatePhyxTerrain calls; a terrain that already exists has its own
// copy of them. Width and height count cells, not samples.
bool VqBulletPhysics::SetTerrainParams(int reserved, int width, int height, float cellSize)
{
    if (width < 1 || height < 1 || !(cellSize > 0.0f) || !std::isfinite(cellSize)) return false;
    m_nTerrainReserved = reserved;
    m_nTerrainWidth = width;
    m_nTerrainHeight = height;
    m_fTerrainCellSize = cellSize;
    return true;
}

HPHYXTERRAIN VqBulletPhysics::CreatePhyxTerrain(PhyxTerrainDesc desc)
{
    // Without parameters there is no grid to read the samples into.
    if (m_nTerrainWidth < 1 || m_nTerrainHeight < 1 || !desc.heights) return nullptr;
    auto* record = new PhyxTerrainRecord();
    record->tag = VQ_ACTOR_TERRAIN;
    record->userData = desc.userData;
    // A grid has one more sample than cells along each side, so 4 by 2 cells need 5 * 3 = 15
    // heights, with x running fastest. The caller must supply that many.
    record->countX = m_nTerrainWidth + 1;
    record->countY = m_nTerrainHeight + 1;
    record->cellSize = m_fTerrainCellSize;
    // Bullet keeps a pointer to the samples instead of copying them, so the record holds its own
    // copy, which must not be resized while the shape lives.
    record->heights.assign(desc.heights, desc.heights + static_cast<size_t>(record->countX) * record->countY);
    float lowest = FLT_MAX, highest = -FLT_MAX;
    for (float h : record->heights) {
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
    }
    // The axis argument 2 makes z the height. The lowest and highest samples become the shape's
    // bounds, and Bullet centres the shape on their midpoint.
    record->shape = new btHeightfieldTerrainShape(record->countX, record->countY, record->heights.data(), 1.0f,
                                                  lowest, highest, 2, PHY_FLOAT, false);
    // Bullet spaces samples one unit apart, so x and y are stretched to the cell size while
    // heights stay as given.
    record->shape->setLocalScaling(btVector3(record->cellSize, record->cellSize, 1));
    record->shape->setMargin(m_fConcaveMargin);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, record->shape, btVector3(0, 0, 0));
    info.m_friction = 0.5f;
    info.m_restitution = 0.4f;
    info.m_startWorldTransform.setIdentity();
    // Bullet puts the origin in the middle of the field, while desc names its low corner. Four
    // cells of size 2 from x = 10 put the body at 10 + 4 * 2 / 2 = 14; heights from 0 to 6 raise
    // it by 3.
    info.m_startWorldTransform.setOrigin(btVector3(desc.x + (record->countX - 1) * record->cellSize / 2,
                                                   desc.y + (record->countY - 1) * record->cellSize / 2,
                                                   desc.z + (lowest + highest) / 2));
    record->body = new btRigidBody(info);
    record->body->setUserPointer(record);
    // Terrain uses row 1 of the group table, the same row that GetTerrainHeightFiltered masks for.
    const PhyxGroupEntry& row = m_pGroupTable->m_Rows[1];
    m_pDynamicsWorld->addRigidBody(record->body, NarrowFilter(row.groupBit), NarrowFilter(row.collideMask));
    m_setTerrains.insert(record);
    ++m_nTerrainCount;
    return record;
}

void VqBulletPhysics::RemovePhyxTerrain(HPHYXTERRAIN hTerrain)
{
    auto* record = static_cast<PhyxTerrainRecord*>(hTerrain);
    if (!record || !m_setTerrains.count(record)) return;
    // The body leaves the world first, then body and shape go, and the record last because it
    // holds the samples the shape reads.
    m_pDynamicsWorld->removeRigidBody(record->body);
    delete record->body;
    delete record->shape;
    m_setTerrains.erase(record);
    --m_nTerrainCount;
    delete record;
}

// Casts down from the top of the world to its bottom, so the result is the highest surface at (x,
// y) that the mask admits.
bool VqBulletPhysics::VerticalRay(float x, float y, uint32_t mask, float* out)
{
    PhyxRayHit hit;
    if (!FilteredRay(Vector3(x, y, m_vWorldMax.z()), Vector3(x, y, m_vWorldMin.z()), mask, &hit)) return false;
    if (out) *out = hit.point[2];
    return true;
}

// Mask 0 lets in all groups, so an object standing on the terrain can supply the height.
bool VqBulletPhysics::GetTerrainHeight(float x, float y, float* out) { return VerticalRay(x, y, 0, out); }

bool VqBulletPhysics::GetTerrainHeightFiltered(float x, float y, float* out)
{
    return VerticalRay(x, y, m_pGroupTable->m_Rows[1].groupBit, out);
}

float VqBulletPhysics::SetupCollisionCamera(float nearDistance, float fovDegrees, float aspect)
{
    // The probe sphere's radius divides by the near distance: none at or below 0.
    if (!(nearDistance > 0.0f) || !std::isfinite(fovDegrees) || !std::isfinite(aspect)) {
        m_fCameraRadius = 0.0f;
        return 1.0f;
    }
    const float half = fovDegrees / 2 * static_cast<float>(M_PI) / 180.0f;
    const float h = 2 * nearDistance * std::tan(half);
    const float w = h * aspect;
    // This is the radius of a sphere through the eye and the four corners of the near rectangle.
    // Near 1, 90 degrees and aspect 1 give h = w = 2 and a radius of 0.5 + 8 / 8 = 1.5. A radius
    // of 0 means not set up, and CastCamera refuses it.
    m_fCameraRadius = nearDistance / 2 + (w * w + h * h) / (8 * nearDistance);
    if (!std::isfinite(m_fCameraRadius) || m_fCameraRadius < 0.0f) m_fCameraRadius = 0.0f;
    return 1.0f;
}

// Sweeps the probe sphere from the target out to the eye, so the obstacle found is the one nearest
// the target. False also means a clear way, in which case out is not written.
bool VqBulletPhysics::CastCamera(const Vector3* eye, const Vector3* target, Vector3* out)
{
    if (m_fCameraRadius == 0.0f) {
        PhyxDiag("Call SetupCollisionCamera first before calling CastCamera!");
        return false;
    }
    if (!eye || !target || !out) return false;
    btSphereShape sphere(m_fCameraRadius);
    const btTransform from(btQuaternion::getIdentity(), Bt(*target));
    const btTransform to(btQuaternion::getIdentity(), Bt(*eye));
    btCollisionWorld::ClosestConvexResultCallback callback(from.getOrigin(), to.getOrigin());
    // With roles about, the camera stops where they stop; otherwise at every group.
    callback.m_collisionFilterGroup = 1;
    callback.m_collisionFilterMask = -1;
    if (!m_setControllers.empty()) {
        const ShapePhantom* phantom = (*m_setControllers.begin())->controller->GetPhantom();
        callback.m_collisionFilterGroup = phantom->m_nGroup;
        callback.m_collisionFilterMask = phantom->m_nMask;
    }
    m_pDynamicsWorld->convexSweepTest(&sphere, from, to, callback, 0.0f);
    if (!callback.hasHit() || callback.m_closestHitFraction >= 1.0f) return false;
    const float f = callback.m_closestHitFraction;
    // The sphere's centre where it stopped, then moved one radius back toward the target. With the
    // target at 0, the eye at 10, radius 0.5 and fraction 0.4, the centre is 4 and the result 3.5.
    Vector3 centre = *target * (1 - f) + *eye * f;
    Vector3 direction = *target - *eye;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Skips the division when the eye and the target all but coincide.
    if (length > 1e-8f) direction = direction / length;
    *out = centre + direction * m_fCameraRadius;
    return true;
}

}  // namespace zeph
