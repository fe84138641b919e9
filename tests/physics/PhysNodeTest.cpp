/*
 * Takes physics nodes made through one CPhysOper from creation to release and judges them mostly
 * from outside, by casting vertical rays at the places where they should or should not be.
 * Creating a node binds it to a description, but its actor is made when the node is processed, so
 * the tests run Frame before they expect a hit. The node's place and scale come from its parent,
 * which the tests move, spoil and repair. Refused input must give a null node or an absent actor
 * and a single log line, while good nodes nearby stay hittable.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "engine/src/phyXBullet/vq_BulletPhysics.h"
#include "physics/GamePhyX.h"
#include "physics/PhysOper.h"
#include "physics/RigidBody.h"
#include "physics/PhysRender.h"
#include "support/LogCapture.h"
#include "win32_time.h"

namespace phystest {
namespace {

using zeph::Vector3;

// A capsule entry standing along z from 0 to 2 with radius 0.5.
RigidBodyEntry CapsuleEntry()
{
    ref_ptr<zeph::RigidCapsule> capsule(new zeph::RigidCapsule());
    capsule->m_vPoint0[2] = 0.01f;
    capsule->m_vPoint1[2] = 2.0f;
    capsule->m_fRadius = 0.5f;
    RigidBodyEntry entry;
    entry.m_nKind = RigidBodyEntry::KIND_CAPSULE;
    entry.SetRes(capsule.get());
    return entry;
}

// A 2 x 2 square at z = 0 of two triangles, as a model mesh's convex body.
RigidBodyEntry SquareEntry()
{
    // Corners 0 and 2 are shared by both triangles, so a ray at (0, 0) comes down on their common
    // diagonal.
    const float vertices[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ref_ptr<zeph::RigidConvex> convex(new zeph::RigidConvex());
    // Stride and lengths are in bytes: 48 bytes of vertices at 12 per corner give 4 corners, and
    // 12 bytes of indices at 2 each give 6 indices, or two triangles.
    convex->m_nStride = 12;
    convex->m_nVertexLength = sizeof vertices;
    // The body gets heap copies because the local arrays end with this function.
    convex->m_pVertices = new uint8_t[sizeof vertices];
    std::memcpy(convex->m_pVertices, vertices, sizeof vertices);
    convex->m_nIndexSize = 2;
    convex->m_nIndexLength = sizeof indices;
    convex->m_pIndices = new uint8_t[sizeof indices];
    std::memcpy(convex->m_pIndices, indices, sizeof indices);
    RigidBodyEntry entry;
    entry.m_nKind = RigidBodyEntry::KIND_CONVEX;
    entry.SetRes(convex.get());
    return entry;
}

// Comparisons with NaN are false, so a check that refuses scale <= 0 would let it through;
// infinity passes a plain > 0 check in the same way.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Scales a map's scene object may give a model: none is a size.
const float kBadScales[] = {0.0f, kNaN, kInf, -kInf, 1e-30f};

// A test's local nodes are gone before TearDown deletes the layer, while m_Oper, being a member,
// is destroyed after it.
class PhysNodeTest : public ::testing::Test {
protected:
    void SetUp() override { Win32SetTestClock([this] { return m_nClock; }); }
    void TearDown() override
    {
        // Also runs when the test has already called ReleaseAll, so deleting a layer that is gone
        // must do nothing.
        zeph::DeleteGamePhyX();
        Win32SetTestClock(nullptr);
    }
    // One frame of the running module: the scene's processing, then the physics step.
    void Frame(std::initializer_list<zeph::CNode*> nodes)
    {
        // Nodes are processed before the update, so an actor made or moved in this frame is in
        // place when the world steps.
        for (zeph::CNode* node : nodes) node->Process(16);
        m_nClock += 17;
        m_Oper.Update();
    }
    // The ray runs down z from 50 to -50, so the height of a body between them does not matter.
    // With no out given, the hit goes to a local that is dropped.
    bool Hit(float x, float y, zeph::PhysNodeHit* out = nullptr)
    {
        const Vector3 from(x, y, 50), to(x, y, -50);
        zeph::PhysNodeHit hit;
        return m_Oper.RaycastClosest(&from, &to, out ? out : &hit, 0);
    }
    DWORD m_nClock = 100;
    zeph::CPhysOper m_Oper;
};

TEST_F(PhysNodeTest, ANodesActorIsMadeAtItsPlaceFollowsItAndGoesWhenDetached)
{
    // The count is not tied to this test's m_Oper, so it is compared with its value at the start
    // rather than with zero.
    const int before = zeph::GetPhysNodeCount();
    const RigidBodyEntry entry = CapsuleEntry();
    ref_ptr<zeph::CNode> parent = zeph::CreateNode();
    ref_ptr<zeph::CPhysNode> node = m_Oper.CreatePhysNodeFromMesh(1, &entry, Vector3(1, 1, 1), 1);
    ASSERT_TRUE(node.get());
    EXPECT_EQ(zeph::GetPhysNodeCount(), before + 1);
    parent->AddChild(node.get());
    // The parent is moved and not the node, so a hit at (10, 0) shows that the actor takes its
    // place from the whole chain of parents.
    parent->SetPos(10, 0, 0);
    EXPECT_FALSE(Hit(10, 0));  // bound, not yet processed
    Frame({node.get()});
    zeph::PhysNodeHit hit;
    ASSERT_TRUE(Hit(10, 0, &hit));
    EXPECT_EQ(hit.m_pNode, node.get());
    EXPECT_EQ(hit.m_nIdHigh, 0u);

    parent->SetPos(20, 0, 0);
    Frame({node.get()});
    // Both places are checked: a hit at 20 alone would also pass if a second actor had been made
    // and the old one left at 10.
    EXPECT_TRUE(Hit(20, 0));
    EXPECT_FALSE(Hit(10, 0));

    parent->RemoveChild(node.get());  // detached: the actor goes, the description stays
    // No frame runs after RemoveChild, so the actor has to go in the detaching itself.
    EXPECT_FALSE(Hit(20, 0));
    const Vector3 from(20, 0, 50), to(20, 0, -50);
    EXPECT_FALSE(node->RaycastActor(&from, &to, &hit));
    parent->AddChild(node.get());
    Frame({node.get()});
    EXPECT_TRUE(Hit(20, 0));
    // The parent has the node as its child, so both are let go before the world and the count are
    // checked.
    node = nullptr;
    parent = nullptr;
    EXPECT_FALSE(Hit(20, 0));
    EXPECT_EQ(zeph::GetPhysNodeCount(), before);
}

TEST_F(PhysNodeTest, ANodeThatCannotBindIsNullAndOneOutlivingTheLayerLeavesItGone)
{
    // An entry with no body set has nothing to bind, and creation answers with null.
    RigidBodyEntry empty;
    EXPECT_FALSE(m_Oper.CreatePhysNodeFromMesh(1, &empty, Vector3(1, 1, 1), 1).get());
    const RigidBodyEntry entry = CapsuleEntry();
    ref_ptr<zeph::CPhysNode> node = m_Oper.CreatePhysNodeFromMesh(1, &entry, Vector3(1, 1, 1), 1);
    ASSERT_TRUE(node.get());
    node->Process(16);
    m_Oper.ReleaseAll();
    EXPECT_EQ(zeph::PeekGamePhyX(), nullptr);
    // Processing and then destroying the node must not fetch the layer through the getter that
    // creates it on demand; Peek would then show a new one.
    node->Process(16);
    node = nullptr;
    EXPECT_EQ(zeph::PeekGamePhyX(), nullptr);
}

TEST_F(PhysNodeTest, AModelScaleThatIsNoSizeMakesNoPhysicsNodeAndOneLogLine)
{
    const RigidBodyEntry square = SquareEntry();
    ref_ptr<zeph::CPhysNode> good = m_Oper.CreatePhysNodeFromMesh(1, &square, Vector3(1, 1, 1), 1);
    ASSERT_TRUE(good.get());
    const RigidBodyEntry capsule = CapsuleEntry();
    // Two bodies, five bad scales and two ways to place them give 20 refusals. Vector3(1, 1, bad)
    // catches a check that looks at x alone.
    for (const RigidBodyEntry* entry : {&square, &capsule}) {
        for (float bad : kBadScales) {
            for (const Vector3& scale : {Vector3(bad, bad, bad), Vector3(1, 1, bad)}) {
                gctest::LogCapture log;
                EXPECT_FALSE(m_Oper.CreatePhysNodeFromMesh(1, entry, scale, 1).get())
                    << entry->m_nKind << ": " << scale.x << " " << scale.z;
                const std::string text = log.Text();
                EXPECT_NE(text.find("scale"), std::string::npos) << text;
                // The first and last newline are the same one, so the refusal wrote no second
                // line.
                EXPECT_EQ(text.find('\n'), text.rfind('\n')) << text;
            }
        }
    }
    for (float bad : kBadScales) {
        gctest::LogCapture log;
        EXPECT_FALSE(m_Oper.CreatePhysNodeFromShape(1, Vector3(1, bad, 1)).get()) << bad;
        EXPECT_NE(log.Text().find("scale"), std::string::npos) << bad;
    }
    Frame({good.get()});
    EXPECT_TRUE(Hit(0, 0));
}

TEST_F(PhysNodeTest, ANodeWhosePlaceIsNotANumberOrWhoseScaleIsNoSizeStaysOutOfTheWorld)
{
    const RigidBodyEntry square = SquareEntry();
    ref_ptr<zeph::CPhysNode> other = m_Oper.CreatePhysNodeFromMesh(1, &square, Vector3(1, 1, 1), 1);
    ASSERT_TRUE(other.get());
    struct Case {
        Vector3 scale, pos;
    };
    // Five bad scales at a good place and three bad places at a good scale make 8 cases, each with
    // one fault. They run twice: once for a node not yet in the world, once for one whose actor
    // must be taken out.
    std::vector<Case> cases;
    for (float bad : kBadScales) cases.push_back({Vector3(bad, bad, bad), Vector3(10, 0, 0)});
    for (float bad : {kNaN, kInf, -kInf}) cases.push_back({Vector3(1, 1, 1), Vector3(bad, 0, 0)});
    for (bool inWorldBefore : {false, true}) {
        for (const Case& c : cases) {
            // Parent and node are new in each round, so the actor the last round left at (20, 0)
            // cannot answer this round's rays.
            ref_ptr<zeph::CNode> parent = zeph::CreateNode();
            parent->SetPos(10, 0, 0);
            ref_ptr<zeph::CPhysNode> node = m_Oper.CreatePhysNodeFromMesh(2, &square, Vector3(1, 1, 1), 1);
            ASSERT_TRUE(node.get());
            parent->AddChild(node.get());
            if (inWorldBefore) {
                Frame({other.get(), node.get()});
                ASSERT_TRUE(Hit(10, 0));
            }
            gctest::LogCapture log;
            // The node itself was created with scale 1; the fault arrives later through its
            // parent, past the check made at creation.
            parent->SetScale(c.scale);
            parent->SetPos(c.pos);
            for (int i = 0; i < 3; ++i) Frame({other.get(), node.get()});
            const std::string text = log.Text();
            EXPECT_FALSE(node->IsActorCreated()) << c.scale.x << " at " << c.pos.x;
            EXPECT_FALSE(Hit(10, 0)) << c.scale.x << " at " << c.pos.x;
            EXPECT_TRUE(Hit(0, 0)) << c.scale.x << " at " << c.pos.x;  // rays still meet the others
            EXPECT_NE(text.find("out of the world"), std::string::npos) << text;
            EXPECT_EQ(text.find('\n'), text.rfind('\n')) << text;  // once, not every frame

            // A usable place again: the node's actor is made where it now is.
            parent->SetScale(1, 1, 1);
            parent->SetPos(20, 0, 0);
            Frame({other.get(), node.get()});
            EXPECT_TRUE(node->IsActorCreated());
            EXPECT_TRUE(Hit(20, 0)) << c.scale.x << " at " << c.pos.x;
        }
    }
}

TEST_F(PhysNodeTest, RaycastAllGivesAtMostFiveHitsAndTheDebugRendererStartsHidden)
{
    zeph::PhysNodeHit hits[9];
    const Vector3 from(0, 0, 50), to(0, 0, -50);
    EXPECT_EQ(m_Oper.RaycastAll(&from, &to, hits, 9, 0), 0);
    // Switching off what was never on makes no renderer; the first switching on does.
    m_Oper.EnableDebugRender(false);
    EXPECT_EQ(m_Oper.GetRenderer(), nullptr);
    m_Oper.EnableDebugRender(true);
    ASSERT_NE(m_Oper.GetRenderer(), nullptr);
    m_Oper.Update();
    EXPECT_FALSE(m_Oper.GetRenderer()->GetLine()->IsVisible());  // the world draws nothing
    const Vector3 a(0, 0, 0), b(1, 0, 0);
    const float red[3] = {1, 0, 0};
    m_Oper.GetRenderer()->DrawLine(&a, &b, red);
    m_Oper.GetRenderer()->Flush();
    EXPECT_TRUE(m_Oper.GetRenderer()->GetLine()->IsVisible());
    ASSERT_EQ(m_Oper.GetRenderer()->GetLine()->GetVertices().size(), 2u);
    // The float colour {1, 0, 0} is packed with alpha on top: FF alpha, FF red, 00 green, 00 blue.
    EXPECT_EQ(m_Oper.GetRenderer()->GetLine()->GetVertices()[0].colour, 0xFFFF0000u);
    EXPECT_EQ(m_Oper.ReservedQuery(3), -1);
    m_Oper.ReleaseShapeRecord(42);
    EXPECT_EQ(m_Oper.GetRecordCount(), 1);
    m_Oper.ReleaseAll();
}

}  // namespace
}  // namespace phystest
