// Animations on skins driven by the engine clock: chains started from inside the end callback,
// loops, speed, pause, and callbacks that replace or release what is playing.
#include <deque>

#include "RolesFixture.h"

using namespace zeph;

namespace rolestest {
namespace {

// The tests put an animation on a role in the scene, advance the engine clock with Run
// (milliseconds per frame, then number of frames) and compare state and recorded event names with
// what that much time should give. Make builds an animation straight from data, so most tests need
// no file. Two callbacks act from inside the end event: one starts the next animation of a queue,
// the other lets go of the role that is playing.
ref_ptr<Animation> Make(const char* name, unsigned durationMs, uint32_t loops)
{
    ref_ptr<AnimData> data(new AnimData());
    data->m_strName = name;
    data->m_nDurationMs = durationMs;
    data->m_nLoops = loops;
    return CreateAnimation(data);
}

// Plays a queue of animations one after another, starting the next from the end callback, as
// the module's units do.
class ChainCallback : public RecordingCallback {
public:
    explicit ChainCallback(CSkin* skin) : m_pSkin(skin) {}
    // The base class records the end before the next animation starts, which fixes the order
    // "end:attack", "start:idle" in events.
    void OnAnimationEnd(Animation* a) override
    {
        RecordingCallback::OnAnimationEnd(a);
        PlayNext();
    }
    // Does nothing on an empty queue, so the last animation simply stays on the skin. The local
    // reference keeps the animation alive once it has left the queue, and the callback is set
    // before SetAnimation because the start event is sent during that call.
    void PlayNext()
    {
        if (queue.empty()) return;
        ref_ptr<Animation> next = queue.front();
        queue.pop_front();
        next->setCallback(this);
        m_pSkin->SetAnimation(next, 0);
    }
    std::deque<ref_ptr<Animation>> queue;

private:
    // Not owned: the skin must outlive each call of PlayNext.
    CSkin* m_pSkin;
};

class AnimationTest : public RolesTest {};

TEST_F(AnimationTest, EndCallbackStartsTheNextAnimationFromInside)
{
    StartEngine();
    ref_ptr<CRole> role = CreateRole(nullptr);
    GetSceneManager(0)->GetRootNode()->AddChild(role.get());
    ChainCallback chain(role.get());
    chain.queue = {Make("attack", 300, 1), Make("idle", 200, 0)};
    chain.PlayNext();
    EXPECT_EQ(chain.events, (std::vector<std::string>{"start:attack"}));

    // Two frames make 200 of the 300 ms, so attack is still running.
    Run(100, 2);
    EXPECT_EQ(role->GetAnimation()->getName(), "attack");
    EXPECT_FALSE(role->GetAnimation()->isEnded());
    Run(100);  // 300 ms: attack ends, idle starts from inside the callback
    EXPECT_EQ(chain.events, (std::vector<std::string>{"start:attack", "end:attack", "start:idle"}));
    ASSERT_EQ(role->GetAnimation()->getName(), "idle");
    EXPECT_EQ(role->GetAnimation()->getTimePosition(), 0.0) << "the new animation advances from the next frame";

    Run(100, 5);  // idle loops for ever: 500 ms = two wraps
    EXPECT_FALSE(role->GetAnimation()->isEnded());
    EXPECT_EQ(role->GetAnimation()->getPlaysDone(), 2u);
    EXPECT_EQ(std::count(chain.events.begin(), chain.events.end(), "loop:idle"), 2);
}

TEST_F(AnimationTest, LoopsAndSpeedDecideWhenAnAnimationEnds)
{
    StartEngine();
    // The end is due after duration times loops divided by speed: 200 * 3 / 2 = 300 ms, 200 * 2 /
    // 0.5 = 800 ms. Loops of 0 and kLoopForever both mean no end, and at speed 0 time stands
    // still.
    struct Case {
        unsigned duration;
        uint32_t loops;
        float speed;
        unsigned endsAfterMs;  // 0: never within 10 s
    } cases[] = {
        {200, 1, 1.0f, 200},  {200, 3, 1.0f, 600},  {200, 3, 2.0f, 300}, {200, 2, 0.5f, 800},
        {200, 0, 1.0f, 0},    {200, Animation::kLoopForever, 4.0f, 0},   {50, 1, 0.0f, 0},
    };
    for (const Case& c : cases) {
        ref_ptr<CRole> role = CreateRole(nullptr);
        GetSceneManager(0)->GetRootNode()->AddChild(role.get());
        ref_ptr<Animation> a = Make("a", c.duration, 1);
        // Replaces the single play given to Make.
        a->setLoops(c.loops);
        a->setPlaybackSpeed(c.speed);
        role->SetAnimation(a, 0);
        unsigned elapsed = 0;
        // Each expected end is a multiple of the 50 ms step, so elapsed can match it exactly; the
        // 10 s bound stops the endless cases.
        while (elapsed < 10000 && !a->isEnded()) {
            Run(50);
            elapsed += 50;
        }
        EXPECT_EQ(a->isEnded() ? elapsed : 0u, c.endsAfterMs)
            << "duration " << c.duration << " loops " << c.loops << " speed " << c.speed;
        GetSceneManager(0)->GetRootNode()->RemoveChild(role.get());
    }
}

// A script may ask for any finite speed; the pass count of a frame must stay countable.
TEST_F(AnimationTest, AnExtremeSpeedIsClampedAndCountsItsPassesInRange)
{
    StartEngine();
    ref_ptr<CRole> role = CreateRole(nullptr);
    GetSceneManager(0)->GetRootNode()->AddChild(role.get());
    ref_ptr<Animation> endless = Make("endless", 200, 0);
    // Close to the largest float, yet finite.
    endless->setPlaybackSpeed(3e38f);
    EXPECT_EQ(endless->getPlaybackSpeed(), Animation::kMaxPlaybackSpeed);
    EXPECT_TRUE(EngineLogContains("clamped"));
    role->SetAnimation(endless, 0);
    Run(4000000000u);  // 2e10 passes of 200 ms at the clamped speed
    EXPECT_FALSE(endless->isEnded());
    EXPECT_LT(endless->getTimePosition(), 200.0);
    // 2e10 passes do not fit in 32 bits, so the count has to stop at a ceiling instead of wrapping
    // round.
    EXPECT_EQ(endless->getPlaysDone(), 0xFFFFFFFEu) << "the count of plays saturates";

    ref_ptr<Animation> three = Make("three", 200, 3);
    three->setPlaybackSpeed(3e38f);
    role->SetAnimation(three, 0);
    // At the clamped speed 1 ms is worth 1000 ms of animation, more than the 600 ms of three
    // plays; the count must stop at 3, not go on to 5.
    Run(1);
    EXPECT_TRUE(three->isEnded());
    EXPECT_EQ(three->getPlaysDone(), 3u);
}

TEST_F(AnimationTest, RoleModelAnimationsPlayByNameOrIdWithTheirOwnLoops)
{
    WriteEngineFile("motion/run.ani", "[animation]\nname = run\nduration = 400\nloops = 2\n[key step]\ntime = 100\n");
    WriteEngineFile("role/hero.role", "[role]\nbox = -1 -1 0 1 1 2\n[animations]\nrun = motion/run.ani\n105 = motion/run.ani\n");
    StartEngine();
    ref_ptr<CRoleComponentData> data = CRoleComponentData::Load("role/hero.role");
    ASSERT_TRUE(data);
    ref_ptr<CRole> role = CreateRole(data.get());
    GetSceneManager(0)->GetRootNode()->AddChild(role.get());

    ASSERT_TRUE(role->PlayAnimation("run", -1));  // the file's own two plays
    // The callback is attached after PlayAnimation, so the expected events hold no start.
    RecordingCallback rec;
    role->GetAnimation()->setCallback(&rec);
    // Two plays of 400 ms end at 800 ms; this stops at 700.
    Run(100, 7);
    EXPECT_FALSE(role->GetAnimation()->isEnded());
    Run(100);
    EXPECT_TRUE(role->GetAnimation()->isEnded());
    // The key fires once in each pass, and the last pass reports an end in place of a loop.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"key:step:run", "loop:run", "key:step:run", "end:run"}));

    // Here the loop count 1 overrides the file's 2.
    ASSERT_TRUE(role->PlayAnimation(105, 1, 2.0f));
    Run(200);
    EXPECT_TRUE(role->GetAnimation()->isEnded()) << "400 ms at double speed";
    EXPECT_FALSE(role->PlayAnimation("swim"));
    EXPECT_TRUE(role->GetAnimation()->isEnded()) << "a missing animation leaves the last one";
}

TEST_F(AnimationTest, PauseHoldsTimeAndCallbacksHearIt)
{
    StartEngine();
    ref_ptr<CRole> role = CreateRole(nullptr);
    GetSceneManager(0)->GetRootNode()->AddChild(role.get());
    RecordingCallback rec;
    ref_ptr<Animation> a = Make("cast", 300, 1);
    a->setCallback(&rec);
    role->SetAnimation(a, 0);
    Run(100);
    a->pause();
    // The second pause changes nothing and must not be reported: the events below hold a single
    // "pause:cast".
    a->pause();
    Run(1000);
    EXPECT_EQ(a->getTimePosition(), 100.0);
    a->play();
    // The position was held at 100, so 200 ms are left of the 300.
    Run(200);
    EXPECT_TRUE(a->isEnded());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start:cast", "pause:cast", "resume:cast", "end:cast"}));

    // Replacing an unfinished animation tells it, and it forgets its callback.
    ref_ptr<Animation> b = Make("b", 300, 1);
    ref_ptr<Animation> c = Make("c", 300, 1);
    b->setCallback(&rec);
    role->SetAnimation(b, 0);
    role->SetAnimation(c, 0);
    EXPECT_EQ(rec.events.back(), "stop:b");
    EXPECT_EQ(b->getCallback(), nullptr);
    EXPECT_FALSE(role->SetAnimation(b, 1)) << "a skin has one layer";
}

// A callback that drops the last hold on the skin playing the animation, from inside the end.
class ReleasingCallback : public IAnimationCallback {
public:
    void OnAnimationEnd(Animation*) override
    {
        // Order matters: held keeps the role alive while its parent lets go of it, and dropping
        // held afterwards destroys the role while its own animation is still calling back.
        held->GetParent()->RemoveChild(held.get());
        held.release();
    }
    ref_ptr<CRole> held;
};

TEST_F(AnimationTest, CallbackMayReleaseTheSkinThatPlays)
{
    StartEngine();
    // Counted before the role exists, so an equal count at the end proves that the role was
    // destroyed.
    const int liveBefore = CSkin::GetLiveSkinCount();
    ReleasingCallback cb;
    cb.held = CreateRole(nullptr);
    GetSceneManager(0)->GetRootNode()->AddChild(cb.held.get());
    ref_ptr<Animation> a = Make("die", 100, 1);
    a->setCallback(&cb);
    cb.held->SetAnimation(a, 0);
    Run(100);
    EXPECT_FALSE(cb.held);
    EXPECT_EQ(CSkin::GetLiveSkinCount(), liveBefore);
    EXPECT_EQ(a->getCallback(), nullptr) << "the dying skin detached the callback of its animation";
}

}  // namespace
}  // namespace rolestest
