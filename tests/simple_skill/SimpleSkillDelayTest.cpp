// Delay items on the driven clock: the rest of a list waits its time, runs in a later pass of
// the main tick's update and never inside the call that scheduled it.
#include "MsgGeneration.pb.h"
#include "SimpleSkillFixture.h"

namespace simpleskilltest {
namespace {

// The message for caster 10 to play action 100 of skill 7, the entry that each table below
// defines. The order of the targets matters, as the first one decides whether a delay waits.
MsgMasterAction Action(const std::vector<uint32_t>& targets)
{
    MsgMasterAction m;
    m.set_framenum(1);
    m.set_playerid(10);
    m.set_skill(7);
    m.set_mousrx(0);
    m.set_mousry(0);
    m.set_action(100);
    for (uint32_t t : targets) m.add_targetinfo()->set_idtarget(t);
    return m;
}

// The first action id of every list the unit was given, in the order given. It needs lists that
// aren't empty.
std::vector<int> ActionsGiven(const RecordingUnit& unit)
{
    std::vector<int> ids;
    for (const auto& list : unit.m_vGiven) ids.push_back(list.front().m_nActionId);
    return ids;
}

TEST_F(SimpleSkillTest, TheRestOfAListWaitsItsDelayAndChainedDelaysFollowOneAnother)
{
    // In a list, "1:30" plays action 30 and "5:300" holds back the rest for 300 ms. Action 30
    // stands before any delay, so it plays within the call itself.
    LoadTable("[7]\n100=1:30,5:300,1:31,5:200,1:32\n");
    ref_ptr<RecordingUnit> caster = AddUnit(10, 0, 0, 0);
    AddUnit(3, 0, 5, 0);
    ASSERT_TRUE(m_pMgr->PlaySimpleSkillAction(Action({3})));
    EXPECT_EQ(ActionsGiven(*caster), std::vector<int>{30});

    // One millisecond short of the delay nothing more may play; the next one reaches 300 and
    // releases action 31.
    s_uNow += 299;
    m_pMgr->UpdateSimpleSkillDelays();
    EXPECT_EQ(ActionsGiven(*caster), std::vector<int>{30});
    s_uNow += 1;
    m_pMgr->UpdateSimpleSkillDelays();
    EXPECT_EQ(ActionsGiven(*caster), (std::vector<int>{30, 31}));
    s_uNow += 199;
    m_pMgr->UpdateSimpleSkillDelays();
    EXPECT_EQ(ActionsGiven(*caster).size(), 2u) << "the second delay counts from the first's end";
    s_uNow += 1;
    m_pMgr->UpdateSimpleSkillDelays();
    EXPECT_EQ(ActionsGiven(*caster), (std::vector<int>{30, 31, 32}));
    EXPECT_TRUE(m_pMgr->GetPendingSteps().empty());
}

TEST_F(SimpleSkillTest, StepsScheduledWhileTheListIsRunWaitForTheNextPass)
{
    // Three zero delays in a row (a negative one counts as none): each pass plays one action
    // and schedules the next.
    LoadTable("[7]\n100=5:0,1:30,5:-1,1:31,5:0,1:32\n");
    ref_ptr<RecordingUnit> caster = AddUnit(10, 0, 0, 0);
    AddUnit(3, 0, 5, 0);
    ASSERT_TRUE(m_pMgr->PlaySimpleSkillAction(Action({3})));
    EXPECT_TRUE(caster->m_vGiven.empty()) << "not within the call that scheduled it";
    // Time stands still here, so only the number of passes separates the actions. If a pass also
    // ran the steps it schedules itself, the first would already give 30, 31 and 32.
    for (const std::vector<int>& expected : {std::vector<int>{30}, std::vector<int>{30, 31}, std::vector<int>{30, 31, 32}}) {
        m_pMgr->UpdateSimpleSkillDelays();
        EXPECT_EQ(ActionsGiven(*caster), expected);
    }
}

TEST_F(SimpleSkillTest, ADelayWithoutTargetsIsDroppedAndAMissingFirstTargetSkipsIt)
{
    LoadTable("[7]\n100=5:100,1:30\n");
    ref_ptr<RecordingUnit> caster = AddUnit(10, 0, 0, 0);
    ASSERT_TRUE(m_pMgr->PlaySimpleSkillAction(Action({})));
    // The step is scheduled even without a target; it is dropped only when its time comes, and the
    // list of pending steps is empty after that.
    EXPECT_EQ(m_pMgr->GetPendingSteps().size(), 1u);
    s_uNow += 100;
    m_pMgr->UpdateSimpleSkillDelays();
    EXPECT_TRUE(caster->m_vGiven.empty()) << "a step scheduled without a target never plays";
    EXPECT_TRUE(m_pMgr->GetPendingSteps().empty());

    // No unit has the id 99. The delay is then passed over and action 30 plays inside the call, so
    // nothing is left pending.
    ASSERT_TRUE(m_pMgr->PlaySimpleSkillAction(Action({99})));
    EXPECT_EQ(ActionsGiven(*caster), std::vector<int>{30}) << "an unknown first target does not wait";
    EXPECT_TRUE(m_pMgr->GetPendingSteps().empty());
}

TEST_F(SimpleSkillTest, DelaysAreMeasuredAcrossTheClocksWrap)
{
    LoadTable("[7]\n100=5:300,1:30\n");
    ref_ptr<RecordingUnit> caster = AddUnit(10, 0, 0, 0);
    AddUnit(3, 0, 5, 0);
    // 256 ms before the 32-bit clock wraps, so the 300 ms delay ends after it. Comparing against a
    // stored end time would go wrong here; the time passed has to be taken as an unsigned
    // difference.
    s_uNow = 0xFFFFFF00u;
    ASSERT_TRUE(m_pMgr->PlaySimpleSkillAction(Action({3})));
    s_uNow += 0x100;  // wrapped to 0: 256 ms later
    m_pMgr->UpdateSimpleSkillDelays();
    EXPECT_TRUE(caster->m_vGiven.empty());
    // 256 + 44 = 300, exactly the delay.
    s_uNow += 44;
    m_pMgr->UpdateSimpleSkillDelays();
    EXPECT_EQ(ActionsGiven(*caster), std::vector<int>{30});
}

}  // namespace
}  // namespace simpleskilltest
