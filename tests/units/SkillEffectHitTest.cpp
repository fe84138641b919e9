// Hit sweeps: segment timing, what they report and to whom, and what the world refuses.
#include <cmath>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/MainTick.h"
#include "SkillEffectFixture.h"
#include "support/LogCapture.h"
#include "units/LocalHero.h"
#include "Ludrack/skills/SkillEffectHit.h"
#include "zeph_effect.h"
#include "zeph_scene.h"

namespace unitstest {
namespace {

using SweepTest = SkillEffectTest;

// Starts a sweep from the origin along +x. The target at x = 100 gives only the direction; the
// distance sets how far the sweep runs. The 77 comes back as the last value of each hit event.
ref_ptr<CSkillEffectHit> StartSweep(uint64_t owner, float distance, float segment, float speed, float extra = 0.0f,
                                    const char* effect = "wave")
{
    ref_ptr<CSkillEffectHit> sweep(new CSkillEffectHit());
    EXPECT_TRUE(sweep->Start(zeph::Vector3(0, 0, 0), zeph::Vector3(100, 0, 0), speed, distance, owner, effect, segment,
                             77, 0, 0, extra));
    return sweep;
}

TEST_F(SweepTest, SegmentsFollowTheClockAndStayAfterTheirSweepUntilTheyEnd)
{
    ref_ptr<CSkillEffectHit> sweep = StartSweep(1, 10, 3, 6, 0.0f, "ebb");
    // 10 / 3 is rounded up to 4 segments, and each takes 3 / 6 s = 500 ms.
    ASSERT_EQ(sweep->GetSegmentCount(), 4);
    // Laid on the first update after 0, 500, 1000 and 1500 ms.
    const struct {
        double at;
        size_t segments;
    } steps[] = {{1, 1}, {499, 1}, {501, 2}, {999, 2}, {1001, 3}, {1499, 3}, {1501, 4}, {1999, 4}};
    double now = 0;
    for (const auto& step : steps) {
        // Update takes the time since the last call, not a clock reading, hence the difference.
        EXPECT_FALSE(sweep->Update(step.at - now)) << step.at;
        now = step.at;
        EXPECT_EQ(sweep->GetSegments().size(), step.segments) << step.at;
    }
    // These references keep the effects alive once the sweep drops its list, so their parents can
    // still be checked.
    std::vector<ref_ptr<zeph::CEffect>> laid = sweep->GetSegments();
    for (size_t i = 0; i < laid.size(); ++i) EXPECT_FLOAT_EQ(laid[i]->GetPos().x, 1.5f + 3.0f * static_cast<float>(i));
    EXPECT_EQ(sweep->GetSweepNode()->GetPos(), laid.back()->GetPos());

    EXPECT_FALSE(sweep->Update(2));  // 2001 ms: the run stops
    EXPECT_FALSE(sweep->IsRunning());
    EXPECT_TRUE(sweep->GetSegments().empty());
    // The end is reported one update after the run stops, so a caller must keep updating until it
    // sees true.
    EXPECT_TRUE(sweep->Update(16));
    sweep = nullptr;
    // A sweep destroyed while it runs leaves its segments too.
    ref_ptr<CSkillEffectHit> cut = StartSweep(1, 10, 3, 6, 0.0f, "ebb");
    cut->Update(1);
    laid.push_back(cut->GetSegments().front());
    cut = nullptr;

    zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();
    for (const ref_ptr<zeph::CEffect>& segment : laid) EXPECT_EQ(segment->GetParent(), root) << "the wave stays";
    // The effect lasts 100 ms, and the scene's frames age it, not the sweep's updates: 50 ms
    // leaves it playing, 110 ms in total ends it.
    Frame(50);
    for (const ref_ptr<zeph::CEffect>& segment : laid) EXPECT_EQ(segment->GetParent(), root) << "still playing";
    Frame(60);
    for (const ref_ptr<zeph::CEffect>& segment : laid) EXPECT_EQ(segment->GetParent(), nullptr) << "ended by itself";
}

TEST_F(SweepTest, OneUpdateLaysAtMostItsCapWithOneLogLinePerBurstOfCappedUpdates)
{
    gctest::LogCapture log;
    {
        // A thousand segments a millisecond.
        ref_ptr<CSkillEffectHit> sweep = StartSweep(1, 100000, 1, 1e6f);
        EXPECT_FALSE(sweep->Update(10));
        // About 10000 segments are due after 10 ms, but one update lays 256. The rest are put off,
        // not skipped, so the next update continues without a gap.
        EXPECT_EQ(sweep->GetSegments().size(), 256u);
        EXPECT_FALSE(sweep->Update(1));
        ASSERT_EQ(sweep->GetSegments().size(), 512u);
        EXPECT_FLOAT_EQ(sweep->GetSegments().back()->GetPos().x, 511.5f) << "the wave goes on from its last segment";
    }  // the sweep's end ends the burst
    // Read after the block because destroying the sweep writes the closing line, the second of the
    // two counted below.
    const std::string text = log.Text();
    size_t lines = 0;
    for (size_t at = text.find("hit sweep"); at != std::string::npos; at = text.find("hit sweep", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << text;
    EXPECT_NE(text.find("burst at the bound of 256 ended, 2 updates capped"), std::string::npos) << text;
}

TEST_F(SweepTest, OnlyTheLocalHerosSweepReportsUnitsWithinReach)
{
    SetLocalHeroId(1);
    AddTarget(1, 0, 0);
    AddTarget(0x100000002ull, 10.9f, 0, 0.1f);  // 0.9 beyond the distance: in reach
    AddTarget(3, 11.0f, 0, 0.1f);               // 1.0 beyond: out of reach
    AddTarget(4, 9.0f, 20.0f);                  // in reach, outside the box
    // Five segments of 2; the box reaches 6 to each side of the last one (at x = 9).
    ref_ptr<CSkillEffectHit> sweep = StartSweep(1, 10, 2, 1000, 5);
    // Each segment takes 2 ms, so the five are laid at 0, 2, 4, 6 and 8 ms.
    sweep->Update(9);
    ASSERT_EQ(sweep->GetSegments().size(), 5u);
    // Drops what the first update reported, so the check covers an update that lays no new
    // segment.
    Lua("calls = {}");
    sweep->Update(1);
    EXPECT_EQ(Calls(), "hit:1:2:77") << "the owner is never hit; ids are cut to 32 bits";

    ref_ptr<CSkillEffectHit> other = StartSweep(4, 10, 2, 1000, 5);
    Lua("calls = {}");
    // 10 ms is exactly the run's length. The run stops only beyond it, so the segments are still
    // listed.
    other->Update(10);
    EXPECT_EQ(other->GetSegments().size(), 5u) << "another player's sweep still lays its segments";
    EXPECT_EQ(Calls(), "");
}

TEST_F(SweepTest, WorldRefusesSweepsThatCouldNeverRun)
{
    ref_ptr<CPlayer> tailed = AddTarget(1, 0, 0);
    tailed->addSocket("v_pelvis", zeph::Vector3(0, 0, 1));
    AddTarget(2, 5, 5);  // no socket
    CGameObj* world = CGameObj::Instance();
    EffectHitRequest request;
    request.m_strName = "wave";
    request.m_fStep = 3;
    request.m_vEnd = zeph::Vector3(10, 0, 0);
    request.m_nUnitId = 1;
    request.m_fSpeed = 6;
    request.m_fLength = 10;
    EXPECT_EQ(world->EffectHittedSetValue(request), 0);
    // The result is the sweep's place in the world's list, counted from 0; a refused request gives
    // -1.
    EXPECT_EQ(world->EffectHittedSetValue(request), 1);

    const struct {
        const char* what;
        // Each row spoils one part of a request that otherwise works. NAN needs its own row
        // because every ordered comparison with it is false, so a plain test for zero or less
        // would let it pass.
        uint64_t unit;
        float step, speed;
    } refused[] = {
        {"missing unit", 9, 3, 6},       {"no tail or pelvis", 2, 3, 6}, {"segment length 0", 1, 0, 6},
        {"negative segment", 1, -1, 6}, {"not a number", 1, NAN, 6},    {"speed 0", 1, 3, 0},
    };
    for (const auto& c : refused) {
        EffectHitRequest bad = request;
        bad.m_nUnitId = c.unit;
        bad.m_fStep = c.step;
        bad.m_fSpeed = c.speed;
        EXPECT_EQ(world->EffectHittedSetValue(bad), -1) << c.what;
    }
    // Still the two accepted sweeps: a refusal adds nothing to the list.
    ASSERT_EQ(world->m_listSweeps.size(), 2u);
    EXPECT_EQ(world->m_listSweeps.front()->GetSweepNode()->GetPos(), zeph::Vector3(0, 0, 1)) << "from the pelvis";

    // The world's frame steps its sweeps and drops them when they end.
    g_uFrameTime = 1000;
    // The run is 2000 ms long: the third frame takes it past its end and the fourth reports it
    // over and drops it.
    for (int i = 0; i < 4; ++i) world->UpdateWorld();
    EXPECT_TRUE(world->m_listSweeps.empty());
    // The frame time is a global, so it is put back for later tests.
    g_uFrameTime = 0;
}

}  // namespace
}  // namespace unitstest
