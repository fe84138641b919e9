// The track motion: a node flies to a target at its speed and the end callback hears of the
// arrival once; a motion that could never arrive ends at once instead of living for ever.
#include <gtest/gtest.h>

#include <vector>

#include "zeph.h"

namespace {

// The tests drive a track motion through a MotionMgr in fixed steps of milliseconds and compare
// the moving node's world position with speed times elapsed time. EndRecorder keeps the nodes its
// end callback was handed, so a missing or repeated arrival shows in the length of the list. The
// last test uses no motion: it checks how a child node combines its parent's rotation with its
// own.
struct EndRecorder : zeph::IMoveMotionCallback {
    std::vector<zeph::CNode*> ended;
    void OnMoveMotionEnd(zeph::CNode* node) override { ended.push_back(node); }
};

TEST(TrackMotionTest, FliesAtItsSpeedFollowsTheTargetAndEndsOnceOnArrival)
{
    zeph::MotionMgr manager;
    EndRecorder recorder;
    ref_ptr<zeph::CNode> target = zeph::CreateNode();
    ref_ptr<zeph::CNode> moving = zeph::CreateNode();
    target->SetPos(100, 0, 0);
    ref_ptr<zeph::TrackMotion> motion = zeph::CreateTrackMotion(target.get());
    motion->setMovingNode(moving.get());
    motion->setSpeed(100);  // units per second
    motion->setOption(zeph::TrackMotion::TRACK_OPTION_FACE | zeph::TrackMotion::TRACK_OPTION_END_ON_ARRIVAL);
    motion->setCallback(&recorder);
    manager.addMotion(motion.get());

    // 500 ms at 100 units per second is 50 units, half of the way to x = 100.
    manager.update(500);
    EXPECT_NEAR(moving->GetWorldPos().x, 50.0f, 1e-3f);
    // Forward axis (0, -1, 0) turned toward +x.
    const zeph::Vector3 facing = moving->GetWorldRotate() * zeph::Vector3(0, -1, 0);
    EXPECT_NEAR(facing.x, 1.0f, 1e-4f);
    EXPECT_TRUE(recorder.ended.empty());

    target->SetPos(50, 40, 0);  // the target moves away sideways
    // The target now lies 40 units away along y, and 300 ms covers 30 of them.
    manager.update(300);
    EXPECT_NEAR(moving->GetWorldPos().y, 30.0f, 1e-3f);
    // Only 10 units remain although this step could cover 30: the node must stop on the target,
    // not fly past it.
    manager.update(300);
    EXPECT_NEAR(moving->GetWorldPos().y, 40.0f, 1e-3f);
    ASSERT_EQ(recorder.ended.size(), 1u);
    EXPECT_EQ(recorder.ended[0], moving.get());
    EXPECT_EQ(manager.getMotionCount(), 0);
    // The manager dropped the motion on arrival, so a later update must not report the end again.
    manager.update(100);
    EXPECT_EQ(recorder.ended.size(), 1u);
}

TEST(TrackMotionTest, AMotionThatCannotArriveEndsAtOnce)
{
    struct Case {
        const char* what;
        float speed;
        bool withTarget;
    };
    const Case cases[] = {{"speed 0", 0.0f, true}, {"negative speed", -5.0f, true}, {"no target", 100.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zeph::MotionMgr manager;
        EndRecorder recorder;
        ref_ptr<zeph::CNode> target = zeph::CreateNode();
        ref_ptr<zeph::CNode> moving = zeph::CreateNode();
        ref_ptr<zeph::TrackMotion> motion = zeph::CreateTrackMotion(c.withTarget ? target.get() : nullptr);
        motion->setMovingNode(moving.get());
        motion->setSpeed(c.speed);
        motion->setOption(zeph::TrackMotion::TRACK_OPTION_END_ON_ARRIVAL);
        motion->setCallback(&recorder);
        manager.addMotion(motion.get());
        // One short frame has to be enough; no case may wait for a distance to be covered.
        manager.update(16);
        EXPECT_EQ(recorder.ended.size(), 1u);
        EXPECT_EQ(manager.getMotionCount(), 0);
    }
}

TEST(TrackMotionTest, ANodeThatDoesNotInheritRotationKeepsItsOwnWhileFollowingItsParent)
{
    ref_ptr<zeph::CNode> parent = zeph::CreateNode();
    ref_ptr<zeph::CNode> child = zeph::CreateNode();
    parent->AddChild(child.get());
    child->SetPos(10, 0, 0);
    child->SetInheritRotate(false);
    // A quarter turn about z takes the child's offset (10, 0, 0) to (0, 10, 0).
    parent->SetRotate(0, 0, 3.14159265f / 2);
    const zeph::Vector3 pos = child->GetWorldPos();
    EXPECT_NEAR(pos.y, 10.0f, 1e-3f);  // carried round by the parent
    const zeph::Vector3 axis = child->GetWorldRotate() * zeph::Vector3(1, 0, 0);
    EXPECT_NEAR(axis.x, 1.0f, 1e-5f);  // but not turned
}

}  // namespace
