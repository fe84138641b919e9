/*
 * Exercises the physics world through its interface and checks the results, often in the Bullet
 * objects underneath. Tests use the world and the hand-driven millisecond clock held by the
 * fixture, and make models with Box(x, y, z, size, group) or from a mesh and a descriptor. The
 * group number links much of it: it picks the table row that decides what an actor collides with,
 * which rays find it, and whether it is static, dynamic or kinematic. Handles are cast back to
 * their records to reach what the interface does not return. Refused input has to give null or
 * false and leave the world usable.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "PhysicsFixture.h"

namespace phystest {
namespace {

using zeph::Vector3;

TEST_F(WorldTest, TheGroupTableHoldsItsThirtyTwoRowsAndTheirEffectivePairs)
{
    const zeph::PhyxGroupTable& table = m_pWorld->GetGroupTable();
    struct Row {
        uint32_t mask;
        bool dynamic, kinematic;
    };
    // Rows 0 to 7 have their own settings, and the rows from 8 up share mask 0x01, so they accept
    // group 0 alone. Groups 3 and 4 are the dynamic ones and 7 is the kinematic one.
    const Row expected[8] = {{0xFFFFFFFFu, false, false}, {0xB9, false, false}, {0xB9, false, false},
                             {0x97, true, false},         {0xBF, true, false},  {0x97, false, false},
                             {0x01, false, false},        {0x9D, false, true}};
    for (uint32_t g = 0; g < zeph::PHYX_GROUP_MAX; ++g) {
        const Row row = g < 8 ? expected[g] : Row{0x01, false, false};
        EXPECT_EQ(table.m_Rows[g].groupBit, 1u << g) << g;
        EXPECT_EQ(table.m_Rows[g].collideMask, row.mask) << g;
        EXPECT_EQ(table.m_Rows[g].dynamic, row.dynamic) << g;
        EXPECT_EQ(table.m_Rows[g].kinematic, row.kinematic) << g;
    }
    // Effective pairs: each side's bit in the other's mask.
    auto pairs = [&](int a, int b) {
        return (table.m_Rows[a].collideMask & (1u << b)) && (table.m_Rows[b].collideMask & (1u << a));
    };
    // Each value is the row's mask without its one-sided bits. Row 1 has 0xB9, which names groups
    // 0, 3, 4, 5 and 7, but row 7 has 0x9D without bit 1, so bit 7 drops out and 0x39 is left. Row
    // 5 goes from 0x97 to 0x17 the same way.
    const uint32_t effective[8] = {0xFF, 0x39, 0xB9, 0x97, 0xBF, 0x17, 0x01, 0x9D};
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) EXPECT_EQ(pairs(a, b), ((effective[a] >> b) & 1) != 0) << a << "," << b;

    // The call changes the row of its first group only. Row 6 gains bit 1 here, but row 1 still
    // lacks bit 6, so the pair stays apart. Row 7 gaining bit 1 is enough below, because row 1
    // already has bit 7.
    m_pWorld->SetGroupCollision(6, 1, true);
    EXPECT_FALSE(pairs(1, 6));
    m_pWorld->SetGroupCollision(7, 1, true);
    EXPECT_TRUE(pairs(1, 7));
    // Clearing one side is enough to part a pair, since both bits are required.
    m_pWorld->SetGroupCollision(4, 3, false);
    EXPECT_FALSE(pairs(3, 4));
    const bool flags[2] = {true, true};
    // Group 32 is one past the last row. It is refused as the row to change and also as the group
    // to add, so row 1 must still read 0xB9 afterwards.
    m_pWorld->SetCollisionGroupFlags(32, flags);
    m_pWorld->SetGroupCollision(32, 1, true);
    m_pWorld->SetGroupCollision(1, 32, true);
    EXPECT_EQ(table.m_Rows[1].collideMask, 0xB9u);
}

TEST_F(WorldTest, SetGroupCollisionPatchesLiveObjectsOfTheGroup)
{
    zeph::HPHYXACTOR ground = Box(0, 0, 0, 2, 1);
    auto* record = static_cast<zeph::PhyxActorRecord*>(ground);
    EXPECT_EQ(record->body->getBroadphaseHandle()->m_collisionFilterMask, 0xB9);
    // Row 1 gains bit 6 (0x40) and goes from 0xB9 to 0xF9. Bullet keeps a copy of the mask in each
    // body's broadphase proxy, so changing the table alone would leave existing bodies with the
    // old filter.
    m_pWorld->SetGroupCollision(1, 6, true);
    EXPECT_EQ(record->body->getBroadphaseHandle()->m_collisionFilterMask, 0xF9);
    // Group bits above 15 do not survive the 16-bit filter: such an actor meets nothing.
    zeph::HPHYXACTOR high = Box(5, 0, 0, 2, 16);
    // Group 16 has bit 0x10000, whose low 16 bits are all zero.
    EXPECT_EQ(static_cast<zeph::PhyxActorRecord*>(high)->body->getBroadphaseHandle()->m_collisionFilterGroup, 0);
}

TEST_F(WorldTest, SteppingFollowsTheClockInFixedSixtiethsAndSurvivesTheWrap)
{
    int steps = 0;
    // Bullet runs this callback once per internal step, so the counter shows fixed steps and not
    // calls to Simulate. The lambda captures nothing, so the counter's address travels as the
    // world's user info.
    m_pWorld->GetDynamicsWorld()->setInternalTickCallback(
        [](btDynamicsWorld* world, btScalar) { ++*static_cast<int*>(world->getWorldUserInfo()); }, &steps);
    m_pWorld->Simulate(0);
    EXPECT_EQ(steps, 0);  // the first call only reads the clock
    m_pWorld->Simulate(0);
    EXPECT_EQ(steps, 0);  // same millisecond
    // 100 ms would hold six sixtieths of a second, but the call does not catch up on them.
    Step(100);
    EXPECT_EQ(steps, 1);  // at most one fixed step per call
    // Step(0) lets the world read the clock just below the 32-bit limit. The count is cleared
    // after it, because this jump can run a step of its own. From 0xFFFFFFF0 to 0x10 is 0x20 in
    // unsigned arithmetic, enough for one step of about 16.7 ms, while comparing the raw values
    // would show time running backwards.
    m_nClock = 0xFFFFFFF0u;
    Step(0);
    steps = 0;
    m_nClock = 0x10;  // wrapped: 32 ms later
    m_pWorld->Simulate(0);
    EXPECT_EQ(steps, 1);
}

TEST_F(WorldTest, RayMasksSelectGroupsAndTheHitLeadsBackToItsRecord)
{
    int user = 0;
    zeph::PhyxActorDesc desc;
    desc.mesh = m_pWorld->CreateBoxMesh(2, 2, 2);
    desc.group = 2;
    desc.position[2] = 5;
    desc.userData = &user;
    zeph::HPHYXACTOR box = m_pWorld->CreatePhyxActor(desc);
    // Four by four cells need five by five heights, hence the 25 zeros. With its corner at -2, -2
    // the terrain spans -2 to 2 on both axes, so the ray at x = y = 0 goes through the box and
    // then the ground.
    ASSERT_TRUE(m_pWorld->SetTerrainParams(0, 4, 4, 1.0f));
    std::vector<float> flat(25, 0.0f);
    zeph::PhyxTerrainDesc ground;
    ground.x = -2;
    ground.y = -2;
    ground.heights = flat.data();
    zeph::HPHYXTERRAIN terrain = m_pWorld->CreatePhyxTerrain(ground);
    ASSERT_NE(terrain, nullptr);

    const Vector3 from(0, 0, 50), to(0, 0, -50);
    struct Case {
        uint32_t mask;
        bool hit;
        float z;
        void* record;
    };
    // The mask holds group bits, and 0 means no filtering. Bit 1 (value 2) finds the terrain,
    // which therefore counts as group 1. Bit 2 (value 4) finds the box, whose top is at 5 + 1 = 6.
    // Nothing here is in group 16, so 0x10000 misses.
    const Case cases[] = {{0, true, 6, box}, {2, true, 0, terrain}, {4, true, 6, box}, {0x10000, false, 0, nullptr}};
    for (const Case& c : cases) {
        zeph::PhyxRayHit hit;
        // The ray stays between z = 50 and -50, so no hit can produce this marker.
        hit.point[2] = -1234;
        EXPECT_EQ(m_pWorld->RaycastClosest(&from, &to, c.mask, &hit), c.hit) << c.mask;
        if (!c.hit) {
            EXPECT_EQ(hit.point[2], -1234);  // untouched
            continue;
        }
        EXPECT_NEAR(hit.point[2], c.z, 1e-3) << c.mask;
        EXPECT_EQ(hit.record, c.record) << c.mask;
        EXPECT_EQ(hit.userData, c.record == box ? &user : nullptr);
    }
    zeph::PhyxRayHit all[4];
    // A capacity of zero or below gives a count of 0 even though the ray does meet objects.
    EXPECT_EQ(m_pWorld->RaycastAll(&from, &to, 0, all, 0), 0);
    EXPECT_EQ(m_pWorld->RaycastAll(&from, &to, 0, all, -3), 0);
    EXPECT_GE(m_pWorld->RaycastAll(&from, &to, 0, all, 4), 1);
    EXPECT_EQ(all[0].record, box);  // nearest first
}

TEST_F(WorldTest, TerrainHeightsFollowBothTrianglesOfACell)
{
    // One cell of size 2 with corners (0,0)=0, (1,0)=1, (0,1)=2, (1,1)=4, rows along y.
    ASSERT_TRUE(m_pWorld->SetTerrainParams(0, 1, 1, 2.0f));
    const float heights[4] = {0, 1, 2, 4};
    zeph::PhyxTerrainDesc desc;
    desc.heights = heights;
    ASSERT_NE(m_pWorld->CreatePhyxTerrain(desc), nullptr);
    struct Case {
        float u, v, h;
    };
    // First triangle (0,0),(0,1),(1,0): h = u + 2v; second (1,0),(0,1),(1,1): h = 4 - 2(1-u) - 3(1-v).
    const Case cases[] = {{0.25f, 0.25f, 0.75f}, {0.5f, 0.1f, 0.7f}, {0.75f, 0.75f, 2.75f}, {0.9f, 0.6f, 2.6f}};
    // Smooth interpolation over the whole cell would add u * v to the first formula. At u = v =
    // 0.25 that gives 0.8125 where the triangle gives 0.75, a gap the tolerance of 0.02 can tell.
    for (const Case& c : cases) {
        float h = -100;
        // u and v are fractions of the cell, so they are doubled to get world units.
        ASSERT_TRUE(m_pWorld->GetTerrainHeightFiltered(c.u * 2, c.v * 2, &h));
        EXPECT_NEAR(h, c.h, 2e-2) << c.u << "," << c.v;
    }
    // A body on the terrain: the plain query sees its top, the filtered one the ground.
    Box(1, 1, 10, 2, 3);
    // The box of size 2 centred at height 10 has its top at 11. The ground below it, at u = v =
    // 0.5, is 0.5 + 2 * 0.5 = 1.5, so the limit of 5 separates the two answers.
    float top = 0, groundHeight = 0;
    ASSERT_TRUE(m_pWorld->GetTerrainHeight(1, 1, &top));
    ASSERT_TRUE(m_pWorld->GetTerrainHeightFiltered(1, 1, &groundHeight));
    EXPECT_NEAR(top, 11, 1e-2);
    EXPECT_LT(groundHeight, 5);
}

TEST_F(WorldTest, UnsetOrBadTerrainParametersMakeNoTerrain)
{
    const float heights[4] = {0, 0, 0, 0};
    zeph::PhyxTerrainDesc desc;
    desc.heights = heights;
    // No parameters have been accepted yet, so the heights have no grid to belong to.
    EXPECT_EQ(m_pWorld->CreatePhyxTerrain(desc), nullptr);
    EXPECT_FALSE(m_pWorld->SetTerrainParams(0, 0, 1, 1.0f));
    EXPECT_FALSE(m_pWorld->SetTerrainParams(0, 1, 1, 0.0f));
    // The two refused calls must not leave values behind that would let this one through.
    EXPECT_EQ(m_pWorld->CreatePhyxTerrain(desc), nullptr);
}

TEST_F(WorldTest, TheCameraProbeStopsBeforeAWallAndNeedsANearPlane)
{
    // The sevens mark the output, and the failed casts below must leave them as they are.
    Vector3 out(7, 7, 7);
    const Vector3 eye(0, -20, 0), target(0, 0, 0);
    EXPECT_FALSE(m_pWorld->CastCamera(&eye, &target, &out));  // not set up
    // A first argument of zero or below gives radius 0, and with that radius the cast is refused
    // even though eye and target are valid.
    m_pWorld->SetupCollisionCamera(0.0f, 90, 1);
    EXPECT_EQ(m_pWorld->GetCameraRadius(), 0.0f);
    EXPECT_FALSE(m_pWorld->CastCamera(&eye, &target, &out));
    m_pWorld->SetupCollisionCamera(-1.0f, 90, 1);
    EXPECT_EQ(m_pWorld->GetCameraRadius(), 0.0f);
    m_pWorld->SetupCollisionCamera(1, 90, 1);
    EXPECT_NEAR(m_pWorld->GetCameraRadius(), 1.5f, 1e-5);
    EXPECT_FALSE(m_pWorld->CastCamera(&eye, &target, &out));  // nothing in between
    EXPECT_EQ(out, Vector3(7, 7, 7));
    Box(0, -10, 0, 2, 1);  // wall from y = -11 to -9
    // The sweep runs from the target back to the eye, so the face it meets is the one at y = -9.
    // The centre stops at -7.5 and the result is -6, on the target's side of the wall.
    ASSERT_TRUE(m_pWorld->CastCamera(&eye, &target, &out));
    // The sphere centre stops 1.5 short of the wall's near face, then moves 1.5 toward the target.
    EXPECT_NEAR(out.y, -9 + 1.5f + 1.5f, 0.1f);
    EXPECT_NEAR(out.x, 0, 1e-4);
}

TEST_F(WorldTest, ActorsTakeTheirKindFromTheGroupAndShareOrCopyTheirMesh)
{
    zeph::HPHYXMESH mesh = m_pWorld->CreateBoxMesh(2, 2, 2);
    struct Case {
        int group;
        float scale;
        int tag, type;
        bool copy;
    };
    // A scale of 1.005 is close enough to 1 to share the mesh's shape, while 1.02 already gets a
    // scaled copy that the record owns. The tag is 1 for the static group, 2 for the kinematic one
    // and 3 for the dynamic ones. The type is 3 for the kinematic group and 1 for the others.
    const Case cases[] = {{1, 1.005f, 1, 1, false}, {3, 1.02f, 3, 1, true}, {4, 1, 3, 1, false}, {7, 2, 2, 3, true}};
    std::vector<zeph::HPHYXACTOR> actors;
    for (const Case& c : cases) {
        zeph::PhyxActorDesc desc;
        desc.mesh = mesh;
        desc.group = c.group;
        desc.scale = c.scale;
        zeph::HPHYXACTOR actor = m_pWorld->CreatePhyxActor(desc);
        ASSERT_NE(actor, nullptr);
        auto* record = static_cast<zeph::PhyxActorRecord*>(actor);
        EXPECT_EQ(record->tag, c.tag);
        EXPECT_EQ(m_pWorld->GetPhyxActorType(actor), c.type);
        EXPECT_EQ(record->ownsShape, c.copy);
        actors.push_back(actor);
    }
    // The two actors with a shape of their own still hold a reference to the mesh they were made
    // from, so all four are counted.
    EXPECT_EQ(mesh->refCount, 4);
    EXPECT_FALSE(m_pWorld->ReleasePhyxMesh(mesh));  // still in use: kept
    for (zeph::HPHYXACTOR actor : actors) m_pWorld->RemovePhyxActor(actor);
    EXPECT_EQ(mesh->refCount, 0);
    EXPECT_EQ(m_pWorld->GetPhyxActorType(actors[0]), 0);  // a removed handle is not read
    EXPECT_TRUE(m_pWorld->ReleasePhyxMesh(mesh));
    zeph::PhyxActorDesc bad;
    bad.mesh = m_pWorld->CreateSphereMesh(1);
    // Valid groups run from 0 to 31.
    bad.group = 32;
    EXPECT_EQ(m_pWorld->CreatePhyxActor(bad), nullptr);
}

TEST_F(WorldTest, ScalingABoxTwiceScalesItsInnerExtentsEachTime)
{
    zeph::HPHYXACTOR actor = Box(0, 0, 0, 2, 1);  // half extent 1
    ASSERT_TRUE(m_pWorld->SetPhyxActorScale(actor, 2));
    ASSERT_TRUE(m_pWorld->SetPhyxActorScale(actor, 3));
    auto* box = static_cast<btBoxShape*>(static_cast<zeph::PhyxActorRecord*>(actor)->shape);
    // Each call multiplies the inner extents, which are smaller by Bullet's margin of 0.04, and
    // uses the product as the new outer extent. Half extent 1 has 0.96 inside, which times 2 gives
    // 1.92; that has 1.88 inside, which times 3 gives 5.64. Scales therefore build on each other
    // and do not replace the last one.
    EXPECT_NEAR(box->getHalfExtentsWithMargin().x(), 6 - 9 * 0.04f, 1e-4);
    float pose[16];
    ASSERT_TRUE(m_pWorld->GetPhyxActorPose(actor, pose));
    // The scale is held by the shape, so the pose matrix stays unscaled.
    EXPECT_EQ(pose[0], 1);
    EXPECT_EQ(pose[15], 1);
}

TEST_F(WorldTest, CapsulesChooseTheirAxisAndNeverANegativeCylinder)
{
    auto capsule = [](zeph::HPHYXMESH mesh) { return static_cast<btCapsuleShape*>(mesh->shape); };
    // The points are 2 apart along z, which gives axis 2 and half height 1. Bullet's half height
    // leaves out the round caps.
    zeph::HPHYXMESH z = m_pWorld->CreateCapsuleMeshFromExtent(0, 0, 0, 0, 0, 2, 0.5f);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(capsule(z)->getUpAxis(), 2);
    EXPECT_NEAR(capsule(z)->getHalfHeight(), 1, 1e-6);
    zeph::HPHYXMESH x = m_pWorld->CreateCapsuleMeshFromExtent(1, 0, 0, 3, 0, 0, 0.5f);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(capsule(x)->getUpAxis(), 0);
    // Here x runs down from -1 to -3, and the call gives no capsule instead of one with a negative
    // height.
    EXPECT_EQ(m_pWorld->CreateCapsuleMeshFromExtent(-1, 0, 0, -3, 0, 0, 0.5f), nullptr);
    // The height includes both caps: 3 - 2 * 0.5 leaves a cylinder of 2, so half of it is 1. A
    // height of -4 would leave -5, which must be kept from going below zero.
    zeph::HPHYXMESH h = m_pWorld->CreateCapsuleMesh(3, 0.5f, 2);
    EXPECT_NEAR(capsule(h)->getHalfHeight(), 1, 1e-6);
    zeph::HPHYXMESH low = m_pWorld->CreateCapsuleMesh(-4, 0.5f, 2);
    ASSERT_NE(low, nullptr);
    EXPECT_GE(capsule(low)->getHalfHeight(), 0.0f);
    EXPECT_EQ(m_pWorld->CreateCapsuleMesh(3, 0.5f, 3), nullptr);
}

TEST_F(WorldTest, TriangleIndicesBeyondTheVerticesAreNeverRead)
{
    const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t indices[7] = {0, 1, 2, 0, 1, 9, 2};  // the second triangle names vertex 9; a stray index
    zeph::HPHYXMESH mesh = m_pWorld->CreateTriangleMesh(3, vertices, 7, indices, nullptr);
    ASSERT_NE(mesh, nullptr);
    // Only the first triangle's indices stay. The triangle naming vertex 9 is dropped whole, and
    // the seventh index starts a triangle that is never completed.
    EXPECT_EQ(mesh->meshData->Indices().size(), 3u);
    const uint16_t onlyBad[3] = {3, 4, 5};
    EXPECT_EQ(m_pWorld->CreateTriangleMesh(3, vertices, 3, onlyBad, nullptr), nullptr);
}

TEST_F(WorldTest, AReleasedMeshHandleIsRefusedWithoutBeingRead)
{
    m_pWorld->CreateSphereMesh(1);  // a live mesh that a look-up by the freed record's shape would compare with
    // Once released, this handle is only a value to look for among the live meshes, since its
    // memory is gone.
    zeph::HPHYXMESH mesh = m_pWorld->CreateBoxMesh(1, 1, 1);
    ASSERT_TRUE(m_pWorld->ReleasePhyxMesh(mesh));
    EXPECT_FALSE(m_pWorld->ReleasePhyxMesh(mesh));
    zeph::PhyxActorDesc desc;
    desc.mesh = mesh;
    desc.group = 1;
    EXPECT_EQ(m_pWorld->CreatePhyxActor(desc), nullptr);
    const Vector3 at(0, 0, 0);
    const float still[4] = {1, 0, 0, 0};
    EXPECT_EQ(m_pWorld->CreateGhostRegionFromMesh(mesh, &at, still, 4, nullptr), nullptr);
    // The sphere is the one mesh left, and the refused calls have added no actor.
    EXPECT_EQ(m_pWorld->GetMeshCount(), 1);
    EXPECT_EQ(m_pWorld->GetActorCount(), 0);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(WorldTest, NonFinitePosesAndDegenerateScalesAreRefusedAndRaysKeepMeetingTheRest)
{
    Box(0, 0, 0, 2, 1);  // the model the rays must keep meeting
    // The mover stands at x = 10, away from the ray, so a hit at height 1 comes from the box at
    // the origin.
    zeph::HPHYXACTOR mover = Box(10, 0, 0, 1, 2);
    zeph::HPHYXMESH mesh = m_pWorld->CreateBoxMesh(1, 1, 1);
    const Vector3 at(0, 0, 0);
    const float still[4] = {1, 0, 0, 0};
    // The step comes first so that anything wrongly let in would pass through Bullet's broadphase
    // before the ray is cast.
    auto raysStillMeet = [&] {
        Step();
        const Vector3 from(0, 0, 50), to(0, 0, -50);
        zeph::PhyxRayHit hit;
        return m_pWorld->RaycastClosest(&from, &to, 0, &hit) && std::fabs(hit.point[2] - 1) < 1e-3f;
    };
    for (float scale : {0.0f, kNaN, kInf, -kInf, 1e-30f, -2.0f}) {
        zeph::PhyxActorDesc desc;
        desc.mesh = mesh;
        desc.group = 2;
        desc.scale = scale;
        EXPECT_EQ(m_pWorld->CreatePhyxActor(desc), nullptr) << scale;
        EXPECT_FALSE(m_pWorld->SetPhyxActorScale(mover, scale)) << scale;
        EXPECT_TRUE(raysStillMeet()) << scale;
    }
    for (float bad : {kNaN, kInf, -kInf}) {
        for (int i = 0; i < 7; ++i) {
            zeph::PhyxActorDesc desc;
            desc.mesh = mesh;
            desc.group = 2;
            // Slots 0 to 2 are the position and 3 to 6 the rotation. The descriptor is made anew
            // on each pass, so one component at a time is bad.
            float* slot = i < 3 ? &desc.position[i] : &desc.rotation[i - 3];
            *slot = bad;
            EXPECT_EQ(m_pWorld->CreatePhyxActor(desc), nullptr) << bad << " in " << i;
            const Vector3 position(desc.position[0], desc.position[1], desc.position[2]);
            EXPECT_FALSE(m_pWorld->SetPhyxActorPose(mover, &position, desc.rotation)) << bad << " in " << i;
            EXPECT_EQ(m_pWorld->CreateGhostRegionFromMesh(mesh, &position, desc.rotation, 4, nullptr), nullptr);
            EXPECT_TRUE(raysStillMeet()) << bad << " in " << i;
        }
        // Shapes whose sizes or vertices are not numbers are never made.
        const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, bad};
        const uint16_t triangle[3] = {0, 1, 2};
        EXPECT_EQ(m_pWorld->CreateTriangleMesh(3, vertices, 3, triangle, nullptr), nullptr) << bad;
        EXPECT_EQ(m_pWorld->CreateConvexMesh(3, vertices, 0), nullptr) << bad;
        EXPECT_EQ(m_pWorld->CreateBoxMesh(1, bad, 1), nullptr) << bad;
        EXPECT_EQ(m_pWorld->CreateSphereMesh(bad), nullptr) << bad;
        EXPECT_EQ(m_pWorld->CreateCapsuleMeshFromExtent(0, 0, 0, 0, 0, bad, 0.5f), nullptr) << bad;
        EXPECT_EQ(m_pWorld->CreateCapsuleMeshFromExtent(0, 0, 0, 0, 0, 2, bad), nullptr) << bad;
        const Vector3 lo(-1, -1, -1), hi(1, 1, bad);
        EXPECT_EQ(m_pWorld->CreateGhostRegion(&lo, &hi, 4, nullptr), nullptr) << bad;
    }
    // Bullet divides by the rotation's squared length: none of zero, or too small to square.
    for (float tiny : {0.0f, 1e-30f}) {
        // 1e-30 squared is 1e-60, far below the smallest float, so the length comes out as zero
        // although no component is.
        const float rotation[4] = {tiny, tiny, tiny, tiny};
        zeph::PhyxActorDesc desc;
        desc.mesh = mesh;
        desc.group = 2;
        std::copy(rotation, rotation + 4, desc.rotation);
        EXPECT_EQ(m_pWorld->CreatePhyxActor(desc), nullptr) << tiny;
        EXPECT_FALSE(m_pWorld->SetPhyxActorPose(mover, &at, rotation)) << tiny;
        EXPECT_TRUE(raysStillMeet()) << tiny;
    }
    // After all the refusals the mover still accepts a good pose, and the count is still the two
    // boxes made at the start.
    EXPECT_TRUE(m_pWorld->SetPhyxActorPose(mover, &at, still));
    EXPECT_EQ(m_pWorld->GetActorCount(), 2);
}

TEST_F(WorldTest, RemovingAnActorRemovesItsJointsAndAStaleJointIsRefused)
{
    zeph::HPHYXACTOR a = Box(0, 0, 5, 1, 3);
    zeph::HPHYXACTOR b = Box(2, 0, 5, 1, 3);
    zeph::HPHYXACTOR kinematic = Box(4, 0, 5, 1, 7);
    const zeph::Point2PointDesc p2p;
    const Vector3 pivot(0, 0, 0);
    EXPECT_EQ(m_pWorld->AddPoint2PointConstraint(kinematic, nullptr, &pivot, &pivot, &p2p), nullptr);
    zeph::HPHYXJOINT joint = m_pWorld->AddPoint2PointConstraint(a, b, &pivot, &pivot, &p2p);
    ASSERT_NE(joint, nullptr);
    zeph::HingeDesc hingeDesc;
    hingeDesc.lower = -90;
    hingeDesc.upper = 90;
    const Vector3 axis(0, 0, 1);
    // A null second actor ties the body to the world, so the second pivot and axis can be null
    // too.
    zeph::HPHYXJOINT hinge = m_pWorld->AddHingeConstraint(a, nullptr, &pivot, nullptr, &axis, nullptr, &hingeDesc);
    ASSERT_NE(hinge, nullptr);
    // Descriptor angles are in degrees and Bullet's are in radians, so -90 becomes -pi / 2.
    EXPECT_NEAR(static_cast<btHingeConstraint*>(hinge)->getLowerLimit(), -M_PI / 2, 1e-5);
    zeph::ConeTwistDesc coneDesc;
    coneDesc.swingSpan = 30;
    coneDesc.twistSpan = 10;
    const float identity[4] = {1, 0, 0, 0};
    zeph::HPHYXJOINT cone = m_pWorld->AddConeTwistConstraint(b, nullptr, &pivot, nullptr, identity, nullptr, &coneDesc);
    ASSERT_NE(cone, nullptr);
    EXPECT_NEAR(static_cast<btConeTwistConstraint*>(cone)->getSwingSpan2(), 30 * M_PI / 180, 1e-5);
    // The first actor takes part in the point joint and the hinge. The cone joint holds the other
    // box to the world, so it is the one that remains.
    m_pWorld->RemovePhyxActor(a);
    EXPECT_EQ(m_pWorld->GetDynamicsWorld()->getNumConstraints(), 1);
    EXPECT_FALSE(m_pWorld->RemoveConstraint(joint));
    EXPECT_FALSE(m_pWorld->RemoveConstraint(hinge));
    Step(20);  // the joints left would read the removed body
    EXPECT_TRUE(m_pWorld->RemoveConstraint(cone));
}

TEST_F(WorldTest, ImpulsesWakeDynamicBodiesAndStaticOnesStayPut)
{
    zeph::HPHYXACTOR body = Box(0, 0, 5, 1, 3);
    const Vector3 up(0, 0, 5);
    EXPECT_TRUE(m_pWorld->ApplyPhyxActorImpulse(body, &up));
    // The change in velocity is impulse divided by mass, so 5 from an impulse of 5 means the box
    // has mass 1.
    EXPECT_NEAR(m_pWorld->GetPhyxActorLinearVelocity(body).z, 5, 1e-5);
    zeph::HPHYXACTOR ground = Box(5, 0, 0, 1, 1);
    // A static actor accepts the call and reports success, but its inverse mass is zero, so its
    // velocity does not change.
    EXPECT_TRUE(m_pWorld->ApplyPhyxActorImpulse(ground, &up));
    EXPECT_EQ(m_pWorld->GetPhyxActorLinearVelocity(ground).z, 0);
    zeph::DynamicActorDesc desc;
    EXPECT_FALSE(m_pWorld->SetDynamicActorPhysics(ground, &desc));
    desc.flags = 2;
    desc.gravityScale = 0;
    EXPECT_TRUE(m_pWorld->SetDynamicActorPhysics(body, &desc));
    // A scale of 0 gives the body a zero gravity of its own in place of the world's.
    EXPECT_EQ(static_cast<zeph::PhyxActorRecord*>(body)->body->getGravity().z(), 0);
}

}  // namespace
}  // namespace phystest
