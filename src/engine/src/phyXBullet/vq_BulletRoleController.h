#pragma once
// Role controllers: a kinematic capsule that is never simulated, moved by our own
// collide-and-slide over the world's contact tests and sweeps. Private to this folder.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/src/phyXBullet/vq_BulletPhysics.h"

namespace zeph {

struct RoleContact {
    Vector3 point;
    Vector3 normal;  // the other surface's normal, toward the capsule
    int group = 0;
    int index = 0;
    const btCollisionObject* object = nullptr;
    float distance = 0;  // contact tests: signed distance; sweeps: hit fraction
    bool walkable = false;
};
using RoleContactList = std::vector<RoleContact>;
using RoleContactSet = std::vector<RoleContact*>;

struct RoleSweepHit {
    Vector3 position;
    Vector3 hitNormal;
    Vector3 faceNormal;
    const btCollisionObject* object = nullptr;
    float fraction = 0;
    bool flag = false;
};

// The capsule. Bullet's capsules ignore setMargin (the radius is the margin), so each query
// margin gets its own capsule of radius r + margin, made once and kept.
struct ShapePhantom {
    ShapePhantom(float radius, float height);
    ~ShapePhantom();
    btCapsuleShape* ShapeFor(float margin);

    btCollisionObject* m_pGhostObject = nullptr;
    btCapsuleShape* m_pConvexShape = nullptr;  // margin 0; along its local Y, never rotated
    int16_t m_nGroup = 0;
    int16_t m_nMask = 0;
    Vector3 m_vHalfExtents;  // (r, r + h/2, r); the third is the foot offset
    std::vector<std::pair<float, std::unique_ptr<btCapsuleShape>>> m_vMarginShapes;
};

class IShapePhantomForRoleController {
public:
    virtual void Release() = 0;
    virtual Vector3 GetPosition() const = 0;
    virtual void SetPosition(const Vector3& position) = 0;
    virtual void ContactTest(RoleContactList* out, float margin, bool unused) = 0;
    virtual void SweepAll(const Vector3& from, const Vector3& to, RoleContactList* out) = 0;
    virtual bool SweepClosest(float x, float y, float zFrom, float zTo, RoleSweepHit* out) = 0;
    virtual Vector3 GetFootPosition(const Vector3& centre) const = 0;
    virtual void DebugDraw() = 0;

protected:
    virtual ~IShapePhantomForRoleController() = default;
};

class CBulletShapePhantomControllerImpl : public IShapePhantomForRoleController {
public:
    CBulletShapePhantomControllerImpl(btCollisionWorld* world, ShapePhantom* phantom, const PhyxGroupTable* groups);
    void Release() override { delete this; }
    Vector3 GetPosition() const override;
    void SetPosition(const Vector3& position) override;
    void ContactTest(RoleContactList* out, float margin, bool unused) override;
    void SweepAll(const Vector3& from, const Vector3& to, RoleContactList* out) override;
    bool SweepClosest(float x, float y, float zFrom, float zTo, RoleSweepHit* out) override;
    Vector3 GetFootPosition(const Vector3& centre) const override;
    void DebugDraw() override;

    ShapePhantom* GetPhantom() const { return m_pPhantom; }
    // Replaces the capsule; the centre stays.
    void SetCapsule(float radius, float height);

protected:
    ~CBulletShapePhantomControllerImpl() override;
    ShapePhantom* m_pPhantom;
    btCollisionWorld* m_pWorld;
};

// Contact-set operations the movement rules are built from.
void SortContactsByDistance(RoleContactList& list, RoleContactSet* out);
int CullHiddenContacts(RoleContactSet& set);
int KeepContactsNear(RoleContactSet& set, float f0, float window);
bool IsWalkableNormal(const Vector3& normal, float slopeLimit);
bool BlocksSlideAlong(const Vector3& move, const RoleContact& p, const RoleContact& q);
int CountOpposingContacts(const Vector3& v, const RoleContactSet& set, int n);
int CreaseDirection(bool walkableA, bool walkableB, const Vector3& nA, const Vector3& nB, const Vector3& move,
                    Vector3* dir, const RoleContactSet& set, int n);
Vector3 ProjectOnto(const Vector3& a, const Vector3& b);
Vector3 AverageContactNormal(const RoleContactList& list, float* smallestDistance);
// The face normal of a swept hit on a mesh or the terrain; false for other shapes.
bool GetHitFaceNormal(const btCollisionObject* object, int partId, int triangleIndex, Vector3* out);

struct ActorState {
    int m_nState = 1;
    Vector3 m_vHorzVel;
    Vector3 m_vVertSpeed;
    void Reset() { *this = ActorState(); }
    void SetWalk(const Vector3& v) { m_nState = 1; m_vHorzVel = v; m_vVertSpeed = Vector3(); }
    void SetSlip(const Vector3& v, const Vector3& s) { m_nState = 3; m_vHorzVel = v; m_vVertSpeed = s; }
};

enum RoleState { ROLE_STATE_WALK = 1, ROLE_STATE_JUMP = 2, ROLE_STATE_SLIP = 3 };

class VqBulletRoleController final : public CBulletShapePhantomControllerImpl {
public:
    VqBulletRoleController(btCollisionWorld* world, ShapePhantom* phantom, const PhyxGroupTable* groups);
    Vector3 Move(Vector3& move, float fMoveTime);
    void SetGravityEnable(bool enable);
    const ActorState& GetState() const { return m_currActorState; }

private:
    ~VqBulletRoleController() override = default;
    Vector3 ComputeMotion(RoleContactList& contacts, Vector3 move, float t, RoleContactSet& used);
    bool TryWalk(const Vector3& m, RoleContactSet& set, int n, Vector3* vel, RoleContactSet& used);
    bool TrySlip(const Vector3& hv, const Vector3& sv, RoleContactSet& set, int n, Vector3* vel, Vector3* s,
                 RoleContactSet& used, bool jump);
    void SweepMove(const Vector3& cur, const Vector3& d, const Vector3& move, float t, RoleContactSet& used,
                   Vector3* a, Vector3* b);
    Vector3 ApplySecondLeg(const Vector3& cur, const Vector3& a, const Vector3& b);
    bool TryStepUp(const Vector3& cur, const Vector3& move, float t, Vector3* d);
    void PushTouchedBodies(const RoleContactSet& used);
    void GuardPenetration(const Vector3& cur, Vector3* F);
    bool ResolvePendingMove();
    void CommitMove(const Vector3& next, const Vector3& F, float t);
    void MarkWalkable(RoleContactSet& set);
    Vector3 SlipDisplacement(const Vector3& vel, const Vector3& s, float t) const;
    Vector3 JumpDisplacement(const Vector3& h, const Vector3& j, float t) const;

    ActorState m_nextActorState;
    ActorState m_currActorState;
    float m_fSlopeTan;
    float m_fSteepSlopeTan;
    float m_fStepHeight = 1.0f;
    bool m_bGravityEnable = true;
    Vector3 m_vGravity{0, 0, -9.8f};
    const PhyxGroupTable* m_pGroupTable;
    bool m_bPendingMove = false;
    Vector3 m_vPendingMove;
    bool m_bSnapDown = false;
    bool m_bStepRequest = false;
};

// Capsule (radius, cylinder height) from a controller's bounds; false when the bounds give no
// positive radius. A cylinder height below 0 is clamped to 0 (a sphere).
bool RoleCapsuleFromBounds(const Vector3& min, const Vector3& max, float* radius, float* height);

}  // namespace zeph
