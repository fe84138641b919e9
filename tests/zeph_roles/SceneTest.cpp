// Effects that end after their lifetime, sockets and world boxes of roles under transforms,
// the camera drive motion and the skins a render collects.
#include <cmath>

#include "RolesFixture.h"

using namespace zeph;

namespace rolestest {
namespace {

// Compares each axis on its own, so a failure shows which one is off; the tolerance absorbs float
// rounding from rotation and scaling.
void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class SceneTest : public RolesTest {};

// A loop amount of 0 leaves the file's own setting in force: flash.eff names no loops and plays
// once, circle.eff has loops = 0 and plays on. A positive amount overrides the file and multiplies
// the life, so 3 plays of 500 ms end at 1500 and 2 of 400 ms at 800. An amount of -1 never ends.
TEST_F(SceneTest, EffectsEndAfterTheirPlaysAndLeaveTheirParent)
{
    WriteEngineFile("effect/flash.eff", "[effect]\nlife = 500\n");
    WriteEngineFile("effect/circle.eff", "[effect]\nlife = 400\nloops = 0\n");
    StartEngine();
    CNode* root = GetSceneManager(0)->GetRootNode();
    struct Case {
        const char* file;
        int loopAmount;
        unsigned endsAfterMs;  // 0: still playing after 5 s
    } cases[] = {
        {"effect/flash.eff", 0, 500}, {"effect/flash.eff", 3, 1500}, {"effect/flash.eff", -1, 0},
        {"effect/circle.eff", 0, 0},  {"effect/circle.eff", 2, 800},
    };
    for (const Case& c : cases) {
        ref_ptr<CEffect> effect = CreateEffect(c.file, 2, nullptr);
        ASSERT_TRUE(effect);
        effect->m_nLoopAmount = c.loopAmount;
        ref_ptr<CNode> holder = CreateNode();
        root->AddChild(holder.get());
        holder->AddChild(effect.get());
        unsigned elapsed = 0;
        // The lives are multiples of the 100 ms step, so elapsed matches the end time exactly. The
        // 5000 ms cap stops the loop for endless effects, which then compare as 0.
        while (elapsed < 5000 && !effect->IsEnded()) {
            Run(100);
            elapsed += 100;
        }
        EXPECT_EQ(effect->IsEnded() ? elapsed : 0u, c.endsAfterMs) << c.file << " loop amount " << c.loopAmount;
        // An effect that has ended must have detached itself from holder and be hidden.
        if (c.endsAfterMs) {
            EXPECT_EQ(effect->GetParent(), nullptr);
            EXPECT_FALSE(effect->IsVisible());
        }
        root->RemoveChild(holder.get());
    }

    // Out of the scene an effect does not age.
    ref_ptr<CEffect> loose = CreateEffect("effect/flash.eff", 2, nullptr);
    Run(1000);
    EXPECT_EQ(loose->GetAge(), 0u);
    EXPECT_FALSE(CreateEffect("effect/none.eff", 2, nullptr));
}

TEST_F(SceneTest, EffectThatHoldsItsOnlyReferenceThroughTheSceneEndsSafely)
{
    WriteEngineFile("effect/flash.eff", "[effect]\nlife = 100\n");
    StartEngine();
    ref_ptr<CRole> role = CreateRole(nullptr);
    GetSceneManager(0)->GetRootNode()->AddChild(role.get());
    CNode* socket = role->addSocket("v_hit", Vector3(0, 0, 1));
    // The temporary reference dies with this statement, leaving the socket's child list as the
    // effect's only owner. When its 100 ms are over, leaving the socket drops that last reference.
    socket->AddChild(CreateEffect("effect/flash.eff", 2, nullptr).get());
    ASSERT_EQ(socket->GetChildCount(), 1);
    Run(100);
    EXPECT_EQ(socket->GetChildCount(), 0);
}

TEST_F(SceneTest, SocketsAndWorldBoxesFollowTheRoleTransform)
{
    WriteEngineFile("skeleton/hero.ske", "[skeleton]\n[bone root]\noffset = 0 0 1\n[bone head]\nparent = root\noffset = 0 0 1\n");
    WriteEngineFile("role/hero.role",
                    "[role]\nbox = -1 -1 0 1 1 2\nrenderables = body\n"
                    "[socket v_hit]\noffset = 0 0 1.5\n"
                    "[socket v_head]\nbone = head\noffset = 0.5 0 0\n"
                    "[material body]\ntDiff = tex/body.dds\n");
    StartEngine();
    ref_ptr<CRoleComponentData> data = CRoleComponentData::Load("role/hero.role");
    ASSERT_TRUE(data);
    ref_ptr<CRole> role = CreateRole(data.get());
    ASSERT_TRUE(role->getSocketNode("v_head"));
    // Without a skeleton the bone has no position to add, so the socket sits at its own offset.
    ExpectNear(role->getSocketNode("v_head")->GetPos(), Vector3(0.5f, 0, 0));  // no skeleton yet

    // The skeleton the body configuration names places the bone sockets.
    role->setAnimSke(CreateAnimatedSkeleton(GetSkeletonManager()->getResByUrl("skeleton/hero.ske")));
    // Bone offsets add up along the parents: root (0, 0, 1) plus head (0, 0, 1) gives (0, 0, 2),
    // and the socket's (0.5, 0, 0) comes on top.
    ExpectNear(role->getSocketNode("v_head")->GetPos(), Vector3(0.5f, 0, 2));

    role->SetPos(10, 20, 0);
    role->SetScale(2, 2, 2);
    role->SetRotate(0, 0, static_cast<float>(M_PI / 2));
    // The socket turns and scales with the role: local (0.5, 0, 2) -> world (10, 21, 4).
    ExpectNear(role->getSocketNode("v_head")->GetWorldPos(), Vector3(10, 21, 4));
    // The local box (-1, -1, 0) to (1, 1, 2) doubles to (-2, -2, 0) to (2, 2, 4). The quarter turn
    // keeps its square footprint, and the move by (10, 20, 0) gives the corners below.
    const AxisAlignedBox box = role->GetWorldBoundingBox();
    ASSERT_TRUE(box.isFinite());
    ExpectNear(box.getMinimum(), Vector3(8, 18, 0));
    ExpectNear(box.getMaximum(), Vector3(12, 22, 4));

    EXPECT_EQ(role->getSocketNode("V_HIT"), nullptr) << "socket names are exact";
    ASSERT_EQ(role->getRenderables(0).size(), 1u);
    EXPECT_EQ(role->getRenderables(0)[0]->getMaterialParam("tDiff").getString(), "tex/body.dds");
    // An index without renderables yields an empty list.
    EXPECT_TRUE(role->getRenderables(5).empty());
}

TEST_F(SceneTest, DriveMotionMovesTheCameraUnlessHeldAndStaysInBounds)
{
    StartEngine();
    ref_ptr<DriveMotion> drive = CreateDriveMotion();
    drive->setCamera(GetSystem()->GetMainCamera());
    GetMotionMgr()->addMotion(drive.get());
    // Adding the same motion again must not register it twice, or the camera would move at double
    // speed.
    GetMotionMgr()->addMotion(drive.get());
    EXPECT_EQ(GetMotionMgr()->getMotionCount(), 1);
    GetCamera(0)->SetPos(Vector3(0, 0, 10));
    // Velocity is in units per second: 500 ms at (40, -20, 0) moves the camera by (20, -10, 0).
    drive->setVelocity(Vector3(40, -20, 0));
    Run(500);
    ExpectNear(GetCamera(0)->GetPos(), Vector3(20, -10, 10));
    drive->setOption(DriveMotion::DRIVE_OPTION_HOLD);
    Run(500);
    ExpectNear(GetCamera(0)->GetPos(), Vector3(20, -10, 10));
    // Hold has to be lifted first, or the camera would stay put and the bounds would go untested.
    drive->clearOption(DriveMotion::DRIVE_OPTION_HOLD);
    drive->setBounds(Vector3(-30, -30, -30), Vector3(30, 30, 30));
    drive->setOption(DriveMotion::DRIVE_OPTION_BOUNDS);
    // A full second would lead from (20, -10, 10) to (60, -30, 10). The bounds cut x to 30, y just
    // reaches its limit of -30, and z stays inside.
    Run(1000);
    ExpectNear(GetCamera(0)->GetPos(), Vector3(30, -30, 10));
}

TEST_F(SceneTest, RenderCollectsTheVisibleSkins)
{
    StartEngine();
    CNode* root = GetSceneManager(0)->GetRootNode();
    ref_ptr<CRole> shown = CreateRole(nullptr);
    ref_ptr<CRole> hidden = CreateRole(nullptr);
    hidden->SetVisible(false);
    root->AddChild(shown.get());
    root->AddChild(hidden.get());
    root->AddChild(CreateNode().get());
    // Renders a frame, which fills the visitor. Of the three children only the shown role counts:
    // the second is invisible and the plain node has no skin.
    GetSystem()->Show();
    CNodeVisitor* visitor = GetSceneManager(0)->GetNodeVisitor();
    ASSERT_EQ(visitor->GetSkinAmount(), 1);
    EXPECT_EQ(visitor->GetSkinByIndex(0), shown.get());
    // An index past the last collected skin gives null.
    EXPECT_EQ(visitor->GetSkinByIndex(1), nullptr);
}

}  // namespace
}  // namespace rolestest
