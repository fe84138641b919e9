// Collide-and-slide of a role's capsule: walk, step up, slip, fall and jump, resolved against
// what the capsule touches. The capsule is never simulated.
#include "engine/src/phyXBullet/vq_BulletRoleController.h"

#include <cmath>

namespace zeph {
namespace {

// Exact comparison, no tolerance: a tiny leftover vector still counts as motion.
bool IsZero(const Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

float DegreesToRadians()
{
    const float pi = 4.0f * std::atan(1.0f);
    return pi / 180.0f;
}

// A negative distance means overlap; a contact at exactly 0, or one merely inside the query
// margin, does not count.
bool AnyPenetration(const RoleContactList& list)
{
    for (const RoleContact& c : list)
        if (c.distance < 0) return true;
    return false;
}

}  // namespace

// The tangent of 52 degrees, about 1.28, serves twice: as the limit for walkable normals and as
// the drop per unit travelled when SweepMove probes for ground below.
VqBulletRoleController::VqBulletRoleController(btCollisionWorld* world, ShapePhantom* phantom,
                                               const PhyxGroupTable* groups)
    : CBulletShapePhantomControllerImpl(world, phantom, groups),
      m_fSlopeTan(std::tan(52.0f * DegreesToRadians())),
      m_fSteepSlopeTan(std::tan(60.5f * DegreesToRadians())),
      m_pGroupTable(groups)
{
    (void)m_fSteepSlopeTan;
}

void VqBulletRoleController::SetGravityEnable(bool enable)
{
    // Flag and vector must change together: the flag gates jumping, stepping up and snapping to
    // the ground, while the vector feeds the slip and jump formulas.
    m_bGravityEnable = enable;
    m_vGravity = enable ? Vector3(0, 0, -9.8f) : Vector3();
}

// Runs one tick: ComputeMotion picks the next state and a displacement from current contacts,
// TryStepUp or the two sweep legs turn that into F, GuardPenetration can veto it, and CommitMove
// stores position and state. The return value is the foot position, not the capsule centre.
Vector3 VqBulletRoleController::Move(Vector3& move, float t)
{
    // This can shift the capsule, so it has to come before the starting position is read.
    if (m_bPendingMove) ResolvePendingMove();
    const Vector3 cur = GetPosition();
    // The argument is a reference, so the caller sees this clamp too.
    if (move.z < 0) move.z = 0;
    m_bStepRequest = false;

    RoleContactList contacts;
    ContactTest(&contacts, 0.06f, false);
    // Holds pointers to contacts, not copies, and SweepMove reads them again, so the contact list
    // must stay alive and unchanged until then.
    RoleContactSet used;
    Vector3 d = ComputeMotion(contacts, move, t, used);
    PushTouchedBodies(used);

    // A successful step replaces d and skips the sweeps, since sweeping forward would run into the
    // very obstacle being climbed.
    const bool stepped = m_bStepRequest ? TryStepUp(cur, move, t, &d) : false;
    Vector3 F;
    // Also keeps SweepMove from dividing by a zero length.
    if (IsZero(d)) {
        F = Vector3();
    } else if (stepped) {
        F = d;
    } else {
        Vector3 a, b;
        SweepMove(cur, d, move, t, used, &a, &b);
        F = ApplySecondLeg(cur, a, b);
    }
    m_bStepRequest = false;
    m_bSnapDown = false;
    // May zero F, so the final position is computed only afterwards.
    GuardPenetration(cur, &F);
    const Vector3 next = cur + F;
    CommitMove(next, F, t);
    return GetFootPosition(next);
}

void VqBulletRoleController::MarkWalkable(RoleContactSet& set)
{
    for (RoleContact* c : set) c->walkable = IsWalkableNormal(c->normal, m_fSlopeTan);
}

// Chooses the rule set by current state and records the outcome in m_nextActorState;
// m_currActorState changes state only in CommitMove. Contacts the chosen motion rests on are added
// to used.
Vector3 VqBulletRoleController::ComputeMotion(RoleContactList& contacts, Vector3 move, float t, RoleContactSet& used)
{
    RoleContactSet set;
    SortContactsByDistance(contacts, &set);
    const int n = CullHiddenContacts(set);
    MarkWalkable(set);

    // 0 is no input, 1 is walking, 2 is a jump, which needs upward input and gravity.
    int kind = 0;
    if (!IsZero(move)) {
        if (move.z == 0) {
            kind = 1;
        } else if (move.z < 0) {
            if (m_bGravityEnable) move.z = 0;
            kind = 1;
        } else {
            kind = m_bGravityEnable ? 2 : 1;
        }
    }

    Vector3 vel, s;
    ActorState& curr = m_currActorState;
    switch (curr.m_nState) {
    case ROLE_STATE_WALK:
        if (kind == 2) {
            const Vector3 h(move.x, move.y, 0), j(0, 0, move.z);
            m_nextActorState = {ROLE_STATE_JUMP, h, j};
            return JumpDisplacement(h, j, t);
        }
        if (TryWalk(move, set, n, &vel, used)) {
            m_nextActorState.SetWalk(vel);
            return vel * t;
        }
        // With no contacts TryWalk fails and this starts a fall, using the gravity vector as
        // initial vertical speed. For t = 0.1 the drop is 0.98 + 0.049 = 1.029.
        if (TrySlip(move, m_vGravity, set, n, &vel, &s, used, false)) {
            m_nextActorState.SetSlip(vel, s);
            return SlipDisplacement(vel, s, t);
        }
        m_nextActorState.SetWalk(Vector3());
        return {};
    case ROLE_STATE_JUMP:
        // Input sets the horizontal velocity only while there is none; after that the jump cannot
        // be steered.
        if (IsZero(curr.m_vHorzVel)) curr.m_vHorzVel = Vector3(move.x, move.y, 0);
        m_nextActorState = {ROLE_STATE_JUMP, curr.m_vHorzVel, curr.m_vVertSpeed};
        return JumpDisplacement(curr.m_vHorzVel, curr.m_vVertSpeed, t);
    case ROLE_STATE_SLIP:
        // Walking is tried first so that a role reaching walkable ground leaves the slip state.
        if (TryWalk(Vector3(move.x, move.y, 0), set, n, &vel, used)) {
            m_nextActorState.SetWalk(vel);
            return vel * t;
        }
        if (IsZero(curr.m_vHorzVel)) curr.m_vHorzVel = Vector3(move.x, move.y, 0);
        if (TrySlip(curr.m_vHorzVel, curr.m_vVertSpeed, set, n, &vel, &s, used, false)) {
            m_nextActorState.SetSlip(vel, s);
            return SlipDisplacement(vel, s, t);
        }
        m_nextActorState.SetWalk(Vector3());
        return {};
    default:
        return {};
    }
}

// Looks for a velocity opposed by no contact, first along single walkable planes, then along
// creases between a walkable and an unwalkable contact. If candidates exist but all are opposed,
// it returns true with zero velocity; with no candidate it returns false, letting the caller try
// slipping.
bool VqBulletRoleController::TryWalk(const Vector3& m, RoleContactSet& set, int n, Vector3* vel, RoleContactSet& used)
{
    if (n < 1) {
        *vel = m;
        return false;  // touching nothing is not walking
    }
    // One more than the number of contacts, so that the first real candidate can win and an
    // unchanged value means none was found.
    const int initial = static_cast<int>(set.size()) + 1;
    int best = initial;
    const size_t usedStart = used.size();
    used.reserve(used.size() + 2);
    const Vector3 h(m.x, m.y, 0);
    for (int i = 0; i < n; ++i) {
        RoleContact* c = set[i];
        if (!c->walkable) continue;
        Vector3 p;
        int o = 0;
        if (!IsZero(h)) {
            // Removes the part of h going into the surface. With h = (1,0,0) and normal
            // (-0.6,0,0.8), p is (0.64,0,0.48); rescaling below makes it (0.8,0,0.6), so climbing
            // does not cost speed.
            p = h - c->normal * h.dotProduct(c->normal);
            if (p.dotProduct(h) < 0) p = -p;
            o = CountOpposingContacts(p, set, n);
        }
        if (o < best) {
            best = o;
            *vel = p;
            used.push_back(c);
        }
    }
    if (best == 0) {
        // Must precede the rescaling, which then restores full speed to what is left.
        if (!m_bGravityEnable && vel->z < 0) vel->z = 0;
        vel->normalise();
        *vel = *vel * m.length();
        return true;
    }
    // Drops the contacts of the failed single-plane pass, so only crease contacts are reported.
    used.resize(usedStart);
    if (n > 1) {
        // Move reads this right after ComputeMotion; a request raised later, during SweepMove, is
        // cleared without effect.
        m_bStepRequest = true;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                RoleContact* a = set[i];
                RoleContact* b = set[j];
                if (a->walkable == b->walkable) continue;
                if (b->walkable && !BlocksSlideAlong(m, *b, *a)) continue;
                if (a->walkable && !BlocksSlideAlong(m, *a, *b)) continue;
                Vector3 dir;
                const int r = CreaseDirection(a->walkable, b->walkable, a->normal, b->normal, m, &dir, set, n);
                // A negative result rejects the crease.
                if (-1 < r && r < best) {
                    best = r;
                    *vel = ProjectOnto(m, dir);
                    used.push_back(a);
                    used.push_back(b);
                }
            }
    }
    if (best == 0) return true;
    *vel = Vector3();
    return best < initial;  // standing still against the obstacle still resolves the walk
}

// Splits motion on steep contacts into s, the downhill part, and vel, the part across the slope.
// Walkable contacts give no candidates but can still oppose one. With jump set, gravity replaces
// sv when choosing the direction.
bool VqBulletRoleController::TrySlip(const Vector3& hv, const Vector3& sv, RoleContactSet& set, int n, Vector3* vel,
                                     Vector3* s, RoleContactSet& used, bool jump)
{
    used.reserve(used.size() + 2);
    // In the air nothing constrains the motion. Outside a jump the speed is turned straight down
    // at the same length: sv = (3,0,-4) becomes (0,0,-5).
    if (n < 1) {
        *vel = hv;
        *s = jump ? sv : Vector3(0, 0, -sv.length());
        return true;
    }
    const int initial = static_cast<int>(set.size()) + 1;
    int best = initial;
    const Vector3 w = hv + (jump ? m_vGravity : sv);
    const Vector3 down(0, 0, -1), up(0, 0, 1);
    for (int i = 0; i < n; ++i) {
        RoleContact* c = set[i];
        if (c->walkable) continue;
        Vector3 vp, sp;
        int o = 0;
        if (!IsZero(w)) {
            // Walls and overhangs have no downhill direction to project on, so the velocities stay
            // as they are.
            if (c->normal.z <= 1.1920929e-7f) {
                sp = jump ? m_vGravity : sv;
                vp = hv;
            } else {
                // p is the motion within the plane, q the steepest descent and k the level
                // direction across. For normal (0.8,0,0.6) and w = (0,0,-10), p is (4.8,0,-6.4);
                // it lies wholly along q, so vp is zero.
                const Vector3 p = w - c->normal * w.dotProduct(c->normal);
                const Vector3 q = down - c->normal * down.dotProduct(c->normal);
                const Vector3 k = c->normal.crossProduct(up);
                sp = ProjectOnto(p, q);
                if (sp.z > 0) sp = -sp;
                vp = ProjectOnto(p, k);
            }
            // The worse of the two counts, because the downhill part must also be free without the
            // sideways part.
            o = std::max(CountOpposingContacts(sp + vp, set, n), CountOpposingContacts(sp, set, n));
        }
        if (-1 < o && o < best) {
            *vel = vp;
            *s = sp;
            best = o;
            used.push_back(c);
        }
    }
    if (best < 1) return true;
    // No single face works, so try sliding down the line where two steep faces meet; sideways
    // velocity is dropped there.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            RoleContact* a = set[i];
            RoleContact* b = set[j];
            if (a->walkable || b->walkable) continue;
            Vector3 sp = ProjectOnto(w, a->normal.crossProduct(b->normal));
            if (sp.z > 0) sp = -sp;
            const int o = CountOpposingContacts(sp, set, n);
            if (-1 < o && o < best) {
                best = o;
                *s = sp;
                *vel = Vector3();
                used.push_back(a);
                used.push_back(b);
            }
        }
    if (best < 1) return true;
    *vel = Vector3();
    *s = Vector3();
    return best < initial;
}

// Splits the displacement into a, up to the first obstacle, and b, what the remaining time allows
// after resolving against it. It may also change m_nextActorState, for example from jump to slip.
void VqBulletRoleController::SweepMove(const Vector3& cur, const Vector3& d, const Vector3& move, float t,
                                       RoleContactSet& used, Vector3* a, Vector3* b)
{
    RoleContactList hits;
    SweepAll(cur, cur + d, &hits);
    const Vector3 A = m_nextActorState.m_vHorzVel, Bv = m_nextActorState.m_vVertSpeed;
    m_bSnapDown = false;
    if (hits.empty()) {
        if (m_nextActorState.m_nState == ROLE_STATE_WALK) m_nextActorState.SetWalk(A);
        *a = d;
        // A walker probes downward to stay on descending ground: moving 0.1 looks about 0.128
        // down. ApplySecondLeg decides whether that drop is taken.
        if (m_nextActorState.m_nState == ROLE_STATE_WALK && m_bGravityEnable) {
            *b = Vector3(0, 0, -d.length() * m_fSlopeTan);
            m_bSnapDown = true;
        } else {
            *b = Vector3();
        }
        return;
    }
    RoleContactSet set;
    SortContactsByDistance(hits, &set);
    const float f0 = set[0]->distance;
    const float dl = d.length();
    // Stops 0.02 short of the hit so the capsule does not end in contact. With d of length 0.5 and
    // a fraction of 0.4, e is 0.2 long and a is 0.18.
    const Vector3 e = d * f0;
    const float el = e.length();
    *a = el <= 0.02f ? Vector3() : e * ((el - 0.02f) / el);
    // Sweep distances are fractions of d, so the 0.02 window is divided by its length.
    KeepContactsNear(set, f0, 0.02f / dl);
    const int m = CullHiddenContacts(set);
    // Added after m is fixed: walking and slipping also respect the contacts the role started on,
    // while a jump is tested against the first m only.
    for (RoleContact* c : used) set.push_back(c);
    MarkWalkable(set);
    const int all = static_cast<int>(set.size());
    // Time left after the first leg: 0.18 of 0.5 travelled leaves 0.64 t.
    const float t2 = IsZero(*a) ? t : (1 - a->length() / dl) * t;

    RoleContactSet scratch;
    Vector3 vel, s;
    auto resolveWalk = [&](const Vector3& h) {
        if (TryWalk(h, set, all, &vel, scratch)) {
            m_nextActorState.SetWalk(vel);
            *b = vel * t2;
        } else {
            m_nextActorState.SetWalk(Vector3());
            *b = Vector3();
        }
    };
    switch (m_nextActorState.m_nState) {
    case ROLE_STATE_WALK:
        resolveWalk(A);
        break;
    case ROLE_STATE_SLIP:
        if (TrySlip(A, Bv, set, all, &vel, &s, scratch, false)) {
            m_nextActorState.SetSlip(vel, s);
            *b = SlipDisplacement(vel, s, t2);
        } else {
            m_nextActorState.SetWalk(Vector3());
            *b = Vector3();
        }
        // A slip that gets nowhere falls back to walking with the raw input, which also overwrites
        // the state.
        if (IsZero(*b)) resolveWalk(Vector3(move.x, move.y, 0));
        break;
    case ROLE_STATE_JUMP:
        // A jump that hits something turns into slipping.
        if (TrySlip(A, Bv, set, m, &vel, &s, scratch, true)) {
            m_nextActorState.SetSlip(vel, s);
            *b = SlipDisplacement(vel, s, t2);
        } else {
            m_nextActorState.SetWalk(Vector3());
            *b = Vector3();
        }
        break;
    default:
        *b = Vector3();
    }
}

Vector3 VqBulletRoleController::ApplySecondLeg(const Vector3& cur, const Vector3& a, const Vector3& b)
{
    if (IsZero(b)) return a;
    const Vector3 p1 = cur + a;
    RoleContactList hits;
    SweepAll(p1, p1 + b, &hits);
    Vector3 c;
    if (hits.empty()) {
        c = m_bSnapDown ? Vector3() : b;  // no ground within reach: do not move down
    } else {
        RoleContactSet set;
        SortContactsByDistance(hits, &set);
        const float f0 = set[0]->distance;
        // Already touching at the start of this leg, so only the first leg counts.
        if (f0 <= 0) return a;
        // Snapping down is accepted only onto walkable ground; at a steep face the walker keeps
        // its height.
        if (m_bSnapDown)
            c = IsWalkableNormal(set[0]->normal, m_fSlopeTan) ? b * f0 : Vector3();
        else
            c = b * f0;
    }
    const float cl = c.length();
    return cl <= 0.02f ? a : a + c * ((cl - 0.02f) / cl);
}

// Tests the capsule at its destination raised by m_fStepHeight and, if there is a walkable surface
// to stand on, writes the full displacement to d. On most failures d is untouched, but the last
// check can fail after writing it; Move then goes on with that d.
bool VqBulletRoleController::TryStepUp(const Vector3& cur, const Vector3& move, float t, Vector3* d)
{
    if (IsZero(move) || !m_bGravityEnable) return false;
    const Vector3 foot0 = GetFootPosition(cur);
    const Vector3 target = cur + Vector3(move.x * t, move.y * t, m_fStepHeight);
    SetPosition(target);
    RoleContactList contacts;
    ContactTest(&contacts, 0.06f, false);
    // The capsule was moved only for the query and must return before any exit path.
    SetPosition(cur);
    // Nothing touches the raised capsule, so sweep down to the current height to find the top of
    // the step. It must lie higher than the start, and 0.05 is added as clearance.
    if (contacts.empty()) {
        RoleSweepHit hit;
        if (!SweepClosest(target.x, target.y, target.z, cur.z, &hit)) return false;
        if (!(hit.position.z > cur.z)) return false;
        if (!IsWalkableNormal(hit.faceNormal, m_fSlopeTan) && !IsWalkableNormal(hit.hitNormal, m_fSlopeTan))
            return false;
        *d = Vector3(move.x * t, move.y * t, hit.position.z - cur.z + 0.05f);
        return true;
    }
    RoleContactSet set;
    SortContactsByDistance(contacts, &set);
    const float targetFoot = GetFootPosition(target).z;
    const RoleContact* best = nullptr;
    for (const RoleContact* c : set) {
        // A contact more than 0.1 above the raised foot is an obstacle, not a step, and rejects
        // the attempt.
        if (c->point.z > targetFoot + 0.1f) return false;
        if (IsWalkableNormal(c->normal, m_fSlopeTan) && (!best || c->point.z > best->point.z)) best = c;
    }
    if (!best) return false;
    *d = Vector3(move.x * t, move.y * t, best->point.z - foot0.z);
    // Lifts the role out of a deeper overlap: with an upright normal and distance -0.03, about
    // 0.04 is added.
    if (best->distance < -0.0099999979f) d->z += std::fabs(best->normal.z * best->distance) + 0.0099999979f;
    return d->z > 0;
}

// Pushes dynamic bodies with a fixed force against the contact normal, and wakes them so that the
// force takes effect.
void VqBulletRoleController::PushTouchedBodies(const RoleContactSet& used)
{
    for (const RoleContact* c : used) {
        const uint32_t word = static_cast<uint32_t>(c->group);
        // A zero word must be skipped, as the bit search below would find no bit to stop at.
        if (!word || !c->object) continue;
        // The lowest set bit selects the row: a word of 6 gives row 1.
        int group = 0;
        while (!(word & (1u << group))) ++group;
        if (!m_pGroupTable->m_Rows[group].dynamic) continue;
        btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(c->object));
        if (!body) continue;
        body->applyCentralForce(btVector3(-c->normal.x, -c->normal.y, -c->normal.z) * 7.0f);
        body->activate(false);
    }
}

// Tries the destination; on overlap it cancels the move and saves it for the next call of Move.
// The capsule is put back either way, since CommitMove does the real placement.
void VqBulletRoleController::GuardPenetration(const Vector3& cur, Vector3* F)
{
    SetPosition(cur + *F);
    RoleContactList contacts;
    ContactTest(&contacts, 0.007f, false);
    if (AnyPenetration(contacts)) {
        m_bPendingMove = true;
        m_vPendingMove = *F;
        *F = Vector3();
    } else {
        m_bPendingMove = false;
    }
    SetPosition(cur);
}

// Retries the saved move once, since the flag is cleared first. If the corrected place still
// overlaps, the capsule returns to where it was and the saved move is given up.
bool VqBulletRoleController::ResolvePendingMove()
{
    m_bPendingMove = false;
    const Vector3 c0 = GetPosition();
    Vector3 p = c0 + m_vPendingMove;
    SetPosition(p);
    RoleContactList contacts;
    ContactTest(&contacts, 0.04f, false);
    float dmin = 0;
    const Vector3 nrm = AverageContactNormal(contacts, &dmin);
    p = p + nrm * -dmin;  // out by the deepest penetration
    SetPosition(p);
    contacts.clear();
    ContactTest(&contacts, 0.007f, false);
    if (AnyPenetration(contacts)) {
        SetPosition(c0);
        return false;
    }
    return true;
}

// Makes the next state current and advances its vertical speed for the coming tick. It runs after
// the displacement is computed, which therefore used the speed from the start of the tick.
void VqBulletRoleController::CommitMove(const Vector3& next, const Vector3& F, float t)
{
    if (!IsZero(F)) SetPosition(next);
    m_currActorState = m_nextActorState;
    ActorState& s = m_currActorState;
    switch (s.m_nState) {
    case ROLE_STATE_WALK:
        s.m_vVertSpeed = Vector3();
        s.m_vHorzVel.z = 0;
        break;
    case ROLE_STATE_JUMP: {
        Vector3 v = s.m_vVertSpeed;
        // Only gravity along the existing speed is applied, so the direction of motion is kept.
        const Vector3 a = IsZero(s.m_vVertSpeed) ? m_vGravity : ProjectOnto(m_vGravity, s.m_vVertSpeed);
        s.m_vVertSpeed += a * t;
        // A zero speed would lose its direction. A jump at 4.9 with t = 0.5 lands exactly on 0, so
        // it gets 0.1 the opposite way and becomes a slip below.
        if (s.m_vVertSpeed.z == 0) {
            v.normalise();
            s.m_vVertSpeed = v * -0.1f;
        }
        if (s.m_vVertSpeed.z < 0) s.m_nState = ROLE_STATE_SLIP;  // past the apex the role falls
        break;
    }
    case ROLE_STATE_SLIP:
        if (IsZero(F)) {
            s.SetWalk(Vector3());  // landed or stuck
        } else {
            // Without vertical speed there is no slope direction to follow, so full gravity
            // applies.
            const Vector3 a =
                std::fabs(s.m_vVertSpeed.z) <= 1.1920929e-7f ? m_vGravity : ProjectOnto(m_vGravity, s.m_vVertSpeed);
            s.m_vVertSpeed += a * t;
        }
        break;
    default:
        break;
    }
}

// Constant acceleration: speed times t plus half the gravity along s times t squared.
Vector3 VqBulletRoleController::SlipDisplacement(const Vector3& vel, const Vector3& s, float t) const
{
    const Vector3 gs = IsZero(s) ? Vector3() : ProjectOnto(m_vGravity, s);
    return vel * t + s * t + gs * (0.5f * t * t);
}

// Uses the mean of start and end speed. For j = 4.9 up and t = 0.1 the end speed is 3.92 and the
// rise 0.441. An end speed below zero is cut to zero, so a tick that passes the apex still does
// not descend.
Vector3 VqBulletRoleController::JumpDisplacement(const Vector3& h, const Vector3& j, float t) const
{
    Vector3 j1 = j + ProjectOnto(m_vGravity, j) * t;
    if (j1.z < 0) j1 = Vector3();
    return h * t + (j1 + j) * (0.5f * t);
}

}  // namespace zeph
