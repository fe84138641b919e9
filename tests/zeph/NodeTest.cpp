/*
 * Exercises scene nodes on small hand-built trees: world transforms, parent and child links,
 * lifetime and callbacks, typed user values, bounding boxes, recursive setters, and a point light.
 * Each test creates its own nodes and holds them through ref_ptr, so when a node dies depends on
 * which references are left, its parent's included. The transform tests set local values and
 * compare the derived world values with results worked out by hand. Several tests read a world
 * value, change an ancestor and read it again, so a stale result would show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "zeph.h"

using namespace zeph;

namespace {
// Angles are in radians. This is pi/2 rounded to a float, so a quarter turn leaves tiny remainders
// where the exact result has zeros.
constexpr float kHalfPi = 1.5707963f;

// The tolerance absorbs those rounding remainders. A failure is reported at these lines and not at
// the caller, so the text in what is the clue to which check failed.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Keeps the callbacks in the order they arrive. Nodes are given the address of the log, so it has
// to outlive every node that may still report to it.
struct EventLog : CNode::CCallback {
    std::vector<std::string> events;
    void OnNodeAttached(CNode*) override { events.push_back("attached"); }
    void OnNodeDetached(CNode*) override { events.push_back("detached"); }
    void OnNodeDestroyed(CNode*) override { events.push_back("destroyed"); }
};
}  // namespace

TEST(Node, WorldTransformComposesParentScaleRotationAndPosition)
{
    struct Case {
        const char* what;
        Vector3 parentPos;
        float parentYaw;  // about z
        Vector3 parentScale;
        // When false, the child keeps its own scale of 5, yet its offset is still multiplied by
        // the parent's: (1,0,0) under scale 2 lands at (2,0,0).
        bool inheritScale;
        Vector3 childPos;
        Vector3 childScale;
        Vector3 worldPos;
        Vector3 worldScale;
    };
    // The order is scale, then turn, then move. In the last row the child's (1,0,0) is scaled to
    // (2,0,0), turned to (0,2,0) and moved by 10 to (10,2,0); moving before turning would give a
    // different point.
    const Case cases[] = {
        {"translation only", {1, 2, 3}, 0, {1, 1, 1}, true, {1, 0, 0}, {1, 1, 1}, {2, 2, 3}, {1, 1, 1}},
        {"quarter turn about z", {0, 0, 0}, kHalfPi, {1, 1, 1}, true, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}, {1, 1, 1}},
        {"parent scale reaches position and scale", {0, 0, 0}, 0, {2, 3, 4}, true, {1, 1, 1}, {1, 1, 1}, {2, 3, 4}, {2, 3, 4}},
        {"scale not inherited still moves the position", {0, 0, 0}, 0, {2, 2, 2}, false, {1, 0, 0}, {5, 5, 5}, {2, 0, 0}, {5, 5, 5}},
        {"turned, scaled and moved", {10, 0, 0}, kHalfPi, {2, 2, 2}, true, {1, 0, 0}, {1, 1, 1}, {10, 2, 0}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        ref_ptr<CNode> parent = CreateNode();
        ref_ptr<CNode> child = CreateNode();
        parent->SetPos(c.parentPos);
        parent->SetRotate(0, 0, c.parentYaw);
        parent->SetScale(c.parentScale);
        child->SetInheritScale(c.inheritScale);
        child->SetPos(c.childPos);
        child->SetScale(c.childScale);
        ASSERT_TRUE(parent->AddChild(child.get()));
        ExpectNear(child->GetWorldPos(), c.worldPos, c.what);
        ExpectNear(child->GetWorldScale(), c.worldScale, c.what);
    }
}

TEST(Node, MovingAnAncestorMovesTheWholeSubtree)
{
    ref_ptr<CNode> a = CreateNode(), b = CreateNode(), c = CreateNode();
    a->AddChild(b.get());
    b->AddChild(c.get());
    c->SetPos(0, 0, 1);
    ExpectNear(c->GetWorldPos(), {0, 0, 1}, "before");
    a->SetPos(5, 0, 0);  // the cached world position of c must not survive this
    ExpectNear(c->GetWorldPos(), {5, 0, 1}, "after moving the root");
    // The turn takes c's offset to (0,-1,0), and a's position then adds 5 on x.
    b->SetRotate(kHalfPi, 0, 0);  // a quarter turn about x takes +z to -y
    ExpectNear(c->GetWorldPos(), {5, -1, 0}, "after turning the middle node");
}

TEST(Node, EulerAnglesTurnAboutTheirAxes)
{
    ref_ptr<CNode> n = CreateNode(), child = CreateNode();
    n->AddChild(child.get());
    child->SetPos(0, 0, 1);
    n->SetRotate(0, kHalfPi, 0);  // about y: +z goes to +x
    ExpectNear(child->GetWorldPos(), {1, 0, 0}, "about y");
}

TEST(Node, HierarchyRefusesCyclesAndMovesReparentedChildren)
{
    ref_ptr<CNode> a = CreateNode(), b = CreateNode(), c = CreateNode();
    EXPECT_FALSE(a->AddChild(nullptr));
    EXPECT_FALSE(a->AddChild(a.get()));
    ASSERT_TRUE(a->AddChild(b.get()));
    ASSERT_TRUE(b->AddChild(c.get()));
    EXPECT_FALSE(c->AddChild(a.get())) << "an ancestor cannot become a child";
    // The refused call must leave no trace: a is still a root.
    EXPECT_EQ(a->GetParent(), nullptr);

    // Reparenting takes the child away from its old parent.
    ASSERT_TRUE(a->AddChild(c.get()));
    EXPECT_EQ(c->GetParent(), a.get());
    EXPECT_EQ(b->GetChildCount(), 0);
    EXPECT_EQ(a->GetChildCount(), 2);
    EXPECT_TRUE(a->AddChild(c.get())) << "adding again is a no-op";
    EXPECT_EQ(a->GetChildCount(), 2);
    // c now belongs to a, so b has nothing to remove and reports false.
    EXPECT_FALSE(b->RemoveChild(c.get()));
    // An index past the end yields null.
    EXPECT_EQ(a->GetChild(5), nullptr);
}

TEST(Node, ChildrenAreHeldByTheParentAndCallbacksHearTheLifecycle)
{
    EventLog log;
    ref_ptr<CNode> parent = CreateNode();
    // Holds no reference of its own, so it is valid just as long as some parent keeps the child.
    CNode* raw;
    {
        ref_ptr<CNode> child = CreateNode();
        child->SetCallBack(&log);
        raw = child.get();
        parent->AddChild(raw);
    }
    EXPECT_EQ(raw->refCount(), 1) << "the parent keeps the only reference";
    ref_ptr<CNode> other = CreateNode();
    // The first parent holds the sole reference here, so the move has to secure the node before
    // detaching it; otherwise "destroyed" would appear in the middle of the log.
    other->AddChild(raw);  // moves: detached from the first parent, attached to the second
    parent->AddChild(raw);
    other.release();       // the child survived the move; now only parent holds it
    parent->RemoveChild(raw);  // last reference gone: detached, then destroyed
    // One attach from the first AddChild, a detach and attach pair for each of the two moves, then
    // the final detach and destruction: seven events.
    EXPECT_EQ(log.events, (std::vector<std::string>{"attached", "detached", "attached", "detached", "attached",
                                                     "detached", "destroyed"}));
}

TEST(Node, ReleasingAParentLeavesHeldChildrenWithoutParent)
{
    ref_ptr<CNode> parent = CreateNode(), child = CreateNode();
    parent->SetPos(3, 0, 0);
    parent->AddChild(child.get());
    ExpectNear(child->GetWorldPos(), {3, 0, 0}, "under the parent");
    // Drops the last reference to the parent. The child is held by the test, so it lives on as a
    // root, and the (3,0,0) read earlier must give way to its own local position.
    parent.release();
    EXPECT_EQ(child->GetParent(), nullptr);
    ExpectNear(child->GetWorldPos(), {0, 0, 0}, "parent gone");
}

TEST(Node, UserValuesKeepTheirType)
{
    ref_ptr<CNode> n = CreateNode();
    int target = 0;
    n->SetUserData("camp", Any(2));
    // The low half is 1, so a getter that merely cut the value to 32 bits would return 1; the 0
    // expected below shows the read is refused instead.
    n->SetUserData("target", Any(uint64_t{0xFFFFFFFF00000001ull}));
    n->SetUserDataStr("effectName", "fire");
    n->SetUserPoint("owner", &target);
    n->SetUserData("", Any(1));  // refused

    ASSERT_NE(n->GetUserData("camp"), nullptr);
    EXPECT_TRUE(n->GetUserData("camp")->isInt());
    EXPECT_EQ(n->GetUserData("camp")->getInt(), 2);
    EXPECT_EQ(n->GetUserData("camp")->getInt64(), 2) << "a 32-bit value widens";
    EXPECT_EQ(n->GetUserData("target")->getUInt64(), 0xFFFFFFFF00000001ull);
    EXPECT_EQ(n->GetUserData("target")->getInt(), 0) << "a 64-bit value is not read as 32-bit";
    EXPECT_EQ(n->GetUserData("effectName")->getString(), "fire");
    EXPECT_EQ(n->GetUserData("owner")->getPointer(), &target);
    EXPECT_EQ(n->GetUserData("missing"), nullptr);
    EXPECT_EQ(n->GetUserData(""), nullptr);
    // Setting an existing key replaces the value together with its type.
    n->SetUserData("camp", Any("now text"));
    EXPECT_FALSE(n->GetUserData("camp")->isInt());
}

TEST(Node, WorldBoundingBoxFollowsTheTransformAndKeepsNullAndInfinite)
{
    ref_ptr<CNode> parent = CreateNode(), n = CreateNode();
    parent->AddChild(n.get());
    // Without a box of its own the node reports a null one, not a point at its position.
    EXPECT_TRUE(n->GetWorldBoundingBox().isNull());
    n->SetBoundingBox(AxisAlignedBox(Vector3(-1, -2, 0), Vector3(1, 2, 15)));
    parent->SetPos(10, 0, 0);
    n->SetRotate(0, 0, kHalfPi);  // swaps the x and y extents
    n->SetScale(2, 2, 1);
    // Scaling gives x from -2 to 2 and y from -4 to 4, the turn swaps these to 4 and 2 either
    // side, and the parent's 10 moves x to 6 through 14. The z extent stays 0 to 15.
    const AxisAlignedBox box = n->GetWorldBoundingBox();
    ASSERT_TRUE(box.isFinite());
    ExpectNear(box.getMinimum(), {6, -2, 0}, "minimum");
    ExpectNear(box.getMaximum(), {14, 2, 15}, "maximum");
    n->SetBoundingBox(AxisAlignedBox(AxisAlignedBox::EXTENT_INFINITE));
    EXPECT_TRUE(n->GetWorldBoundingBox().isInfinite());
}

TEST(Node, RecursiveSettersReachTheSubtreeOnly)
{
    ref_ptr<CNode> a = CreateNode(), b = CreateNode(), c = CreateNode();
    a->AddChild(b.get());
    b->AddChild(c.get());
    b->SetVisible(false, true);
    b->SetColor(ColourValue(1, 0, 0, 1), true);
    // Passing false stops at b, so c keeps the mask of 0 it started with.
    b->SetProbeMask(6, false);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(c->IsVisible());
    EXPECT_EQ(c->GetColor(), ColourValue(1, 0, 0, 1));
    EXPECT_EQ(a->GetColor(), ColourValue(1, 1, 1, 1));
    EXPECT_EQ(b->GetProbeMask(), 6u);
    EXPECT_EQ(c->GetProbeMask(), 0u);
}

TEST(Light, KeepsTypeColourAndAttenuation)
{
    ref_ptr<CLight> light = CreateLight(LIGHT_POINT);
    light->SetDiffuseColour(ColourValue(0.1f, 0.2f, 0.3f, 1));
    light->SetAttenuation(250, 0, 1, 1);
    EXPECT_EQ(light->GetClassType(), NODE_CLASS_LIGHT);
    EXPECT_EQ(light->GetType(), LIGHT_POINT);
    // Compared exactly, without a tolerance: the light must hand back the very floats it was
    // given.
    EXPECT_EQ(light->GetDiffuseColour(), ColourValue(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(light->GetAttenuationRange(), 250);
    EXPECT_EQ(light->GetAttenuationQuadratic(), 1);
}
