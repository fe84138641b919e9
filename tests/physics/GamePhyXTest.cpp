/*
 * Drives the physics layer through its integer handles and checks what it reports back: return
 * values, contacts, region events and ray hits. The fixture replaces the system clock with its own
 * counter, so simulated time passes only when a test steps. Shapes are made first, then a
 * description that names a shape, then the actor or region made from that description, and
 * releases are checked against that order. Contacts and overlaps found in a step reach the
 * listeners after it, and many tests release or change objects from inside such a callback to
 * check what happens to the events still waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/src/phyXBullet/vq_BulletPhysics.h"
#include "physics/GamePhyX.h"
#include "physics/RigidBody.h"
#include "support/LogCapture.h"
#include "win32_time.h"

namespace phystest {
namespace {

using zeph::CGamePhyX;
using zeph::Vector3;

// Holds the node pointers the listener was given, not actor handles; the tests compare them with
// the addresses they set through SetDescNode.
struct Contact {
    void* first;
    void* second;
};

class RecordingListener : public zeph::IGamePhyXContactListener {
public:
    void OnContact(void* first, void* second, float, float, float, float, float, float) override
    {
        // The pair is stored before the release, so the contact that triggers the release is
        // itself on record. Handles start at 1001, which leaves 0 free to mean that nothing is to
        // be released.
        m_vContacts.push_back({first, second});
        if (m_nReleaseOnContact) GetLayer()->ReleaseActor(m_nReleaseOnContact);
    }
    static CGamePhyX* GetLayer() { return zeph::GetGamePhyX(); }
    std::vector<Contact> m_vContacts;
    int m_nReleaseOnContact = 0;
};

// Enters and leaves go into one list, so a test can check their order against each other as well
// as their number.
class RegionLog : public zeph::IGamePhyXRegionCallback {
public:
    void OnEnter(int region, int desc) override
    {
        // Stored before the hook runs: events that the hook causes then stand behind the one that
        // caused them, even if they were delivered at once.
        m_vEvents.push_back({true, region, desc});
        if (m_fnOnEnter) m_fnOnEnter(region, desc);
    }
    void OnLeave(int region, int desc) override { m_vEvents.push_back({false, region, desc}); }
    struct Event {
        bool enter;
        int region, desc;
    };
    std::vector<Event> m_vEvents;
    std::function<void(int region, int desc)> m_fnOnEnter;
};

class GamePhyXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook reads m_nClock through this fixture, so TearDown has to take it out again
        // before the fixture is destroyed.
        Win32SetTestClock([this] { return m_nClock; });
        m_pLayer = zeph::GetGamePhyX();
        ASSERT_NE(m_pLayer->GetWorld(), nullptr);
        m_pLayer->Update(33);  // the world's first step only reads the clock
    }
    void TearDown() override
    {
        // The listener is a local of the test body and is already destroyed when TearDown runs.
        // The global pointer is cleared before the layer is deleted, so nothing can call through
        // it during the teardown.
        zeph::GamePhyXContactListener() = nullptr;
        zeph::DeleteGamePhyX();
        Win32SetTestClock(nullptr);
    }
    // The clock moves before each update, so each update sees it 17 further on than the one
    // before; Step(30) covers 510.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            m_nClock += 17;
            m_pLayer->Update(33);
        }
    }
    // An actor of a box shape at (x, y, z) in the group, node value as given.
    int Actor(float x, float y, float z, float size, int group, void* node)
    {
        // The returned handle is the description's, which the layer also uses for the actor made
        // from it. A failed step is reported as a test failure but does not stop the helper. The
        // size is the full edge length: a box of size 10 at z = 0 has its top at z = 5.
        int shape = 0, desc = 0;
        EXPECT_TRUE(m_pLayer->CreateBox(&shape, size, size, size));
        EXPECT_TRUE(m_pLayer->CreateActorDesc(&desc, shape));
        m_pLayer->SetDescGroup(desc, group);
        m_pLayer->SetDescPosition(desc, x, y, z);
        m_pLayer->SetDescNode(desc, node);
        EXPECT_TRUE(m_pLayer->CreateActor(desc));
        return desc;
    }
    // The cast is unchecked and holds only while the layer's world is the Bullet one. After
    // Shutdown the world is null, so the result must not be used then.
    zeph::VqBulletPhysics* World() const { return static_cast<zeph::VqBulletPhysics*>(m_pLayer->GetWorld()); }

    DWORD m_nClock = 5000;
    CGamePhyX* m_pLayer = nullptr;
};

TEST_F(GamePhyXTest, HandlesOfEachKindCountFromThousandAndOne)
{
    int a = 0, b = 0, desc = 0, region = 0;
    ASSERT_TRUE(m_pLayer->CreateSphere(&a, 1));
    ASSERT_TRUE(m_pLayer->CreateSphere(&b, 1));
    EXPECT_EQ(a, 1001);
    EXPECT_EQ(b, 1002);
    // Shapes, descriptions and regions count separately, so 1001 can name one of each at the same
    // time. A handle means something only together with the kind of call it is passed to.
    ASSERT_TRUE(m_pLayer->CreateActorDesc(&desc, a));
    EXPECT_EQ(desc, 1001);
    ASSERT_TRUE(m_pLayer->CreateRegionDesc(&region, b));
    EXPECT_EQ(region, 1001);
    // The refused call must leave the variable alone: the lines below go on using desc as 1001.
    EXPECT_FALSE(m_pLayer->CreateActorDesc(&desc, 77));
    // Group 7 is accepted below, so the refusal of 5, 6 and 8 is a matter of particular values and
    // not of one upper limit.
    for (int group : {0, 5, 6, 8}) {
        m_pLayer->SetDescGroup(desc, group);
        EXPECT_FALSE(m_pLayer->CreateActor(desc)) << group;
    }
    m_pLayer->SetDescGroup(desc, 7);
    EXPECT_TRUE(m_pLayer->CreateActor(desc));
    // A second creation replaces the actor instead of leaving the first in the world.
    EXPECT_TRUE(m_pLayer->CreateActor(desc));
    EXPECT_EQ(World()->GetActorCount(), 1);
    EXPECT_FALSE(m_pLayer->ReleaseShape(a));  // the actor still uses it
    m_pLayer->ReleaseActor(desc);
    // The description still names the shape here. Only a live actor keeps a shape from being
    // released, not the description it was made from.
    EXPECT_TRUE(m_pLayer->ReleaseShape(a));
}

TEST_F(GamePhyXTest, ControllersMoveUnderTheirOwnHandlesAndWriteOneIntOfFlags)
{
    const Vector3 min(-0.5f, -0.5f, 0), max(0.5f, 0.5f, 2), foot(0, 0, 10);
    int role = 0;
    ASSERT_TRUE(m_pLayer->CreateController(&role, &min, &max, &foot, 0, 3));
    EXPECT_EQ(role, 1001);
    // With the corners swapped the extents come out negative. The handle variable has to keep 1001
    // through this refusal, because the moves below use it.
    EXPECT_FALSE(m_pLayer->CreateController(&role, &max, &min, &foot, 0, 3));  // no capsule from these
    // The flags word sits among other values: the move may write it and nothing beside it.
    struct {
        int before = -1;
        int flags = -1;
        int after = -1;
    } out;
    Vector3 at;
    const Vector3 walk(1, 0, 0);
    // A time of zero is still a successful move: it returns 1, writes the flags and gives back the
    // place unchanged.
    ASSERT_EQ(m_pLayer->MoveController(&at, role, &walk, 0.0f, &out.flags), 1);
    EXPECT_EQ(out.flags, 1);  // flags also when the time moves nothing
    EXPECT_FLOAT_EQ(at.z, 10.0f);
    ASSERT_EQ(m_pLayer->MoveController(&at, role, &walk, 0.1f, &out.flags), 1);
    EXPECT_EQ(out.flags, 3);  // nothing below: falling
    // The walk vector has no z part, so the loss of height comes from the fall that the move adds
    // by itself.
    EXPECT_LT(at.z, 10.0f);
    EXPECT_EQ(out.before, -1);
    EXPECT_EQ(out.after, -1);
    EXPECT_EQ(m_pLayer->MoveController(&at, 999, &walk, 0.1f, &out.flags), 0);
    m_pLayer->ReleaseController(role);
    EXPECT_EQ(World()->GetControllerCount(), 0);
    EXPECT_EQ(m_pLayer->MoveController(&at, role, &walk, 0.1f, &out.flags), 0);
    // The count goes on after a release, so the stale handle 1001 from above can never name this
    // new controller by accident.
    ASSERT_TRUE(m_pLayer->CreateController(&role, &min, &max, &foot, 0, 3));
    EXPECT_EQ(role, 1002);  // the layer's shutdown releases it with the world
}

TEST_F(GamePhyXTest, ContactsAreRecordedOncePerOrderedPairAndDroppedWithoutADescription)
{
    int nodeA = 0, nodeB = 0;
    const int a = Actor(0, 0, 0, 1, 1, &nodeA);
    const int b = Actor(5, 0, 0, 1, 1, &nodeB);
    void* handleA = nullptr;
    void* handleB = nullptr;
    // The boxes have edge 1 and stand at x = 0 and x = 5, so each vertical ray meets just one of
    // them. The rays serve to get the world's own record of each body, which is what RecordContact
    // takes.
    const Vector3 from(0, 0, 10), to(0, 0, -10), fromB(5, 0, 10), toB(5, 0, -10);
    zeph::PhyxRayHit hit;
    ASSERT_TRUE(m_pLayer->RaycastClosest(&from, &to, 0, &hit));
    handleA = hit.record;
    ASSERT_TRUE(m_pLayer->RaycastClosest(&fromB, &toB, 0, &hit));
    handleB = hit.record;
    EXPECT_EQ(m_pLayer->FindActorHandle(handleA), a);
    EXPECT_EQ(m_pLayer->FindActorHandle(handleB), b);

    const float p[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    int unknown = 0;
    m_pLayer->RecordContact(handleA, handleB, 0, p, n);
    m_pLayer->RecordContact(handleA, handleB, 0, p, n);
    EXPECT_EQ(m_pLayer->GetContactCount(), 1);
    // The same pair in the other order is a contact of its own, since the listener is told which
    // body is first. The count goes from 1 to 2, while the repeated call above added nothing.
    m_pLayer->RecordContact(handleB, handleA, 0, p, n);
    EXPECT_EQ(m_pLayer->GetContactCount(), 2);
    // The address of a local variable belongs to no actor, so there is no description to find for
    // it and the contact is dropped.
    m_pLayer->RecordContact(&unknown, handleA, 0, p, n);
    EXPECT_EQ(m_pLayer->GetContactCount(), 2);

    // Delivery: a listener that releases the first body's actor while contacts are delivered.
    RecordingListener listener;
    listener.m_nReleaseOnContact = a;
    zeph::GamePhyXContactListener() = &listener;
    // The boxes are 4 apart and add no contact themselves, so the two recorded above are what is
    // delivered. The first, (a, b), makes the listener release a; the second, (b, a), must then be
    // skipped.
    Step();
    ASSERT_EQ(listener.m_vContacts.size(), 1u);  // the second record named the released actor
    EXPECT_EQ(listener.m_vContacts[0].first, &nodeA);
    EXPECT_EQ(listener.m_vContacts[0].second, &nodeB);
    EXPECT_EQ(World()->GetActorCount(), 1);  // released after delivery
    EXPECT_EQ(m_pLayer->GetContactCount(), 0);
}

TEST_F(GamePhyXTest, ARegisteredActorHearsTheBodyOnItAlsoAfterItsScaleChanges)
{
    int groundNode = 0, boxNode = 0;
    const int ground = Actor(0, 0, 0, 10, 1, &groundNode);
    // The underside is at 5.45 - 0.5 = 4.95, slightly below the ground's top at 5, so the bodies
    // meet from the start.
    Actor(0, 0, 5.45f, 1, 3, &boxNode);  // falls onto the ground's top at z = 5
    // Only the ground is registered. It comes first in the reported pair and the box on it second,
    // whichever body the engine names first.
    ASSERT_TRUE(m_pLayer->RegisterContactEvents(ground));
    RecordingListener listener;
    zeph::GamePhyXContactListener() = &listener;
    Step(30);
    ASSERT_FALSE(listener.m_vContacts.empty());
    EXPECT_EQ(listener.m_vContacts.back().first, &groundNode);
    EXPECT_EQ(listener.m_vContacts.back().second, &boxNode);

    // The remade actor keeps its registration; the old one's entry does not linger.
    ASSERT_TRUE(m_pLayer->SetScale(ground, 1.1f));
    EXPECT_EQ(World()->GetActorCount(), 2);
    listener.m_vContacts.clear();
    Step(30);
    EXPECT_FALSE(listener.m_vContacts.empty());
    // An unchanged scale returns 0, as a refused one does, so a caller cannot tell the two apart
    // by the result.
    EXPECT_EQ(m_pLayer->SetScale(ground, 1.1f), 0);  // unchanged scale
}

TEST_F(GamePhyXTest, RegionsReportEnterAndLeaveAfterTheStepAndMayBeReleasedFromTheirCallback)
{
    int shape = 0, region = 0;
    // The region reaches from -2 to 2 on each axis, so the mover at x = 20 begins well outside it.
    ASSERT_TRUE(m_pLayer->CreateBox(&shape, 4, 4, 4));
    ASSERT_TRUE(m_pLayer->CreateRegionDesc(&region, shape));
    RegionLog log;
    m_pLayer->SetRegionCallback(region, &log);
    ASSERT_TRUE(m_pLayer->CreateRegion(region));
    EXPECT_FALSE(m_pLayer->ReleaseShape(shape));  // the region uses the mesh

    const int mover = Actor(20, 0, 0, 1, 3, nullptr);
    const float still[4] = {1, 0, 0, 0};
    const Vector3 inside(0, 0, 0), outside(20, 0, 0);
    // The pose is set directly, without a path in between; the overlap is found and reported by
    // the next step.
    m_pLayer->SetActorPose(mover, &inside, still);
    Step();
    ASSERT_EQ(log.m_vEvents.size(), 1u);
    EXPECT_TRUE(log.m_vEvents[0].enter);
    EXPECT_EQ(log.m_vEvents[0].region, region);
    EXPECT_EQ(log.m_vEvents[0].desc, mover);
    m_pLayer->SetActorPose(mover, &outside, still);
    Step();
    ASSERT_EQ(log.m_vEvents.size(), 2u);
    EXPECT_FALSE(log.m_vEvents[1].enter);

    // Released from inside its own enter callback: no longer in the middle of Bullet's step.
    // The released region still says goodbye to the body in it.
    log.m_fnOnEnter = [this](int r, int) { m_pLayer->ReleaseRegion(r); };
    m_pLayer->SetActorPose(mover, &inside, still);
    Step();
    ASSERT_EQ(log.m_vEvents.size(), 4u);
    EXPECT_FALSE(log.m_vEvents[3].enter);
    EXPECT_EQ(log.m_vEvents[3].desc, mover);
    EXPECT_FALSE(m_pLayer->ReleaseRegion(region));  // its handle was cleared
    // Without this the next enter would release the region again, and the checks below need it to
    // stay.
    log.m_fnOnEnter = nullptr;
    // Releasing a region keeps its description, so the same handle works again. The mover has not
    // been moved out, so the new region reports it as entering.
    EXPECT_TRUE(m_pLayer->CreateRegion(region));  // and it can be made again
    Step();
    ASSERT_EQ(log.m_vEvents.size(), 5u);
    EXPECT_TRUE(log.m_vEvents[4].enter);
    EXPECT_EQ(log.m_vEvents[4].region, region);
    EXPECT_TRUE(m_pLayer->ReleaseRegion(region));
    EXPECT_TRUE(m_pLayer->ReleaseShape(shape));
}

TEST_F(GamePhyXTest, ARegionCallbackThatReleasesOrRescalesAnActorOrReleasesTheRegionHearsEveryEventOnce)
{
    enum Action { kReleaseActor, kSetScale, kReleaseRegion };
    struct Case {
        Action action;
        int enters;  // a rescaled actor is remade in the region and enters again
        bool bothLeave;  // a released region says goodbye to every body in it
    };
    // With kSetScale the enters are first, second, first: the remade body's enter is queued behind
    // the one already waiting. Its old body leaves once, so there is one leave. With
    // kReleaseRegion both bodies leave, the second one although its enter was still waiting when
    // the region went.
    const Case cases[] = {{kReleaseActor, 2, false}, {kSetScale, 3, false}, {kReleaseRegion, 2, true}};
    for (const Case& c : cases) {
        int shape = 0, region = 0;
        ASSERT_TRUE(m_pLayer->CreateBox(&shape, 4, 4, 4));
        ASSERT_TRUE(m_pLayer->CreateRegionDesc(&region, shape));
        // Gives z = 100, 200 and 300 for the three actions, so nothing from one case can overlap
        // the region of the next.
        const float z = 100.0f * (1 + c.action);
        m_pLayer->SetRegionPosition(region, 0, 0, z);
        RegionLog log;
        m_pLayer->SetRegionCallback(region, &log);
        ASSERT_TRUE(m_pLayer->CreateRegion(region));
        // Two bodies made in the region: both enter events wait for the same delivery.
        const int a = Actor(-1, 0, z, 1, 3, nullptr);
        const int b = Actor(1, 0, z, 1, 3, nullptr);
        // The first body heard of is released or rescaled, or the region released, once.
        int first = 0;
        log.m_fnOnEnter = [&](int r, int desc) {
            // The hook acts only once. A rescaled actor enters again and would otherwise bring the
            // hook back for the same body.
            if (first) return;
            first = desc;
            if (c.action == kReleaseActor) m_pLayer->ReleaseActor(desc);
            if (c.action == kSetScale) m_pLayer->SetScale(desc, 1.5f);
            if (c.action == kReleaseRegion) m_pLayer->ReleaseRegion(r);
        };
        Step();
        // Which of the two bodies is heard of first is left open, so the expectations follow the
        // order that was seen.
        const int second = first == a ? b : a;
        std::vector<int> enters, leaves;
        for (const RegionLog::Event& e : log.m_vEvents) {
            EXPECT_EQ(e.region, region) << c.action;
            (e.enter ? enters : leaves).push_back(e.desc);
        }
        ASSERT_EQ(static_cast<int>(enters.size()), c.enters) << c.action;
        EXPECT_EQ(enters[0], first) << c.action;
        EXPECT_EQ(enters[1], second) << c.action;
        if (c.action == kSetScale) {
            EXPECT_EQ(enters[2], first);
        }
        // The order of the leaves is left open too. Sorting is enough to match {a, b}, because a
        // was made first and has the lower handle.
        std::sort(leaves.begin(), leaves.end());
        const std::vector<int> expected = c.bothLeave ? std::vector<int>{a, b} : std::vector<int>{first};
        EXPECT_EQ(leaves, expected) << c.action;
        // The log lives only for this pass of the loop, and the releases below would still deliver
        // leaves to it. The callback is therefore cleared before them.
        m_pLayer->SetRegionCallback(region, nullptr);
        m_pLayer->ReleaseActor(a);
        m_pLayer->ReleaseActor(b);
        m_pLayer->ReleaseRegion(region);
    }
}

TEST_F(GamePhyXTest, AReleasedActorOrRegionDeliversItsLeaveEventsWithItsHandles)
{
    int shape = 0, region = 0;
    ASSERT_TRUE(m_pLayer->CreateBox(&shape, 4, 4, 4));
    ASSERT_TRUE(m_pLayer->CreateRegionDesc(&region, shape));
    RegionLog log;
    m_pLayer->SetRegionCallback(region, &log);
    ASSERT_TRUE(m_pLayer->CreateRegion(region));
    const int a = Actor(-1, 0, 0, 1, 3, nullptr);
    const int b = Actor(1, 0, 0, 1, 3, nullptr);
    Step();
    ASSERT_EQ(log.m_vEvents.size(), 2u);
    log.m_vEvents.clear();

    m_pLayer->ReleaseActor(a);
    // No step lies between the release and this check: a release made outside a delivery hands
    // over its leave events before it returns.
    ASSERT_EQ(log.m_vEvents.size(), 1u);
    EXPECT_FALSE(log.m_vEvents[0].enter);
    EXPECT_EQ(log.m_vEvents[0].region, region);
    EXPECT_EQ(log.m_vEvents[0].desc, a);

    // A rescaled actor leaves and its new actor enters, under the same handle.
    ASSERT_TRUE(m_pLayer->SetScale(b, 1.5f));
    ASSERT_EQ(log.m_vEvents.size(), 3u);
    EXPECT_FALSE(log.m_vEvents[1].enter);
    EXPECT_EQ(log.m_vEvents[1].desc, b);
    EXPECT_TRUE(log.m_vEvents[2].enter);
    EXPECT_EQ(log.m_vEvents[2].desc, b);

    EXPECT_TRUE(m_pLayer->ReleaseRegion(region));
    // Only b is left in the region, so there is one leave and none for a, which was released
    // above.
    ASSERT_EQ(log.m_vEvents.size(), 4u);
    EXPECT_FALSE(log.m_vEvents[3].enter);
    EXPECT_EQ(log.m_vEvents[3].region, region);
    EXPECT_EQ(log.m_vEvents[3].desc, b);
    // The step must not report again the overlaps that ended with the releases.
    Step();
    EXPECT_EQ(log.m_vEvents.size(), 4u);
}

// Events already queued for a region whose description or callback goes away in the middle of a
// delivery are dropped: the callback may be gone with it.
TEST_F(GamePhyXTest, PendingEventsOfARegionRemovedOrSilencedInItsCallbackAreNotDelivered)
{
    enum Action { kRemoveDesc, kClearCallback };
    for (const Action action : {kRemoveDesc, kClearCallback}) {
        int shape = 0, region = 0;
        ASSERT_TRUE(m_pLayer->CreateBox(&shape, 4, 4, 4));
        ASSERT_TRUE(m_pLayer->CreateRegionDesc(&region, shape));
        const float z = 100.0f * (1 + action);
        m_pLayer->SetRegionPosition(region, 0, 0, z);
        RegionLog log;
        m_pLayer->SetRegionCallback(region, &log);
        ASSERT_TRUE(m_pLayer->CreateRegion(region));
        // Both bodies' enter events wait for the same delivery.
        const int a = Actor(-1, 0, z, 1, 3, nullptr);
        const int b = Actor(1, 0, z, 1, 3, nullptr);
        // Runs on the first enter while the second still waits. Removing the description also
        // drops the leaves caused by the release just before it; clearing the callback leaves the
        // region in the world but silent.
        log.m_fnOnEnter = [&](int r, int) {
            if (action == kRemoveDesc) {
                m_pLayer->ReleaseRegion(r);
                m_pLayer->RemoveRegionDesc(r);
            } else {
                m_pLayer->SetRegionCallback(r, nullptr);
            }
        };
        Step();
        // One event means that the second body's enter was not delivered, although it was queued
        // before the hook ran.
        ASSERT_EQ(log.m_vEvents.size(), 1u) << action;
        EXPECT_TRUE(log.m_vEvents[0].enter) << action;
        log.m_fnOnEnter = nullptr;
        Step();
        EXPECT_EQ(log.m_vEvents.size(), 1u) << action;
        // In the first case the region and its description are already gone, so the last two calls
        // name an unknown handle. In the second case they end real overlaps. The log must stay at
        // one event either way.
        m_pLayer->ReleaseActor(a);
        m_pLayer->ReleaseActor(b);
        m_pLayer->ReleaseRegion(region);
        m_pLayer->RemoveRegionDesc(region);
        EXPECT_EQ(log.m_vEvents.size(), 1u) << action;
    }
}

TEST_F(GamePhyXTest, ShutdownWithARegionOverlappingABodyTearsDownSafely)
{
    int shape = 0, region = 0;
    ASSERT_TRUE(m_pLayer->CreateBox(&shape, 4, 4, 4));
    ASSERT_TRUE(m_pLayer->CreateRegionDesc(&region, shape));
    RegionLog log;
    m_pLayer->SetRegionCallback(region, &log);
    ASSERT_TRUE(m_pLayer->CreateRegion(region));
    Actor(0, 0, 0, 1, 3, nullptr);
    Step();
    ASSERT_EQ(log.m_vEvents.size(), 1u);
    // The world's teardown ends the overlap and tells the region sink; the sink must still be there.
    m_pLayer->Shutdown();
    // A second shutdown finds nothing left to release and has to be harmless; TearDown also
    // deletes the layer after this.
    m_pLayer->Shutdown();
    EXPECT_EQ(m_pLayer->GetWorld(), nullptr);
    // Unlike ReleaseRegion, a shutdown delivers no leave: the list still holds only the enter from
    // the step.
    EXPECT_EQ(log.m_vEvents.size(), 1u);
}

TEST_F(GamePhyXTest, MeshShapesReadVerticesByTheirStrideAndRefuseBadLayouts)
{
    // Three vertices of 5 floats (position and two more), one good triangle and one that names vertex 7.
    const float vertexData[15] = {0, 0, 0, 9, 9, 4, 0, 0, 9, 9, 0, 4, 0, 9, 9};
    // The indices are 16 bits wide, 12 bytes in all. The second triangle names vertex 7 of only
    // three, and must be left out without refusing the shape for it.
    const uint16_t indexData[6] = {0, 1, 2, 0, 1, 7};
    auto convex = [&](int stride, int indexSize, int vertexBytes, int indexBytes) {
        ref_ptr<zeph::RigidConvex> res(new zeph::RigidConvex());
        res->m_nStride = stride;
        res->m_nVertexLength = vertexBytes;
        res->m_pVertices = new uint8_t[sizeof vertexData];
        std::memcpy(res->m_pVertices, vertexData, sizeof vertexData);
        res->m_nIndexSize = indexSize;
        res->m_nIndexLength = indexBytes;
        res->m_pIndices = new uint8_t[sizeof indexData];
        std::memcpy(res->m_pIndices, indexData, sizeof indexData);
        RigidBodyEntry entry;
        entry.m_nKind = RigidBodyEntry::KIND_CONVEX;
        entry.SetRes(res.get());
        return entry;
    };
    const Vector3 scale(2, 2, 2);
    struct Case {
        int stride, indexSize;
        bool ok;
    };
    // A vertex takes 5 floats of 4 bytes, so 20 is the true stride. A stride of 8 is shorter than
    // the 12 bytes of a position, and 0 would never get past the first vertex. Read as 4-byte
    // indices, the leading 0 and 1 would join to 65536, which names no vertex here.
    const Case cases[] = {{20, 2, true}, {8, 2, false}, {0, 2, false}, {20, 4, false}, {20, 0, false}};
    for (const Case& c : cases) {
        RigidBodyEntry entry = convex(c.stride, c.indexSize, 60, 12);
        int shape = 0;
        EXPECT_EQ(m_pLayer->CreateMeshShape(&shape, &scale, &entry), c.ok) << c.stride << "," << c.indexSize;
        if (!c.ok) continue;
        int desc = 0;
        ASSERT_TRUE(m_pLayer->CreateActorDesc(&desc, shape));
        m_pLayer->SetDescGroup(desc, 1);
        ASSERT_TRUE(m_pLayer->CreateActor(desc));
        // The triangle spans (0,0)-(8,0)-(0,8) after scaling: a ray at (1, 1) meets it.
        const Vector3 from(1, 1, 5), to(1, 1, -5);
        zeph::PhyxRayHit hit;
        EXPECT_TRUE(m_pLayer->RaycastClosest(&from, &to, 2, &hit));
        // The long side of the triangle is the line x + y = 8. The point (7, 7) lies beyond it but
        // still within the bounding square, so a hit here would mean that the mesh was treated as
        // its box.
        const Vector3 far(7, 7, 5), farTo(7, 7, -5);
        EXPECT_FALSE(m_pLayer->RaycastClosest(&far, &farTo, 2, &hit));
    }
}

TEST_F(GamePhyXTest, ScalesThatAreNoSizeAndPlacesThatAreNotNumbersAreRefusedWithALogLine)
{
    int node = 0;
    Actor(0, 0, 0, 2, 1, &node);  // the model the rays must keep meeting
    const int mover = Actor(10, 0, 0, 1, 1, nullptr);
    int shape = 0, region = 0;
    ASSERT_TRUE(m_pLayer->CreateBox(&shape, 1, 1, 1));
    ASSERT_TRUE(m_pLayer->CreateRegionDesc(&region, shape));
    // Steps first, so that a bad value which did reach the world can take effect, then looks for
    // the model at the origin. That model is not the one being changed: a NaN in the collision
    // bounds can disturb queries for other bodies too.
    auto raysStillMeet = [&] {
        Step();
        const Vector3 from(0, 0, 50), to(0, 0, -50);
        zeph::PhyxRayHit hit;
        return m_pLayer->RaycastClosest(&from, &to, 0, &hit) && hit.userData == &node;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // 1e-30 is positive and finite but far too small for a size, so a test against zero and NaN
    // alone would let it through.
    for (float scale : {0.0f, nan, inf, -inf, 1e-30f}) {
        gctest::LogCapture log;
        EXPECT_EQ(m_pLayer->SetScale(mover, scale), 0) << scale;
        EXPECT_EQ(m_pLayer->SetDescScale(mover, scale), 0) << scale;
        float kept = 0;
        EXPECT_TRUE(m_pLayer->GetDescScale(mover, &kept));  // the actor stays, at its scale
        // An exact comparison is right here, because a refused scale must not have written
        // anything over the starting 1.
        EXPECT_EQ(kept, 1.0f);
        EXPECT_NE(log.Text().find("scale"), std::string::npos) << scale;
        EXPECT_TRUE(raysStillMeet()) << scale;
    }
    for (float bad : {nan, inf, -inf}) {
        gctest::LogCapture log;
        const Vector3 at(bad, 0, 0);
        const float still[4] = {1, 0, 0, 0}, turned[4] = {bad, 0, 0, 1};
        EXPECT_EQ(m_pLayer->SetActorPose(mover, &at, still), 0) << bad;
        const Vector3 fine(10, 0, 0);
        // The place is good this time and only the rotation is bad, so each of the two has to be
        // checked for itself.
        EXPECT_EQ(m_pLayer->SetActorPose(mover, &fine, turned), 0) << bad;
        EXPECT_EQ(m_pLayer->SetDescPosition(mover, 0, bad, 0), 0) << bad;
        m_pLayer->SetRegionPosition(region, 0, 0, bad);
        m_pLayer->SetRegionRotation(region, 0, 0, 0, bad);
        // The two region setters above are not asked for a result. That the region can still be
        // made shows that neither bad value was stored.
        ASSERT_TRUE(m_pLayer->CreateRegion(region));  // at the place it had
        EXPECT_TRUE(m_pLayer->ReleaseRegion(region));
        const std::string text = log.Text();
        EXPECT_NE(text.find("refused"), std::string::npos) << text;
        // Each bad value is followed by its own probe, so a failure names the value that caused
        // it.
        EXPECT_TRUE(raysStillMeet()) << bad;
    }
}

TEST_F(GamePhyXTest, WithoutAWorldEveryOperationFailsQuietly)
{
    m_pLayer->Shutdown();
    int out = 0;
    EXPECT_EQ(m_pLayer->Update(33), 0);
    EXPECT_EQ(m_pLayer->CreateBox(&out, 1, 1, 1), 0);
    // 1001 would be the first shape's handle in a running layer; without a world there is no shape
    // behind it.
    EXPECT_EQ(m_pLayer->CreateActorDesc(&out, 1001), 0);
    const Vector3 a(0, 0, 1), b(0, 0, -1);
    zeph::PhyxRayHit hits[2];
    EXPECT_FALSE(m_pLayer->RaycastClosest(&a, &b, 0, hits));
    EXPECT_EQ(m_pLayer->RaycastAll(&a, &b, 0, hits, 2), 0);
}

}  // namespace
}  // namespace phystest
