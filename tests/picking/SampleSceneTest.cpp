// The sample map's scene-object file loaded with the module's own callbacks and physics: the tree
// it describes, a physics node on its model, and a picking ray that meets that node.
#include <filesystem>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/NodeResCallback.h"
#include "Ludrack/map/ObjNodeRes.h"
#include "Ludrack/map/RigidBodyXml.h"
#include "PickingFixture.h"
#include "physics/PhysOper.h"
#include "support/LevelGround.h"
#include "zeph.h"

namespace pickingtest {
namespace {

using SampleScene = PickingTest;

// Follows one rock from the sample file to the physics hit: the file is read into a node tree, the
// callback hangs a physics node on the model, and a ray must come back with that very node.
TEST_F(SampleScene, TheSampleObjectsLoadWithPhysicsThatAPickingRayHits)
{
    namespace fs = std::filesystem;
    const fs::path sample = fs::path(GC_SOURCE_DIR) / "data/sample/data";
    // The engine reads from the work folder, so the sample is copied there under the same relative
    // paths. The target folders are made first, parents included, since the copy would not create
    // missing parents.
    for (const char* part : {"maps/sample", "engine/model", "engine/mesh", "engine/effect"}) {
        fs::create_directories(fs::path(m_strWork) / "data" / part);
        fs::copy(sample / part, fs::path(m_strWork) / "data" / part, fs::copy_options::recursive);
    }

    gctest::SetLevelGround(3.0f);
    // Operator, callback and map id are set before the objects are loaded, because models are
    // reported during loading and their physics nodes are filed under the current map id, read
    // back below as entry 1.
    CGameObj::Instance()->m_pPhysOper = GetPhysOperGlobal().get();
    zeph::GetSystem()->SetResourceCallback(GetResourceCallbackInstance());
    GetNodeResCallback()->m_nCurMapId = 1;

    ref_ptr<CObjNodeRes> objects = CreateSceneObjNode(String("data/maps/sample/objects.xml"), nullptr);
    ASSERT_TRUE(objects.get());
    zeph::GetSceneManager(0)->GetRootNode()->AddChild(objects.get());
    for (int frame = 0; frame < 3; ++frame) zeph::GetSystem()->Process(16);  // read, report, make actors
    // The frames above make the actors; the update then brings the physics world up to date before
    // the ray is cast.
    GetPhysOperGlobal()->Update();

    EXPECT_EQ(objects->GetUserData("map")->getString(), "sample");
    ASSERT_EQ(objects->GetChildCount(), 5);
    zeph::CNode* rocks = objects->GetChild(0);
    ASSERT_EQ(rocks->GetChildCount(), 1);
    auto* rock = dynamic_cast<zeph::CEntity*>(rocks->GetChild(0));
    ASSERT_TRUE(rock);
    EXPECT_EQ(rock->GetPerfLevel(), 1);
    EXPECT_EQ(rock->GetProbeMask(), 2u);
    EXPECT_EQ(objects->GetChild(2)->GetClassType(), zeph::NODE_CLASS_EFFECT);
    EXPECT_EQ(objects->GetChild(3)->GetClassType(), zeph::NODE_CLASS_LIGHT);
    EXPECT_FLOAT_EQ(objects->GetChild(4)->GetBoundingBox().getMaximum().z, 3.0f) << "the marker node's own box";
    ASSERT_EQ(rock->GetChildCount(), 1);
    auto* physNode = dynamic_cast<zeph::CPhysNode*>(rock->GetChild(0));
    ASSERT_TRUE(physNode);
    EXPECT_EQ(GetNodeResCallback()->m_mapPhysNodes[1].size(), 2u) << "both rocks";

    // Straight down on the rock: its top at 3 + 10, not the ground at 3.
    zeph::PhysNodeHit hit;
    // Both ends share x and y, so the ray is vertical and its hit height can be compared directly
    // with the rock's top.
    const zeph::Vector3 from(1, 101, 50), to(1, 101, -50);
    ASSERT_TRUE(GetPhysOperGlobal()->RaycastClosest(&from, &to, &hit, zeph::kRaycastTerrain));
    EXPECT_EQ(hit.m_pNode, physNode);
    EXPECT_NEAR(hit.m_vPoint[2], 13.0f, 0.1f);

    // Releasing takes the physics nodes off their models, so it runs while the tree still stands.
    // The bare pointer physNode is not used after this.
    GetNodeResCallback()->ReleasePhysNodes();
    EXPECT_EQ(rock->GetChildCount(), 0);
    DestroyNodeResCallback();
    zeph::GetSceneManager(0)->GetRootNode()->RemoveChild(objects.get());
}

}  // namespace
}  // namespace pickingtest
