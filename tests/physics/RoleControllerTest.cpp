// Role controllers walking, falling, jumping and stepping over small fixture worlds.
#include <cmath>

#include "engine/src/phyXBullet/vq_BulletRoleController.h"
#include "PhysicsFixture.h"

namespace phystest {
namespace {

using zeph::Vector3;

class RoleControllerTest : public WorldTest {
protected:
    // A static box with the given centre and full sizes, in the terrain's group.
    void Block(float x, float y, float z, float sx, float sy, float sz)
    {
        zeph::PhyxActorDesc desc;
        desc.mesh = m_pWorld->CreateBoxMesh(sx, sy, sz);
        desc.position[0] = x;
        desc.position[1] = y;
        desc.position[2] = z;
        desc.group = 1;
        ASSERT_NE(m_pWorld->CreatePhyxActor(desc), nullptr);
    }
    // A floor whose top is at z = 0 over x, y in [-20, 20].
    void Floor() { Block(0, 0, -0.5f, 40, 40, 1); }
    // Radius 0.5, cylinder 1, standing on foot.
    void* Role(const Vector3& foot)
    {
        const Vector3 min(-0.5f, -0.5f, 0), max(0.5f, 0.5f, 2);
        return m_pWorld->CreatePhyxController(&min, &max, &foot, 0, 7);
    }
    Vector3 Move(void* role, Vector3 v, float t, int* state = nullptr)
    {
        zeph::RoleMoveResult result;
        const Vector3 foot = m_pWorld->MoveRoleController(role, &v, t, &result);
        if (state) *state = result.state;
        return foot;
    }
};

TEST_F(RoleControllerTest, CreationGivesCapsuleFromBoundsAndRefusesBadBounds)
{
    const Vector3 min(-0.5f, -0.5f, 0), max(0.5f, 0.5f, 2), foot(1, 2, 3);
    void* role = m_pWorld->CreatePhyxController(&min, &max, &foot, 0, 42);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(m_pWorld->GetPhyxActorType(role), 4);
    zeph::ShapePhantom* phantom = m_pWorld->GetController(role)->GetPhantom();
    EXPECT_FLOAT_EQ(phantom->m_pConvexShape->getRadius(), 0.5f);
    EXPECT_FLOAT_EQ(phantom->m_pConvexShape->getHalfHeight(), 0.5f);
    EXPECT_EQ(phantom->m_nGroup, 8);
    // Switching group 3 off a group reaches the live controllers' own filters.
    ASSERT_NE(phantom->m_nMask & 2, 0);
    m_pWorld->SetGroupCollision(3, 1, false);
    EXPECT_EQ(phantom->m_nMask & 2, 0);
    // Centre is the foot raised by the radius.
    EXPECT_FLOAT_EQ(m_pWorld->GetController(role)->GetPosition().z, 3.5f);

    // Bounds flatter than the capsule's two caps: the cylinder height is clamped, not negative.
    const Vector3 flatMax(0.5f, 0.5f, 0.2f);
    void* flat = m_pWorld->CreatePhyxController(&min, &flatMax, &foot, 0, 1);
    ASSERT_NE(flat, nullptr);
    EXPECT_GE(m_pWorld->GetController(flat)->GetPhantom()->m_pConvexShape->getHalfHeight(), 0.0f);
    // No positive radius: refused.
    EXPECT_EQ(m_pWorld->CreatePhyxController(&max, &min, &foot, 0, 1), nullptr);
    EXPECT_FALSE(m_pWorld->ResizePhyxController(role, &max, &min));
    EXPECT_FALSE(m_pWorld->ResizePhyxController(nullptr, &min, &max));
    EXPECT_FALSE(m_pWorld->SetPhyxControllerGravity(nullptr, true));
    EXPECT_EQ(m_pWorld->GetControllerCount(), 2);
    m_pWorld->ReleasePhyxController(flat);
    m_pWorld->ReleasePhyxController(flat);  // stale handle: nothing happens
    EXPECT_EQ(m_pWorld->GetControllerCount(), 1);
    // The last one goes with the world.
}

TEST_F(RoleControllerTest, ResizeKeepsCentreAndSetPositionTakesCentre)
{
    void* role = Role(Vector3(0, 0, 10));
    const Vector3 min(-0.25f, -0.25f, 0), max(0.25f, 0.25f, 2);
    ASSERT_TRUE(m_pWorld->ResizePhyxController(role, &min, &max));
    EXPECT_FLOAT_EQ(Move(role, Vector3(), 0).z, 10.25f);  // smaller radius raises the foot
    const Vector3 centre(0, 0, 3);
    m_pWorld->SetPhyxControllerPosition(role, &centre);
    EXPECT_FLOAT_EQ(Move(role, Vector3(), 0).z, 3.0f - 0.25f);
}

TEST_F(RoleControllerTest, ZeroOrNegativeTimeMovesNothingButFillsTheState)
{
    Floor();
    void* role = Role(Vector3(0, 0, 5));  // in the air
    int state = 0;
    Move(role, Vector3(0, 0, 0), 0.1f, &state);
    ASSERT_EQ(state, 3);
    for (float t : {0.0f, -1.0f}) {
        zeph::RoleMoveResult result;
        result.state = -99;
        Vector3 v(1, 0, 0);
        const Vector3 before = m_pWorld->GetController(role)->GetPosition();
        m_pWorld->MoveRoleController(role, &v, t, &result);
        EXPECT_EQ(result.state, 3) << t;
        EXPECT_EQ(m_pWorld->GetController(role)->GetPosition(), before) << t;
    }
}

TEST_F(RoleControllerTest, FloorStandsAndWalks)
{
    Floor();
    void* role = Role(Vector3(0, 0, 0));
    int state = 0;
    // Settle: the first moves find the floor.
    for (int i = 0; i < 3; ++i) Move(role, Vector3(), 0.1f, &state);
    const Vector3 rest = Move(role, Vector3(), 0.1f, &state);
    EXPECT_EQ(state, 1);
    EXPECT_NEAR(rest.z, 0.0f, 0.1f);
    EXPECT_EQ(Move(role, Vector3(), 0.1f, &state), rest);  // zero velocity: nothing moves

    Vector3 foot = rest;
    for (int i = 0; i < 10; ++i) foot = Move(role, Vector3(2, 0, 0), 0.1f, &state);
    EXPECT_EQ(state, 1);
    EXPECT_NEAR(foot.x - rest.x, 2.0f, 0.05f);
    EXPECT_NEAR(foot.z, rest.z, 0.02f);
}

TEST_F(RoleControllerTest, LedgeFallsWithGravityAndLands)
{
    Block(0, 0, -0.5f, 4, 4, 1);    // a platform, top at 0
    Block(0, 0, -5.5f, 40, 40, 1);  // the ground below, top at -5
    void* role = Role(Vector3(0, 0, 0));
    int state = 0;
    for (int i = 0; i < 3; ++i) Move(role, Vector3(), 0.1f, &state);
    Vector3 foot = Move(role, Vector3(), 0.1f, &state);
    ASSERT_EQ(state, 1);
    // Walk off the edge at x = 2.
    int moves = 0;
    while (state == 1 && moves++ < 40) foot = Move(role, Vector3(3, 0, 0), 0.1f, &state);
    ASSERT_EQ(state, 3);
    // Falling starts at the speed of gravity and grows by 9.8 t with each move:
    // the k-th later drop is 9.8 (1 + k t) t + 4.9 t^2, and the carried horizontal speed stays.
    for (int k = 1; k <= 2; ++k) {
        const Vector3 next = Move(role, Vector3(), 0.1f, &state);
        EXPECT_NEAR(foot.z - next.z, 9.8f * (1 + 0.1f * static_cast<float>(k)) * 0.1f + 0.049f, 1e-3f) << k;
        EXPECT_NEAR(next.x - foot.x, 0.3f, 1e-4f) << k;
        foot = next;
    }
    for (int i = 0; i < 30 && state != 1; ++i) foot = Move(role, Vector3(), 0.1f, &state);
    EXPECT_EQ(state, 1);
    EXPECT_NEAR(foot.z, -5.0f, 0.15f);
}

TEST_F(RoleControllerTest, JumpRisesThenFallsBackToTheFloor)
{
    Floor();
    void* role = Role(Vector3(0, 0, 0));
    int state = 0;
    for (int i = 0; i < 4; ++i) Move(role, Vector3(), 0.1f, &state);
    const Vector3 rest = Move(role, Vector3(), 0.1f, &state);
    const Vector3 up = Move(role, Vector3(0, 0, 5), 0.1f, &state);
    EXPECT_EQ(state, 2);
    EXPECT_NEAR(up.z - rest.z, 0.451f, 1e-4f);
    EXPECT_NEAR(m_pWorld->GetController(role)->GetState().m_vVertSpeed.z, 4.02f, 1e-4f);
    float top = up.z;
    Vector3 foot = up;
    for (int i = 0; i < 40 && !(state == 1 && foot.z < top); ++i) {
        foot = Move(role, Vector3(), 0.1f, &state);
        top = std::max(top, foot.z);
    }
    EXPECT_GT(top, rest.z + 1.0f);
    EXPECT_EQ(state, 1);
    EXPECT_NEAR(foot.z, rest.z, 0.1f);
}

TEST_F(RoleControllerTest, WallStopsStraightOnAndSlidesAtAnAngle)
{
    Floor();
    Block(3, 0, 2, 1, 40, 4);  // a wall whose face is at x = 2.5
    void* role = Role(Vector3(0, 0, 0));
    int state = 0;
    for (int i = 0; i < 4; ++i) Move(role, Vector3(), 0.1f, &state);
    Vector3 foot;
    for (int i = 0; i < 30; ++i) foot = Move(role, Vector3(2, 0, 0), 0.1f, &state);
    EXPECT_LE(foot.x, 2.5f - 0.5f + 0.01f);  // never through the face
    EXPECT_GT(foot.x, 1.5f);
    EXPECT_EQ(state, 1);
    EXPECT_NEAR(foot.z, 0.0f, 0.15f);
    const Vector3 before = foot;
    for (int i = 0; i < 10; ++i) foot = Move(role, Vector3(2, 2, 0), 0.1f, &state);
    EXPECT_LE(foot.x, 2.01f);
    EXPECT_GT(foot.y - before.y, 1.0f);  // slid along the wall
}

TEST_F(RoleControllerTest, LowStepIsClimbed)
{
    Floor();
    Block(4, 0, 0.15f, 4, 40, 0.3f);  // a step 0.3 high from x = 2
    void* role = Role(Vector3(0, 0, 0));
    int state = 0;
    for (int i = 0; i < 4; ++i) Move(role, Vector3(), 0.1f, &state);
    Vector3 foot;
    for (int i = 0; i < 20; ++i) foot = Move(role, Vector3(2, 0, 0), 0.1f, &state);
    EXPECT_GT(foot.x, 3.0f);  // got onto the step
    for (int i = 0; i < 10; ++i) foot = Move(role, Vector3(), 0.1f, &state);
    EXPECT_EQ(state, 1);
    EXPECT_NEAR(foot.z, 0.3f, 0.15f);
}

TEST_F(RoleControllerTest, SweepFaceNormalTellsTheTwoTrianglesOfATerrainCellApart)
{
    // One 2 m cell with heights 0, 1 (x), 2 (y), 4: two planes of different slope.
    ASSERT_TRUE(m_pWorld->SetTerrainParams(0, 1, 1, 2.0f));
    const float heights[4] = {0, 1, 2, 4};
    zeph::PhyxTerrainDesc desc;
    desc.heights = heights;
    ASSERT_NE(m_pWorld->CreatePhyxTerrain(desc), nullptr);
    const Vector3 min(-0.05f, -0.05f, 0), max(0.05f, 0.05f, 0.1f), foot(0, 0, 30);
    void* role = m_pWorld->CreatePhyxController(&min, &max, &foot, 0, 0);
    ASSERT_NE(role, nullptr);
    struct Case {
        float x, y;
        Vector3 normal;  // upward, unnormalised
    };
    const Case cases[] = {{0.5f, 0.5f, Vector3(-0.5f, -1, 1)}, {1.5f, 1.5f, Vector3(-1, -1.5f, 1)}};
    for (const Case& c : cases) {
        zeph::RoleSweepHit hit;
        ASSERT_TRUE(m_pWorld->GetController(role)->SweepClosest(c.x, c.y, 20, -20, &hit)) << c.x;
        // The terrain's winding turns its face normals downward; they are not turned to the mover.
        const Vector3 expected = -c.normal.normalisedCopy();
        EXPECT_NEAR(hit.faceNormal.x, expected.x, 1e-3f) << c.x;
        EXPECT_NEAR(hit.faceNormal.y, expected.y, 1e-3f) << c.x;
        EXPECT_NEAR(hit.faceNormal.z, expected.z, 1e-3f) << c.x;
    }
}

TEST_F(RoleControllerTest, WithRolesAboutTheCameraPassesWhatRolesPass)
{
    m_pWorld->SetupCollisionCamera(1, 90, 1);
    Box(0, -10, 0, 2, 5);  // group 5: roles do not collide with it
    const Vector3 eye(0, -20, 0), target(0, 0, 0);
    Vector3 out;
    EXPECT_TRUE(m_pWorld->CastCamera(&eye, &target, &out));
    void* role = Role(Vector3(50, 50, 0));
    ASSERT_NE(role, nullptr);
    EXPECT_FALSE(m_pWorld->CastCamera(&eye, &target, &out));
}

TEST(RoleContactSets, WalkableSlopeLimitAndDownwardNormal)
{
    const float limit = 1.2799419f;
    EXPECT_TRUE(zeph::IsWalkableNormal(Vector3(0, 0, 1), limit));
    EXPECT_TRUE(zeph::IsWalkableNormal(Vector3(0, 0, -1), limit));  // -0 ratio passes as 0
    EXPECT_FALSE(zeph::IsWalkableNormal(Vector3(1, 0, 0), limit));
    EXPECT_TRUE(zeph::IsWalkableNormal(Vector3(limit, 0, 1), limit));
    EXPECT_FALSE(zeph::IsWalkableNormal(Vector3(limit * 1.001f, 0, 1), limit));
}

TEST(RoleContactSets, SortKeepsEarliestOfEqualAndCullDropsSameFacePoints)
{
    zeph::RoleContactList list(4);
    const float dist[] = {0.5f, 0.1f, 0.1f, 0.3f};
    for (int i = 0; i < 4; ++i) {
        list[i].distance = dist[i];
        list[i].normal = Vector3(0, 0, 1);
        list[i].point = Vector3(static_cast<float>(i), 0, 0);
    }
    list[3].normal = Vector3(1, 0, 0);
    list[3].point = Vector3(-1, 0, 1);
    zeph::RoleContactSet set;
    zeph::SortContactsByDistance(list, &set);
    ASSERT_EQ(set.size(), 4u);
    EXPECT_EQ(set[0], &list[1]);
    EXPECT_EQ(set[1], &list[2]);
    EXPECT_EQ(set[2], &list[3]);
    // list[2] and list[0] lie on list[1]'s plane; list[3] lies above it.
    EXPECT_EQ(zeph::CullHiddenContacts(set), 2);
    EXPECT_EQ(set[1], &list[3]);
}

}  // namespace
}  // namespace phystest
