// Joints between actors, or between an actor and a fixed anchor.
#include <cmath>

#include "engine/src/phyXBullet/vq_BulletPhysics.h"

namespace zeph {

namespace {

// Four times atan(1) is pi, so this is pi / 180: 90 degrees becomes about 1.571 radians. The
// descriptors give angles in degrees while Bullet takes radians.
const float kDegToRad = 4.0f * std::atan(1.0f) / 180.0f;

btVector3 Bt(const Vector3* v) { return btVector3(v->x, v->y, v->z); }
// The caller's rotations put w first, while btQuaternion takes x, y, z, w. {1, 0, 0, 0} therefore
// becomes the identity.
btQuaternion FromWxyz(const float r[4]) { return btQuaternion(r[1], r[2], r[3], r[0]); }
// Applies the inverse of the body's pose: the origin is subtracted first, then the transposed
// basis, which for a pure rotation equals its inverse, undoes the turn. With an unrotated body at
// (10, 0, 0), world point (12, 0, 0) becomes (2, 0, 0).
btVector3 LocalPoint(const btRigidBody* body, const btVector3& p)
{
    return body->getWorldTransform().getBasis().transpose() * (p - body->getWorldTransform().getOrigin());
}
// A direction has no position, so the origin must stay out of it; only the rotation is undone and
// the length is kept.
btVector3 LocalDirection(const btRigidBody* body, const btVector3& v)
{
    return body->getWorldTransform().getBasis().transpose() * v;
}

// A frame at the pivot whose first axis runs along the axis, completed as the hinge completes
// its own frames.
btTransform FrameAlong(const btVector3& pivot, const btVector3& axis)
{
    // A zero axis cannot be normalised, so it falls back to X instead of dividing by zero.
    // btPlaneSpace1 below needs the unit length to give unit y and z.
    btVector3 x = axis.length2() > 0 ? axis.normalized() : btVector3(1, 0, 0);
    btVector3 y, z;
    btPlaneSpace1(x, y, z);
    // btMatrix3x3 takes its values row by row, so x, y and z end up as the columns. The first
    // column is the frame's X axis, the one a Bullet slider moves along.
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, pivot);
}

}  // namespace

// Null stands both for a handle this world does not hold and for a kinematic actor, so the Add
// functions refuse either one with a single test.
btRigidBody* VqBulletPhysics::JointBody(void* handle) const
{
    PhyxActorRecord* actor = ValidActor(handle);
    if (!actor || actor->tag == VQ_ACTOR_KINEMATIC) return nullptr;
    return actor->body;
}

// Last step of each Add function. The joint goes into the dynamics world and into m_setJoints
// together, because RemoveConstraint accepts only what the set holds.
HPHYXJOINT VqBulletPhysics::AddJoint(btTypedConstraint* joint, bool disableCollision)
{
    m_pDynamicsWorld->addConstraint(joint, disableCollision);
    m_setJoints.insert(joint);
    return joint;
}

void VqBulletPhysics::RemoveJointsOf(btRigidBody* body)
{
    for (auto it = m_setJoints.begin(); it != m_setJoints.end();) {
        // The iterator moves on before RemoveConstraint erases this element. Erasing from a
        // std::set invalidates only the erased position, so the loop can go on.
        btTypedConstraint* joint = *it++;
        // Both ends must be compared: Bullet's one-body slider makes the actor body B and its own
        // fixed body A, while the other one-body joints do the reverse.
        if (&joint->getRigidBodyA() == body || &joint->getRigidBodyB() == body) RemoveConstraint(joint);
    }
}

bool VqBulletPhysics::RemoveConstraint(HPHYXJOINT handle)
{
    auto* joint = static_cast<btTypedConstraint*>(handle);
    // The pointer is looked up by value before anything is read through it. A second removal of
    // the same handle erases nothing and returns false.
    if (!joint || !m_setJoints.erase(joint)) return false;
    // The world keeps a plain pointer to the joint, so it has to let go of it before the delete.
    m_pDynamicsWorld->removeConstraint(joint);
    delete joint;
    return true;
}

HPHYXJOINT VqBulletPhysics::AddPoint2PointConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA,
                                                     const Vector3* pivotB, const Point2PointDesc* desc)
{
    btRigidBody* bodyA = JointBody(a);
    btRigidBody* bodyB = b ? JointBody(b) : nullptr;
    // A second actor that was given but cannot be used fails the call; it does not quietly turn
    // into a joint with the world. pivotB is required for two bodies even with worldFrame set,
    // since here each body has its own world pivot.
    if (!bodyA || (b && !bodyB) || !pivotA || !desc || (bodyB && !pivotB)) return nullptr;
    btVector3 pa = Bt(pivotA);
    btVector3 pb = bodyB ? Bt(pivotB) : btVector3();
    if (desc->worldFrame) {
        pa = LocalPoint(bodyA, pa);
        if (bodyB) pb = LocalPoint(bodyB, pb);
    }
    // With one body, Bullet computes the fixed anchor from where the pivot lies at this moment, so
    // the actor must already be in its intended pose.
    btTypedConstraint* joint = bodyB ? new btPoint2PointConstraint(*bodyA, *bodyB, pa, pb)
                                     : new btPoint2PointConstraint(*bodyA, pa);
    return AddJoint(joint, desc->disableCollision);
}

HPHYXJOINT VqBulletPhysics::AddHingeConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA,
                                               const Vector3* pivotB, const Vector3* axisA, const Vector3* axisB,
                                               const HingeDesc* desc)
{
    btRigidBody* bodyA = JointBody(a);
    btRigidBody* bodyB = b ? JointBody(b) : nullptr;
    if (!bodyA || (b && !bodyB) || !pivotA || !axisA || !desc) return nullptr;
    btHingeConstraint* hinge = nullptr;
    if (desc->worldFrame) {
        // In world form one pivot and one axis serve both bodies, each converted to that body's
        // space; pivotB and axisB are ignored.
        const btVector3 p = Bt(pivotA), ax = Bt(axisA);
        hinge = bodyB ? new btHingeConstraint(*bodyA, *bodyB, LocalPoint(bodyA, p), LocalPoint(bodyB, p),
                                              LocalDirection(bodyA, ax), LocalDirection(bodyB, ax), false)
                      : new btHingeConstraint(*bodyA, LocalPoint(bodyA, p), LocalDirection(bodyA, ax), false);
    } else if (bodyB) {
        // The check comes before the allocation, so a refused call leaves nothing to free.
        if (!pivotB || !axisB) return nullptr;
        hinge = new btHingeConstraint(*bodyA, *bodyB, Bt(pivotA), Bt(pivotB), Bt(axisA), Bt(axisB), false);
    } else {
        hinge = new btHingeConstraint(*bodyA, Bt(pivotA), Bt(axisA), false);
    }
    // Limits of -45 and 45 degrees become about -0.785 and 0.785 radians. The last three values
    // are Bullet's softness, bias and relaxation factors.
    hinge->setLimit(desc->lower * kDegToRad, desc->upper * kDegToRad, 0.9f, 0.3f, 1.0f);
    if (desc->enableMotor) {
        hinge->enableAngularMotor(true, 0.0f, 1.0f);
        // Bullet turns the target angle into a velocity by dividing the remaining angle by the
        // time given, here 1: from 0 to 90 degrees gives about 1.571 radians per second, replacing
        // the 0 passed above. It also clamps the target to the hinge's limits, so setLimit has to
        // come first.
        hinge->setMotorTarget(desc->motorTarget * kDegToRad, 1.0f);
    }
    return AddJoint(hinge, desc->disableCollision);
}

HPHYXJOINT VqBulletPhysics::AddConeTwistConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA,
                                                   const Vector3* pivotB, const float rotationA[4],
                                                   const float rotationB[4], const ConeTwistDesc* desc)
{
    btRigidBody* bodyA = JointBody(a);
    btRigidBody* bodyB = b ? JointBody(b) : nullptr;
    if (!bodyA || (b && !bodyB) || !pivotA || !rotationA || !desc) return nullptr;
    btConeTwistConstraint* joint = nullptr;
    if (bodyB) {
        if (!pivotB || !rotationB) return nullptr;
        joint = new btConeTwistConstraint(*bodyA, *bodyB, btTransform(FromWxyz(rotationA), Bt(pivotA)),
                                          btTransform(FromWxyz(rotationB), Bt(pivotB)));
    } else {
        // The one-body form is held against Bullet's fixed body; its frame is placed at the
        // actor's world position plus the pivot, as the joint was authored.
        const btVector3 origin = bodyA->getWorldTransform().getOrigin() + Bt(pivotA);
        joint = new btConeTwistConstraint(*bodyA, btTransform(FromWxyz(rotationA), origin));
    }
    const float swing = desc->swingSpan * kDegToRad;
    // The same span serves both swing directions, so the cone is round. A span of 30 degrees is
    // about 0.524 radians.
    joint->setLimit(swing, swing, desc->twistSpan * kDegToRad, 1.0f, 0.3f, 1.0f);
    return AddJoint(joint, desc->disableCollision);
}

HPHYXJOINT VqBulletPhysics::AddSliderConstraint(HPHYXACTOR a, HPHYXACTOR b, const Vector3* pivotA,
                                                const Vector3* pivotB, const Vector3* axisA, const Vector3* axisB,
                                                const SliderDesc* desc)
{
    btRigidBody* bodyA = JointBody(a);
    btRigidBody* bodyB = b ? JointBody(b) : nullptr;
    if (!bodyA || (b && !bodyB) || !pivotA || !axisA || !desc) return nullptr;
    btVector3 pa = Bt(pivotA), xa = Bt(axisA);
    // These copies are placeholders: both two-body branches below replace them, and the one-body
    // joint does not use them.
    btVector3 pb = pa, xb = xa;
    if (desc->worldFrame) {
        pa = LocalPoint(bodyA, Bt(pivotA));
        xa = LocalDirection(bodyA, Bt(axisA));
        if (bodyB) {
            // The same world pivot is expressed in each body's space, so the two frame origins
            // coincide when the joint is made and the slide starts at zero.
            pb = LocalPoint(bodyB, Bt(pivotA));
            xb = LocalDirection(bodyB, Bt(axisA));
        }
    } else if (bodyB) {
        if (!pivotB || !axisB) return nullptr;
        pb = Bt(pivotB);
        xb = Bt(axisB);
    }
    // The final true makes Bullet measure the slide in frame A. No limits are set, so Bullet's
    // defaults hold: free travel along the axis and no turning about it.
    btSliderConstraint* joint = bodyB ? new btSliderConstraint(*bodyA, *bodyB, FrameAlong(pa, xa), FrameAlong(pb, xb), true)
                                      : new btSliderConstraint(*bodyA, FrameAlong(pa, xa), true);
    return AddJoint(joint, desc->disableCollision);
}

}  // namespace zeph
