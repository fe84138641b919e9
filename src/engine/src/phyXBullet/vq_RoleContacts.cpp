// The role controller's view of the world: contact tests and sweeps of its capsule, and the
// operations on contact sets that the movement rules use.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <cfloat>
#include <cmath>

#include "engine/src/phyXBullet/vq_BulletRoleController.h"

namespace zeph {
namespace {

// Runs the role capsule's contact tests and sweeps against the world and prepares the results for
// the movement rules. ShapePhantom holds the capsule and the collision object that queries are
// made with, and the collectors take their group and mask from it. ContactTest and SweepAll append
// to a contact list, while SweepClosest keeps a single hit. The set functions further down sort,
// thin and test pointers into such a list, so the list must stay alive and unchanged while a set
// is in use.
Vector3 V(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btVector3 B(const Vector3& v) { return {v.x, v.y, v.z}; }
bool IsZero(const Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// Turns each contact point Bullet reports into a RoleContact whose normal points from the other
// object toward the capsule, whichever side Bullet put the capsule on. The output list is appended
// to, not cleared.
class VqCollideContactCollector : public btCollisionWorld::ContactResultCallback {
public:
    VqCollideContactCollector(const btCollisionObject* self, const ShapePhantom* phantom, RoleContactList* out)
        : m_pSelf(self), m_pOut(out)
    {
        m_collisionFilterGroup = phantom->m_nGroup;
        m_collisionFilterMask = phantom->m_nMask;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override
    {
        RoleContact c;
        // The normal on B points from B toward A; the capsule may be either side.
        if (w0->getCollisionObject() == m_pSelf) {
            c.point = V(cp.getPositionWorldOnB());
            c.normal = V(cp.m_normalWorldOnB);
            c.object = w1->getCollisionObject();
            c.index = index1;
        } else {
            c.point = V(cp.getPositionWorldOnA());
            c.normal = -V(cp.m_normalWorldOnB);
            c.object = w0->getCollisionObject();
            c.index = index0;
        }
        // An object without a broadphase handle has no filter group to read, so it gets group 0.
        c.group = c.object->getBroadphaseHandle() ? NarrowFilter(c.object->getBroadphaseHandle()->m_collisionFilterGroup) : 0;
        // Negative when the two shapes overlap.
        c.distance = cp.getDistance();
        m_pOut->push_back(c);
        return 1.0f;
    }

private:
    const btCollisionObject* m_pSelf;
    RoleContactList* m_pOut;
};

Vector3 WorldHitNormal(const btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace)
{
    if (normalInWorldSpace) return V(r.m_hitNormalLocal);
    return V(r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
}

int GroupOf(const btCollisionObject* object)
{
    const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    return proxy ? NarrowFilter(proxy->m_collisionFilterGroup) : 0;
}

// Gathers the hits along a sweep. Here a contact's distance is the fraction of the path, 0 to 1,
// not a length as in the contact test.
class VqConvexSweepAllContactCollector : public btCollisionWorld::ConvexResultCallback {
public:
    VqConvexSweepAllContactCollector(const ShapePhantom* phantom, RoleContactList* out) : m_pOut(out)
    {
        m_collisionFilterGroup = phantom->m_nGroup;
        m_collisionFilterMask = phantom->m_nMask;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        RoleContact c;
        // Bullet gives this point in world coordinates despite its name, so it is not transformed.
        c.point = V(r.m_hitPointLocal);
        c.normal = WorldHitNormal(r, normalInWorldSpace);
        c.object = r.m_hitCollisionObject;
        c.group = GroupOf(c.object);
        c.distance = r.m_hitFraction;
        m_pOut->push_back(c);
        return 1.0f;  // never lowers the closest fraction, so every hit along the path comes
    }

private:
    RoleContactList* m_pOut;
};

// Keeps one hit, the nearest: lowering the closest fraction makes Bullet pass over anything
// farther. It stores two normals, the sweep's own and that of the face that was struck.
class VqConvexSweepClosestContactCollector : public btCollisionWorld::ConvexResultCallback {
public:
    explicit VqConvexSweepClosestContactCollector(const ShapePhantom* phantom)
    {
        m_collisionFilterGroup = phantom->m_nGroup;
        m_collisionFilterMask = phantom->m_nMask;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        m_closestHitFraction = r.m_hitFraction;
        hit.fraction = r.m_hitFraction;
        hit.object = r.m_hitCollisionObject;
        hit.hitNormal = WorldHitNormal(r, normalInWorldSpace);
        hitPoint = V(r.m_hitPointLocal);
        const btCollisionWorld::LocalShapeInfo* info = r.m_localShapeInfo;
        // Shape info comes with hits on triangles. Without it, or when no face can be found, the
        // sweep's normal stands in, so faceNormal is filled for each hit.
        if (!info || !GetHitFaceNormal(hit.object, info->m_shapePart, info->m_triangleIndex, &hit.faceNormal))
            hit.faceNormal = hit.hitNormal;
        return r.m_hitFraction;
    }
    RoleSweepHit hit;
    Vector3 hitPoint;
};

}  // namespace

// The height is the cylinder between the cap centres. btCapsuleShape runs along y, so y gets the
// long half extent: radius 0.3 and height 1.2 give (0.3, 0.9, 0.3).
ShapePhantom::ShapePhantom(float radius, float height)
{
    m_pConvexShape = new btCapsuleShape(radius, height);
    m_pGhostObject = new btCollisionObject();
    m_pGhostObject->setCollisionShape(m_pConvexShape);
    m_vHalfExtents = Vector3(radius, radius + height * 0.5f, radius);
}

ShapePhantom::~ShapePhantom()
{
    delete m_pGhostObject;
    delete m_pConvexShape;
}

// Returns the plain capsule, or one whose radius is larger by the margin, with the cylinder
// unchanged. Each new margin adds a capsule that is kept until the phantom goes, and a lookup
// needs the exact same float, so callers should stay with a few fixed margins. The shapes are held
// by unique_ptr, so returned pointers survive growth of the vector.
btCapsuleShape* ShapePhantom::ShapeFor(float margin)
{
    if (margin <= 0) return m_pConvexShape;
    for (auto& entry : m_vMarginShapes)
        if (entry.first == margin) return entry.second.get();
    m_vMarginShapes.emplace_back(margin, std::make_unique<btCapsuleShape>(m_pConvexShape->getRadius() + margin,
                                                                          2.0f * m_pConvexShape->getHalfHeight()));
    return m_vMarginShapes.back().second.get();
}

bool RoleCapsuleFromBounds(const Vector3& min, const Vector3& max, float* radius, float* height)
{
    // The radius is the mean half width: widths of 0.8 and 0.6 give 0.35, and a box 1.8 high
    // leaves a cylinder of 1.1. A box lower than its two caps gets a height of 0, and a refused
    // box leaves both outputs untouched.
    const float r = ((max.y - min.y) + (max.x - min.x)) / 4;
    float h = (max.z - min.z) - 2 * r;
    if (!std::isfinite(r) || !std::isfinite(h) || r <= 0) return false;
    if (h < 0) h = 0;
    *radius = r;
    *height = h;
    return true;
}

// Takes ownership of the phantom, which the destructor deletes; the world is only borrowed. The
// filter is read once from row 3 of the group table, so later changes to the table do not reach
// it.
CBulletShapePhantomControllerImpl::CBulletShapePhantomControllerImpl(btCollisionWorld* world, ShapePhantom* phantom,
                                                                     const PhyxGroupTable* groups)
    : m_pPhantom(phantom), m_pWorld(world)
{
    m_pPhantom->m_nGroup = static_cast<int16_t>(NarrowFilter(groups->m_Rows[3].groupBit));
    m_pPhantom->m_nMask = static_cast<int16_t>(NarrowFilter(groups->m_Rows[3].collideMask));
}

CBulletShapePhantomControllerImpl::~CBulletShapePhantomControllerImpl() { delete m_pPhantom; }

Vector3 CBulletShapePhantomControllerImpl::GetPosition() const
{
    return V(m_pPhantom->m_pGhostObject->getWorldTransform().getOrigin());
}

void CBulletShapePhantomControllerImpl::SetPosition(const Vector3& position)
{
    m_pPhantom->m_pGhostObject->getWorldTransform().setOrigin(B(position));
}

// Reports surfaces within margin of the capsule by testing with a widened one. Distances are
// measured from that wider surface: a gap of 0.02 with margin 0.05 comes out near -0.03.
void CBulletShapePhantomControllerImpl::ContactTest(RoleContactList* out, float margin, bool /*unused*/)
{
    btCollisionObject* object = m_pPhantom->m_pGhostObject;
    object->setCollisionShape(m_pPhantom->ShapeFor(margin));
    VqCollideContactCollector collector(object, m_pPhantom, out);
    m_pWorld->contactTest(object, collector);
    // The plain capsule goes back on the object so that the widening lasts for this test alone.
    object->setCollisionShape(m_pPhantom->m_pConvexShape);
}

// Sweeps a capsule widened by 0.05 between two centre positions. Hits arrive in the order Bullet
// finds them, so use SortContactsByDistance where nearest first matters.
void CBulletShapePhantomControllerImpl::SweepAll(const Vector3& from, const Vector3& to, RoleContactList* out)
{
    VqConvexSweepAllContactCollector collector(m_pPhantom, out);
    btTransform a(btQuaternion::getIdentity(), B(from)), b(btQuaternion::getIdentity(), B(to));
    m_pWorld->convexSweepTest(m_pPhantom->ShapeFor(0.05f), a, b, collector, 0);
}

bool CBulletShapePhantomControllerImpl::SweepClosest(float x, float y, float zFrom, float zTo, RoleSweepHit* out)
{
    VqConvexSweepClosestContactCollector collector(m_pPhantom);
    btTransform a(btQuaternion::getIdentity(), btVector3(x, y, zFrom));
    btTransform b(btQuaternion::getIdentity(), btVector3(x, y, zTo));
    m_pWorld->convexSweepTest(m_pPhantom->m_pConvexShape, a, b, collector, 0);
    const float f = collector.m_closestHitFraction;
    // The fraction starts at 1 and stays there when nothing is struck; out is then left untouched.
    if (!(f < 1.0f) || !collector.hit.object) return false;
    *out = collector.hit;
    // The capsule's centre at the touch, not the touched point: from z = 2 to z = 0 a fraction of
    // 0.25 gives 1.5.
    out->position = Vector3(x, y, zFrom * (1 - f) + zTo * f);
    return true;
}

Vector3 CBulletShapePhantomControllerImpl::GetFootPosition(const Vector3& centre) const
{
    return {centre.x, centre.y, centre.z - m_pPhantom->m_vHalfExtents.z};
}

void CBulletShapePhantomControllerImpl::DebugDraw()
{
    btIDebugDraw* drawer = m_pWorld->getDebugDrawer();
    if (drawer)
        m_pWorld->debugDrawObject(m_pPhantom->m_pGhostObject->getWorldTransform(), m_pPhantom->m_pConvexShape,
                                  btVector3(0, 1, 0));
}

// Builds a new phantom, since the capsule and its widened versions all depend on the size. Pose,
// filter and user pointer are copied before the old phantom is deleted. A pointer obtained from
// GetPhantom before this call is dead afterwards.
void CBulletShapePhantomControllerImpl::SetCapsule(float radius, float height)
{
    ShapePhantom* fresh = new ShapePhantom(radius, height);
    fresh->m_pGhostObject->setWorldTransform(m_pPhantom->m_pGhostObject->getWorldTransform());
    fresh->m_nGroup = m_pPhantom->m_nGroup;
    fresh->m_nMask = m_pPhantom->m_nMask;
    fresh->m_pGhostObject->setUserPointer(m_pPhantom->m_pGhostObject->getUserPointer());
    delete m_pPhantom;
    m_pPhantom = fresh;
}

// Finds the world-space normal of the triangle that was struck, in a triangle mesh or a terrain.
// False means another kind of shape or an index that names no triangle, and out is then not
// written.
bool GetHitFaceNormal(const btCollisionObject* object, int partId, int triangleIndex, Vector3* out)
{
    const btCollisionShape* shape = object->getCollisionShape();
    Vector3 n;
    if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE ||
        shape->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        // A scaled mesh holds no triangles of its own, so they come from its child. The unscaled
        // vertices will do, because a uniform positive scale does not turn a normal.
        const btBvhTriangleMeshShape* mesh =
            shape->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE
                ? static_cast<const btScaledBvhTriangleMeshShape*>(shape)->getChildShape()
                : static_cast<const btBvhTriangleMeshShape*>(shape);
        const auto* data = dynamic_cast<const VQ_STRIDING_MESH_DATA*>(mesh->getMeshInterface());
        if (!data || triangleIndex < 0) return false;
        const std::vector<uint16_t>& idx = data->Indices();
        const std::vector<float>& vtx = data->Vertices();
        const size_t base = static_cast<size_t>(triangleIndex) * 3;
        // Both the index triple and the vertices it names are checked before they are read.
        if (base + 2 >= idx.size()) return false;
        const size_t vcount = vtx.size() / 3;
        if (idx[base] >= vcount || idx[base + 1] >= vcount || idx[base + 2] >= vcount) return false;
        auto at = [&](uint16_t i) { return Vector3(vtx[i * 3], vtx[i * 3 + 1], vtx[i * 3 + 2]); };
        const Vector3 v0 = at(idx[base]), v1 = at(idx[base + 1]), v2 = at(idx[base + 2]);
        // The side follows the vertex order: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, 1).
        n = (v2 - v1).crossProduct(v0 - v1);
        // The vertices are in the mesh's frame, so the normal is turned by the body's rotation.
        n = V(object->getWorldTransform().getBasis() * B(n));
    } else if (shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) {
        // The terrain reports cell column x as part id 2x for a cell's first triangle and 2x + 1
        // for its second; the row is the triangle index.
        if (partId < 0 || triangleIndex < 0) return false;
        const auto* terrain = static_cast<const btHeightfieldTerrainShape*>(shape);
        // Part id 7 with triangle index 2 is cell column 3, row 2, second triangle.
        const int x = partId >> 1, y = triangleIndex;
        btVector3 a, b, c;
        if ((partId & 1) == 0) {
            terrain->getVertex(x, y, a);
            terrain->getVertex(x, y + 1, b);
            terrain->getVertex(x + 1, y, c);
        } else {
            terrain->getVertex(x + 1, y, a);
            terrain->getVertex(x, y + 1, b);
            terrain->getVertex(x + 1, y + 1, c);
        }
        // getVertex already applies the cell size. No rotation is applied, because
        // CreatePhyxTerrain places terrain with an identity rotation.
        n = V((b - a).cross(c - a));
    } else {
        return false;
    }
    n.normalise();
    *out = n;
    return true;
}

// Selection sort over pointers, smallest distance first; the list itself keeps its order.
// Distances 3, 1, 2 become 1, 3, 2 and then 1, 2, 3.
void SortContactsByDistance(RoleContactList& list, RoleContactSet* out)
{
    RoleContactSet& set = *out;
    set.clear();
    for (RoleContact& c : list) set.push_back(&c);
    // Written as i + 1 < size so that an empty set does not wrap around below zero.
    for (size_t i = 0; i + 1 < set.size(); ++i) {
        float best = FLT_MAX;
        size_t at = i;
        for (size_t j = i; j < set.size(); ++j)
            if (set[j]->distance < best) {
                best = set[j]->distance;
                at = j;
            }
        std::swap(set[i], set[at]);
    }
}

int CullHiddenContacts(RoleContactSet& set)
{
    size_t n = set.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3& ni = set[i]->normal;
        const float d = ni.dotProduct(set[i]->point);
        size_t keep = i + 1;
        // Compacts in place: keep never passes j, so no entry is overwritten before it is read. n
        // then shrinks, and dropped contacts cull nothing themselves.
        for (size_t j = i + 1; j < n; ++j)
            if (ni.dotProduct(set[j]->point) - d > 0.0001f) set[keep++] = set[j];
        n = keep;
    }
    set.resize(n);
    return static_cast<int>(n);
}

// Keeps contacts up to window beyond f0, in their order: with f0 = 0.2 and window = 0.1, a
// distance of 0.25 stays and 0.35 goes.
int KeepContactsNear(RoleContactSet& set, float f0, float window)
{
    size_t keep = 0;
    for (RoleContact* c : set)
        if (c->distance - f0 <= window) set[keep++] = c;
    set.resize(keep);
    return static_cast<int>(keep);
}

// The ratio of horizontal to vertical part is the tangent of the slope angle, so limit is a
// tangent, not an angle: (0.6, 0, 0.8) gives 0.75. A vertical wall has z = 0 and is refused before
// the division.
bool IsWalkableNormal(const Vector3& n, float limit)
{
    if (n.z == 0) return false;
    const float c = std::sqrt(n.x * n.x + n.y * n.y) / n.z;
    return c >= 0 && c <= limit;
}

// Tells whether sliding along p's surface would run into or merely along q's. Moving by (1, 0, 0)
// over a floor with normal (0, 0, 1), a wall with normal (-1, 0, 0) gives -1 and blocks. A zero
// move counts as blocked. Both normals must be of unit length.
bool BlocksSlideAlong(const Vector3& m, const RoleContact& p, const RoleContact& q)
{
    if (IsZero(m)) return true;
    Vector3 slide = m - p.normal * m.dotProduct(p.normal);
    // The slide is turned, if need be, so that it agrees with the horizontal part of the move.
    if (slide.dotProduct(Vector3(m.x, m.y, 0)) < 0) slide = -slide;
    return q.normal.dotProduct(slide) / slide.length() <= 1e-5f;
}

int CountOpposingContacts(const Vector3& v, const RoleContactSet& set, int n)
{
    if (IsZero(v)) return 0;
    const float len = v.length();
    int count = 0;
    // Dividing by the length makes this a cosine, so the result does not depend on speed. The
    // small threshold keeps surfaces that run parallel to v from counting as opposing.
    for (int i = 0; i < n && i < static_cast<int>(set.size()); ++i)
        if (v.dotProduct(set[i]->normal) / len < -0.002f) ++count;
    return count;
}

// The crease where two surfaces meet runs along the cross product of their normals. Returns how
// many of the first n contacts oppose going that way, or -1 when neither surface is walkable; dir
// is written in that case too, but not turned to follow the move.
int CreaseDirection(bool walkableA, bool walkableB, const Vector3& nA, const Vector3& nB, const Vector3& move,
                    Vector3* dir, const RoleContactSet& set, int n)
{
    *dir = nA.crossProduct(nB);
    dir->normalise();
    if (!walkableA && !walkableB) return -1;
    // A cross product may point either way along the crease. Normals (0, 0, 1) and (-1, 0, 0) give
    // (0, -1, 0), which a move of (0, 1, 0) flips to (0, 1, 0).
    if (!IsZero(move) && move.dotProduct(*dir) / move.length() < -0.002f) *dir = -*dir;
    return CountOpposingContacts(*dir, set, n);
}

// Dividing by b's squared length means b need not be a unit vector: (3, 4, 0) onto (2, 0, 0) is 6
// / 4 = 1.5 times b, or (3, 0, 0).
Vector3 ProjectOnto(const Vector3& a, const Vector3& b)
{
    const float bb = b.dotProduct(b);
    if (bb == 0) return {};
    return b * (a.dotProduct(b) / bb);
}

// The caller must set smallestDistance beforehand, because it is only ever lowered here. An empty
// list leaves it alone and returns the default vector.
Vector3 AverageContactNormal(const RoleContactList& list, float* smallestDistance)
{
    Vector3 s;
    for (const RoleContact& c : list) {
        s += c.normal;
        // Normalising after each addition gives later contacts more weight, so the order counts:
        // x, y and z unit normals in turn end at about (0.5, 0.5, 0.71), not at equal parts.
        s.normalise();
        if (c.distance < *smallestDistance) *smallestDistance = c.distance;
    }
    return s;
}

}  // namespace zeph
