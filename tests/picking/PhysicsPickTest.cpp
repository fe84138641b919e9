// Picking and the ground snap against the module's own physics operator: the map's ground and a
// model's physics node stand in the physics world.
#include <cstring>

#include "Ludrack/view/Picking.h"
#include "PickingFixture.h"
#include "physics/PhysOper.h"
#include "physics/RigidBody.h"
#include "support/LevelGround.h"
#include "zeph.h"

namespace pickingtest {
namespace {

using Pick = PickingTest;

// A 20 x 20 x 10 box model mesh's rigid body: eight corners, twelve triangles.
RigidBodyEntry BoxEntry()
{
    const float v[8][3] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0},
                           {-10, -10, 10}, {10, -10, 10}, {10, 10, 10}, {-10, 10, 10}};
    const uint16_t t[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                            1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    ref_ptr<zeph::RigidConvex> convex(new zeph::RigidConvex());
    convex->m_nStride = 12;
    convex->m_nVertexLength = sizeof v;
    convex->m_pVertices = new uint8_t[sizeof v];
    std::memcpy(convex->m_pVertices, v, sizeof v);
    convex->m_nIndexSize = 2;
    convex->m_nIndexLength = sizeof t;
    convex->m_pIndices = new uint8_t[sizeof t];
    std::memcpy(convex->m_pIndices, t, sizeof t);
    RigidBodyEntry entry;
    entry.m_nKind = RigidBodyEntry::KIND_CONVEX;
    entry.SetRes(convex.get());
    return entry;
}

TEST_F(Pick, ThroughTheModulesPhysicsTheRayMeetsAModelAndTheSnapStandsOnTheGround)
{
    gctest::SetLevelGround(3.0f);
    zeph::CPhysOper* physics = GetPhysOperGlobal().get();
    ASSERT_NE(physics, nullptr);

    // A model at (0, 100, 3) with its physics node, as the loaded-model callback attaches it.
    ref_ptr<zeph::CNode> model = zeph::CreateNode();
    model->SetPos(0, 100, 3);
    zeph::GetSceneManager(0)->GetRootNode()->AddChild(model.get());
    const RigidBodyEntry entry = BoxEntry();
    ref_ptr<zeph::CPhysNode> node = physics->CreatePhysNodeFromMesh(1, &entry, zeph::Vector3(1, 1, 1), 1);
    ASSERT_TRUE(node.get());
    model->AddChild(node.get());
    zeph::GetSystem()->Process(16);  // the frame's scene processing makes the actor
    physics->Update();

    zeph::GetCamera()->SetPosition(zeph::Vector3(0, 0, 100));
    zeph::GetCamera()->LookAt(zeph::Vector3(0, 100, 3));
    uint64_t id = 0;
    zeph::Vector3 ground;
    PickUnderScreenPoint(320, 240, id, ground, 1, 0);
    // On the model's near side, not the terrain behind it.
    EXPECT_NEAR(ground.y, 90.0f, 0.05f);
    EXPECT_GT(ground.z, 3.5f);

    zeph::PhysNodeHit hit;
    const zeph::Vector3 from(0, 100, 50), to(0, 100, -50);
    ASSERT_TRUE(physics->RaycastClosest(&from, &to, &hit, zeph::kRaycastTerrain));
    EXPECT_EQ(hit.m_pNode, node.get());

    zeph::Vector3 open(300, -200, 77);
    EXPECT_TRUE(SnapPointToGround(open, false));
    EXPECT_NEAR(open.z, 3.0f, 1e-3f);
    zeph::Vector3 onModel(5, 95, 0);
    EXPECT_TRUE(SnapPointToGround(onModel, false));
    EXPECT_NEAR(onModel.z, 13.0f, 1e-2f);
    const zeph::Vector3 groundFrom(300, -200, 50), groundTo(300, -200, -50);
    ASSERT_TRUE(physics->RaycastClosest(&groundFrom, &groundTo, &hit, zeph::kRaycastTerrain));
    EXPECT_EQ(hit.m_pNode, nullptr);
    EXPECT_EQ(hit.m_nIdHigh, 0u);

    model->RemoveAllChildren();
    zeph::GetSceneManager(0)->GetRootNode()->RemoveChild(model.get());
}

}  // namespace
}  // namespace pickingtest
