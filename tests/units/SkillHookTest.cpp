// Hooks: links laid on the clock, the turn at full length, going back, what ends a hook and who
// sees it.
#include <filesystem>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/MainTick.h"
#include "SkillEffectFixture.h"
#include "support/LogCapture.h"
#include "units/LocalHero.h"
#include "Ludrack/skills/SkillHook.h"
#include "zeph_entity.h"

namespace unitstest {
namespace {

using HookTest = SkillEffectTest;

// Shoots along +x from the origin, using one speed for both ways, so a link takes as long to lay
// as to take back.
ref_ptr<CSkillHook> StartHook(float length, uint64_t owner = 1, float speed = 3.2f)
{
    ref_ptr<CSkillHook> hook(new CSkillHook());
    EXPECT_TRUE(hook->Start(zeph::Vector3(100, 0, 0), zeph::Vector3(0, 0, 0), speed, length, owner, speed));
    return hook;
}

TEST_F(HookTest, OneLongFrameLaysElevenLinks)
{
    ref_ptr<CSkillHook> hook = StartHook(100);
    EXPECT_FALSE(hook->Update(1050));
    // Links are 0.32 apart, so at speed 3.2 one is due every 100 ms. The first comes at 0 and the
    // eleventh at 1000 ms.
    EXPECT_EQ(hook->GetLinkCount(), 11);
    EXPECT_TRUE(hook->IsExtending());
    EXPECT_NEAR(hook->GetHead()->GetPos().x, 10 * 0.32f, 1e-4f) << "the head rides the newest link";
    EXPECT_EQ(Calls(), "");
}

TEST_F(HookTest, OneUpdateLaysAtMostItsCapOfLinksWithOneLogLinePerBurstOfCappedUpdates)
{
    gctest::LogCapture log;
    {
        ref_ptr<CSkillHook> hook = StartHook(1e6f, 1, 3200.0f);  // ten links a millisecond
        EXPECT_FALSE(hook->Update(100));
        // 1000 links are due after 100 ms; the cap leaves the rest for later updates, which carry
        // on from the last link laid.
        EXPECT_EQ(hook->GetLinkCount(), 256);
        EXPECT_FALSE(hook->Update(1));
        EXPECT_EQ(hook->GetLinkCount(), 512);
        EXPECT_NEAR(hook->GetHead()->GetPos().x, 511 * 0.32f, 1e-2f);
    }
    // The hook must be gone first: its end writes the line with the number of capped updates.
    const std::string text = log.Text();
    size_t lines = 0;
    for (size_t at = text.find("hook links"); at != std::string::npos; at = text.find("hook links", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << text;
    EXPECT_NE(text.find("burst at the bound of 256 ended, 2 updates capped"), std::string::npos) << text;
}

TEST_F(HookTest, FullLengthIsToldOnceThenTheLinksComeBackAndTheHeadGoes)
{
    ref_ptr<CSkillHook> hook = StartHook(1.0f);
    // Both references are taken now because the hook lets go of its head and hit node when it
    // ends.
    ref_ptr<zeph::CEntity> head = hook->GetHead();
    ref_ptr<zeph::CNode> hitNode = hook->GetHitNode();
    ASSERT_EQ(hitNode->GetParent(), head.get());
    EXPECT_FALSE(hook->Update(1050));
    // The fourth link, at 0.96, is still short of the length 1, so a fifth is laid and the hook
    // turns. The time left over from the 1050 ms takes no link back.
    EXPECT_EQ(hook->GetLinkCount(), 5) << "the fifth link is 1.28 from the start";
    EXPECT_FALSE(hook->IsExtending());
    EXPECT_FALSE(hook->Update(101));
    EXPECT_EQ(hook->GetLinkCount(), 4);
    bool over = false;
    for (int i = 0; i < 10 && !over; ++i) over = hook->Update(100);
    EXPECT_TRUE(over);
    // The only event comes from reaching full length; the way back and the end add none.
    EXPECT_EQ(Calls(), "hit:1");
    EXPECT_EQ(head->GetParent(), nullptr);
    EXPECT_EQ(head->GetChildCount(), 0) << "the hit node leaves with its head";
    EXPECT_EQ(hook->GetHitNode(), nullptr);
}

TEST_F(HookTest, GoingBackWaitsThreeLinkTimesAndTellsNothing)
{
    AddTarget(1, 0, 0)->addSocket("v_l_weapon", zeph::Vector3(0, 0, 1.5f));
    CGameObj* world = CGameObj::Instance();
    CatchEffectRequest request;
    request.m_vTarget = zeph::Vector3(100, 0, 5);
    request.m_nUnitId = 1;
    request.m_fSpeedOut = 3.2f;
    request.m_fLength = 100;
    request.m_fSpeedBack = 3.2f;
    ASSERT_EQ(world->StartCatchEffect(request), 1);
    // Holds the first hook itself, since the list under the same owner gets a second one below.
    ref_ptr<CSkillHook> first = world->m_mapHooks[1].front();
    first->Update(1050);
    ASSERT_EQ(first->GetLinkCount(), 11);
    ASSERT_EQ(world->StartCatchEffect(request), 1) << "a second hook sends the first back";
    EXPECT_FALSE(first->IsExtending());
    EXPECT_FALSE(first->Update(299));
    EXPECT_EQ(first->GetLinkCount(), 11);
    // 299 + 102 = 401 ms: a wait of 300 ms, then 100 ms for the first link. A hook that turns at
    // full length, as above, has no such wait.
    EXPECT_FALSE(first->Update(102));
    EXPECT_EQ(first->GetLinkCount(), 10);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(world->m_mapHooks[1].size(), 2u);
    EXPECT_FLOAT_EQ(world->m_mapHooks[1].back()->GetHead()->GetPos().z, 1.5f) << "from the weapon's height";

    // The world's frame steps its hooks and drops them, and their owner's list, when they end.
    world->SetCatchEffectGoBack(1);
    g_uFrameTime = 1000;
    // The bound makes a hook that never ends fail the check below instead of hanging the test.
    for (int i = 0; i < 10 && !world->m_mapHooks.empty(); ++i) world->UpdateWorld();
    EXPECT_TRUE(world->m_mapHooks.empty());
    g_uFrameTime = 0;
}

TEST_F(HookTest, HooksThatCouldNeverEndAreRefused)
{
    const struct {
        const char* what;
        float tx, out, back;
    } refused[] = {
        {"extend speed 0", 100, 0, 3}, {"extend speed below 0", 100, -2, 3}, {"retract speed 0", 100, 3, 0},
        {"aimed at its own start", 0, 3, 3},
    };
    for (const auto& c : refused) {
        ref_ptr<CSkillHook> hook(new CSkillHook());
        // The target is 7 above the start in each row, so with tx 0 the two differ in height
        // alone, which gives no direction along the ground.
        EXPECT_FALSE(hook->Start(zeph::Vector3(c.tx, 0, 7), zeph::Vector3(0, 0, 0), c.out, 10, 1, c.back)) << c.what;
        // A refused hook reports itself over at once, so whoever steps it can drop it.
        EXPECT_TRUE(hook->Update(16)) << c.what;
    }
    // Without the head's model file Start fails too. SetUp writes the file again for each test.
    std::filesystem::remove(m_strWork + "data/engine/zorv/character/hero/hero_31/hook/body.xml");
    ref_ptr<CSkillHook> headless(new CSkillHook());
    EXPECT_FALSE(headless->Start(zeph::Vector3(100, 0, 0), zeph::Vector3(0, 0, 0), 3, 10, 1, 3));
}

TEST_F(HookTest, VisibilityFollowsTheViewerCamp)
{
    AddTarget(1, 0, 0, 0.5f, 0);  // owner, camp 0
    AddTarget(2, 5, 5, 0.5f, 1);  // a hero of camp 1
    const struct {
        const char* what;
        uint32_t hero;  // 0xFFFFFFFF: none
        int observer;
        uint64_t owner;
        bool visible;
    } cases[] = {
        {"no hero, no observer", 0xFFFFFFFFu, 0, 1, false},
        {"observer", 0xFFFFFFFFu, 1, 1, true},
        {"hero of the owner's camp", 1, 0, 1, true},
    };
    for (const auto& c : cases) {
        SetLocalHeroId(c.hero);
        // The flag sits on the shared world object, so each row sets it, and the last row leaves
        // it at 0.
        CGameObj::Instance()->m_nUmpireFlag = c.observer;
        ref_ptr<CSkillHook> hook = StartHook(100, c.owner);
        hook->Update(100);
        // With no hero the local camp is 3, which does not match the owner's camp 0, so the first
        // row is hidden.
        EXPECT_EQ(hook->GetHead()->IsVisible(), c.visible) << c.what;
    }
    EXPECT_EQ(StartHook(100, 9)->GetCamp(), 2) << "a missing owner's hook is everybody's";
}

}  // namespace
}  // namespace unitstest
