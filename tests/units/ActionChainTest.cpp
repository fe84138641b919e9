#include <filesystem>
#include <fstream>

#include "UnitsFixture.h"
#include "core/CommandCallBack.h"
#include "units/RoleModelConfig.h"

namespace unitstest {
namespace {

// Model key 1001 (role variables 1 = 1, 101 = 1): action 7 lasts 300 ms, action 8 200 ms, the
// idle action 100 500 ms; action 9 is listed in the body animations only, so it has none.
class ActionChain : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        ModelFiles()["body.ini"] = "";
        ModelFiles()["bodymotion.ini"] = "1000007=1\n1000008=1\n1000100=1\n";
        ModelFiles()["motion.ini"] = "";
        ModelFiles()["skeleton.ini"] = "";
        ModelFiles()["bodyani.ini"] = "1000007=ani_7\n1000008=ani_8\n1000100=ani_100\n1000009=ani_9\n";
        ASSERT_TRUE(CRoleModelConfig::GetInstance()->Load(&ReadModelFile));
        LoadAnimations("<AnimationData>"
                       "<Animation index=\"7\" name=\"attack\" duration=\"300\"/>"
                       "<Animation index=\"8\" name=\"cast\" duration=\"200\"/>"
                       "<Animation index=\"100\" name=\"idle\" duration=\"500\"/>"
                       "</AnimationData>");
        m_pUnit = AddUnit(42, 0, 0);
        m_pUnit->SetVarInfo(1, 1);
        m_pUnit->SetVarInfo(101, 1);
        ASSERT_TRUE(Lua("function OnAct(code, one, ...) rec('act', code, one, ...) end\n"
                        "function OnCast(code, one, ...) rec('cast', code, one, ...) end\n"));
    }

    // A callback record for the script function with one stored number argument.
    static int Record(const char* function, double argument)
    {
        CommandCallBack* record = CommandCallBackMgr::Instance()->Register(function);
        record->AddNumberArg(argument);
        return record->m_nId;
    }

    ref_ptr<CPlayer> m_pUnit;
};

TEST_F(ActionChain, EachActionEndsIntoTheNextAndItsCallbackHearsTheEnd)
{
    const int act = Record("OnAct", 11);
    const int cast = Record("OnCast", 22);
    m_pUnit->m_vCallbackIds = {act, cast};
    m_pUnit->DoAction({{7, 1, -1.0f, 1.0f}, {8, 2, -1.0f, 1.0f}, {100, 0, -1.0f, 1.0f}});
    EXPECT_EQ(m_pUnit->GetCurAction(), 7);
    EXPECT_EQ(m_pUnit->m_vActionQueue.size(), 2u);
    EXPECT_EQ(m_pUnit->m_vCallbackIds, (std::vector<int>{cast, 0}));
    EXPECT_EQ(Calls(), "act:0:1:11");  // started

    Frame(200);
    EXPECT_EQ(m_pUnit->GetCurAction(), 7);
    Frame(150);  // 7 ends: its callback hears code 4, then 8 starts with its own record
    EXPECT_EQ(m_pUnit->GetCurAction(), 8);
    EXPECT_EQ(Calls(), "act:0:1:11 act:4:1:11 cast:0:1:22");

    Frame(250);  // 8 plays twice (200 ms each): one loop, not yet the end
    EXPECT_EQ(m_pUnit->GetCurAction(), 8);
    EXPECT_EQ(Calls(), "act:0:1:11 act:4:1:11 cast:0:1:22 cast:1:1:22");
    Frame(200);
    EXPECT_EQ(m_pUnit->GetCurAction(), 100);
    EXPECT_EQ(Calls(), "act:0:1:11 act:4:1:11 cast:0:1:22 cast:1:1:22 cast:4:1:22");
    EXPECT_TRUE(m_pUnit->m_vActionQueue.empty());
    EXPECT_EQ(m_pUnit->GetAnimation()->getLoops(), zeph::Animation::kLoopForever);

    const std::string before = Calls();
    for (int i = 0; i < 10; ++i) Frame(500);  // idle loops for ever, without a callback
    EXPECT_EQ(m_pUnit->GetCurAction(), 100);
    EXPECT_EQ(Calls(), before);
}

TEST_F(ActionChain, AnActionWithoutAnimationIsDroppedAndTheNextWaitsForTheCurrentEnd)
{
    m_pUnit->DoAction({{7, 1, -1.0f, 1.0f}});
    Frame(100);
    m_pUnit->DoAction({{9, 1, -1.0f, 1.0f}, {8, 1, -1.0f, 2.0f}});
    EXPECT_EQ(m_pUnit->GetCurAction(), 7);  // 9 has no animation: 7 keeps playing
    EXPECT_EQ(m_pUnit->m_vActionQueue.size(), 1u);
    Frame(250);
    EXPECT_EQ(m_pUnit->GetCurAction(), 8);
    EXPECT_EQ(m_pUnit->GetAnimation()->getPlaybackSpeed(), 2.0f);

    // An empty list empties the queue and changes nothing else.
    m_pUnit->DoAction({{100, 0, -1.0f, 1.0f}, {7, 1, -1.0f, 1.0f}});
    m_pUnit->DoAction({});
    EXPECT_TRUE(m_pUnit->m_vActionQueue.empty());
    EXPECT_EQ(m_pUnit->GetCurAction(), 100);

    // While 2088 is set, lists are ignored.
    m_pUnit->SetInfo(2088, 1);
    m_pUnit->DoAction({{7, 1, -1.0f, 1.0f}});
    EXPECT_EQ(m_pUnit->GetCurAction(), 100);
}

// The end callback gives its own unit a new list, as scripts chain their actions: the list's
// first action plays now and the rest waits for that action's end. A list whose first action
// has no animation leaves the ended one current, so its next action starts at once.
TEST_F(ActionChain, AListGivenFromTheEndCallbackIsNotCutShortByTheEndedAction)
{
    static CPlayer* s_unit = nullptr;
    static std::vector<ActionQueueItem> s_list;
    s_unit = m_pUnit.get();
    lua_register(L, "QueueList", [](lua_State*) -> int {
        s_unit->DoAction(s_list);
        return 0;
    });
    ASSERT_TRUE(Lua("function OnChainEnd(code) if code == 4 then QueueList() end end\n"));

    s_list = {{8, 1, -1.0f, 1.0f}, {100, 0, -1.0f, 1.0f}};
    m_pUnit->m_vCallbackIds = {Record("OnChainEnd", 0)};
    m_pUnit->DoAction({{7, 1, -1.0f, 1.0f}});
    Frame(350);
    EXPECT_EQ(m_pUnit->GetCurAction(), 8);
    EXPECT_EQ(m_pUnit->m_vActionQueue.size(), 1u);
    Frame(250);
    EXPECT_EQ(m_pUnit->GetCurAction(), 100);
    EXPECT_TRUE(m_pUnit->m_vActionQueue.empty());

    s_list = {{9, 1, -1.0f, 1.0f}, {8, 1, -1.0f, 1.0f}};
    m_pUnit->m_vCallbackIds = {Record("OnChainEnd", 0)};
    m_pUnit->DoAction({{7, 1, -1.0f, 1.0f}});
    Frame(350);
    EXPECT_EQ(m_pUnit->GetCurAction(), 8);
    EXPECT_TRUE(m_pUnit->m_vActionQueue.empty());
}

TEST_F(ActionChain, TheNextActionStartsOnlyForAUnitStillRegisteredUnderItsId)
{
    ASSERT_TRUE(Lua("function OnEnd(code) rec('end', code) end\n"));
    m_pUnit->m_vCallbackIds = {Record("OnEnd", 0)};
    m_pUnit->DoAction({{8, 1, -1.0f, 1.0f}, {7, 1, -1.0f, 1.0f}});
    CPlayerMgr::GetInstance()->ChangePlayerID(42, 77);
    Frame(250);
    EXPECT_EQ(Calls(), "end:0 end:4");
    EXPECT_EQ(m_pUnit->GetCurAction(), 8);
    EXPECT_EQ(m_pUnit->m_vActionQueue.size(), 1u);

    // A unit id beyond 32 bits still finds its unit.
    ref_ptr<CPlayer> big = AddUnit(0x1'8000'0000ull, 3, 3);
    big->SetVarInfo(1, 1);
    big->SetVarInfo(101, 1);
    big->DoAction({{8, 1, -1.0f, 1.0f}, {7, 1, -1.0f, 1.0f}});
    Frame(250);
    EXPECT_EQ(big->GetCurAction(), 7);
}

TEST_F(ActionChain, SetLookStartsTheIdleLoopWhenTheModelHasASkeleton)
{
    ModelFiles()["body.ini"] = "[001001]\nSkeleton=5\n";
    ModelFiles()["skeleton.ini"] = "5=hero.ske\n";
    std::filesystem::create_directories(m_strWork + "data/engine");
    std::ofstream(m_strWork + "data/engine/hero.ske") << "[skeleton]\nname = hero\n[bone root]\noffset = 0 0 0\n";
    ASSERT_TRUE(CRoleModelConfig::GetInstance()->Load(&ReadModelFile));
    m_pUnit->SetLook(3);
    EXPECT_EQ(m_pUnit->GetLook(), 3);
    ASSERT_NE(m_pUnit->getAnimSke(), nullptr);
    EXPECT_EQ(m_pUnit->GetCurAction(), 100);

    // Without a skeleton only the look changes.
    ref_ptr<CPlayer> other = AddUnit(43, 5, 5);
    other->SetLook(4);
    EXPECT_EQ(other->GetLook(), 4);
    EXPECT_EQ(other->GetCurAction(), 0);
}

}  // namespace
}  // namespace unitstest
