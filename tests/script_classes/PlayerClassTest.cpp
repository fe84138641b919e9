#include <fstream>

#include "ScriptClassesFixture.h"
#include "luaex.h"
#include "support/LuaTestState.h"

namespace classtest {
namespace {

using PlayerClass = ScriptClassesTest;

TEST_F(PlayerClass, AScriptMakesAUnitThroughTheRegistryAndSetsAndReadsItsAttributes)
{
    ASSERT_TRUE(Run("mgr = GetPlayerMgr()\n"
                    "u = mgr:CreatePlayerByConfig(42, 12)\n"
                    "u:SetFaceTo(90.9)\n"
                    "u:SetStringInfo(3, 'name')\n"
                    "u:SetFloatInfo(4.7, 2.5)\n"
                    "u:SetAlpha(0.25)\n"
                    "u:SetHitBox(10.7, 20.2, 30.9, 40.1)\n"
                    "u:SetHitBoxSocket('v_head')\n"
                    "u:SetOpenCircleFog(true)\n"
                    "u:SetEdgeEffect(true)\n"
                    "u:SetEdgeEffectIndex(30)\n"
                    "u:SetID(4294967296 + 5)\n"))
        << m_strError;
    EXPECT_EQ(Eval("u:GetFaceTo(), u:GetStringInfo(3), u:GetStringInfo(9), u:GetFloatInfo(4), u:GetFloatInfo(5)"),
              "90 name  2.5 0");
    EXPECT_EQ(Eval("u:GetAlpha(), u:GetID(), u:GetActionAmount(), u:GetLook()"), "0.25 5 0 0");

    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(42);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->GetID(), 0x1'0000'0005ull);
    EXPECT_EQ(unit->GetParent(), Root());
    EXPECT_EQ(unit->GetRoleConfig(), 12);
    EXPECT_EQ(std::vector<float>(unit->m_fHitBox, unit->m_fHitBox + 4), (std::vector<float>{10, 20, 30, 40}));
    EXPECT_STREQ(unit->GetHitBoxSocket().c_str(), "v_head");
    EXPECT_TRUE(unit->m_bOpenCircleFog);
    EXPECT_EQ(unit->m_nEdgeFlashStep, 30);
    unit->UpdateEdgeFlash();  // a step beyond the table ends the flash at the next frame
    EXPECT_FALSE(unit->m_bEdgeFlash);

    EXPECT_EQ(Eval("u:GetSocketPosInWorld('v_hit')"), "0 0 1");
    EXPECT_EQ(Eval("u:GetSocketPosInWorld('v_none')"), "");
    EXPECT_EQ(Eval("u:GetSocketPosInWorld()"), "");
    ASSERT_TRUE(Run("u:SetAnimType(3)")) << m_strError;
    EXPECT_EQ(unit->getAnimEvaType(), 3);

    // A script value keeps its unit alive; the registry entry is the other holder.
    ASSERT_TRUE(Run("mgr:DelPlayer(42)")) << m_strError;
    EXPECT_EQ(unit->GetParent(), nullptr);
    EXPECT_EQ(Eval("u:GetStringInfo(3)"), "name");
}

TEST_F(PlayerClass, TheEngineRoleAndNodeMethodsReachTheUnitsOwnAttributesAndPlace)
{
    ASSERT_TRUE(Run("u = GetPlayerMgr():CreatePlayerByConfig(43, 12)\n"
                    "u:SetInfo(2101, 2)\n"
                    "u:SetInfo(1044, 'x')\n"
                    "u:SetPos(6, -2, 0.5)\n"))
        << m_strError;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(43);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->GetInfoInt(2101), 2) << "the unit's own record, through the virtual call";
    EXPECT_EQ(unit->GetInfoInt(1044), 0) << "a value that is not a number changes nothing";
    EXPECT_EQ(unit->GetPos(), zeph::Vector3(6, -2, 0.5f));
}

TEST_F(PlayerClass, DoActionQueuesTheListAndEachCallbackHearsItsActionOnTheEngineClock)
{
    ASSERT_TRUE(Run("function OnAct(code, one, ...) rec('act', code, one, ...) end\n"
                    "function OnCast(code, one, ...) rec('cast', code, one, ...) end\n"
                    "u = GetPlayerMgr():CreatePlayerByConfig(42, 12)\n"
                    "u:DoAction(3, {{7, 1, 0, 1, 'OnAct', 5, 'five', true, 6}, {8, 2, 0, 1.0, 'OnCast', 9, nil, 7},\n"
                    "               {100}})\n"))
        << m_strError;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(42);
    ASSERT_TRUE(unit);
    EXPECT_EQ(Eval("u:GetCurAction(), u:GetActionAmount()"), "7 2");
    // A boolean is skipped and the reading goes on; the first nil ends it.
    EXPECT_EQ(Calls(), "act:0:1:5:five:6");

    Frame(350);  // 7 ends, 8 starts
    EXPECT_EQ(Eval("u:GetCurAction()"), "8");
    EXPECT_EQ(Calls(), "act:0:1:5:five:6 act:4:1:5:five:6 cast:0:1:9");
    Frame(200);
    Frame(200);  // 8 plays twice, then the idle action starts: its loops and speed read 0
    EXPECT_EQ(Calls(), "act:0:1:5:five:6 act:4:1:5:five:6 cast:0:1:9 cast:1:1:9 cast:4:1:9");
    EXPECT_EQ(Eval("u:GetCurAction(), u:GetActionAmount()"), "100 0");
    EXPECT_EQ(unit->GetAnimation()->getLoops(), zeph::Animation::kLoopForever);
    EXPECT_EQ(unit->GetAnimation()->getPlaybackSpeed(), 0.0f);
}

TEST_F(PlayerClass, DoActionReadsUpToTheFirstMissingEntryAndIgnoresAListThatIsNotOne)
{
    ASSERT_TRUE(Run("function OnEnd(code, one, ...) rec('end', code, one, ...) end\n"
                    "a = GetPlayerMgr():CreatePlayerByConfig(1, 12)\n"
                    "b = GetPlayerMgr():CreatePlayerByConfig(2, 12)\n"))
        << m_strError;
    ref_ptr<CPlayer> a = CPlayerMgr::GetInstance()->GetPlayerById(1);
    ref_ptr<CPlayer> b = CPlayerMgr::GetInstance()->GetPlayerById(2);

    // Count 3 with one entry: the second is nil and ends the reading.
    ASSERT_TRUE(Run("a:DoAction(3, {{8, 1, 0, 1}, {7, 1, 0, 1}})")) << m_strError;
    EXPECT_EQ(Eval("a:GetCurAction(), a:GetActionAmount()"), "8 1");
    ASSERT_TRUE(Run("a:DoAction(3, {{8, 1, 0, 1}})")) << m_strError;
    EXPECT_EQ(Eval("a:GetActionAmount()"), "0");

    // Two units name the same callback: the later list's arguments are the ones stored.
    ASSERT_TRUE(Run("a:DoAction(2, {{7, 1, 0, 1}, {8, 1, 0, 1, 'OnEnd', 1}})\n"
                    "b:DoAction(2, {{7, 1, 0, 1}, {8, 1, 0, 1, 'OnEnd', 2}})\n"))
        << m_strError;
    EXPECT_EQ(Calls(), "");
    Frame(350);
    EXPECT_EQ(Calls(), "end:0:1:2 end:0:1:2");

    // A count that is not a number, or no list, plays an empty list: the queue empties and the
    // current action goes on.
    ASSERT_TRUE(Run("b:DoAction(3, {{7, 1, 0, 1}, {8, 1, 0, 1}, {8, 1, 0, 1}})\nb:DoAction('x', {{8, 1, 0, 1}})"))
        << m_strError;
    EXPECT_EQ(Eval("b:GetCurAction(), b:GetActionAmount()"), "7 0");
    ASSERT_TRUE(Run("b:DoAction(3, {{8, 1, 0, 1}, {7, 1, 0, 1}})\nb:DoAction(2)\nCPlayer.DoAction(nil, 1, {})"))
        << m_strError;
    EXPECT_EQ(Eval("b:GetCurAction(), b:GetActionAmount()"), "8 0");

    // A long list is read whole.
    ASSERT_TRUE(Run("local list = {}\n"
                    "for i = 1, 5000 do list[i] = {7, 1, 0, 1} end\n"
                    "a:DoAction(#list, list)\n"))
        << m_strError;
    EXPECT_EQ(Eval("a:GetActionAmount()"), "4999");
}

// A unit that ignores action lists (attribute 2088) keeps its queue with the callbacks it had.
TEST_F(PlayerClass, AnIgnoredListLeavesTheCallbackIdsAsTheyWere)
{
    ASSERT_TRUE(Run("function OnKept(code, one) rec('kept', code, one) end\n"
                    "a = GetPlayerMgr():CreatePlayerByConfig(1, 12)\n"
                    "a:DoAction(2, {{7, 1, 0, 1}, {8, 1, 0, 1, 'OnKept', 1}})\n"))
        << m_strError;
    CPlayerMgr::GetInstance()->GetPlayerById(1)->SetInfo(2088, 1);
    ASSERT_TRUE(Run("a:DoAction(2, {{7, 1, 0, 1, 'OnOther'}, {8, 1, 0, 1}})")) << m_strError;
    EXPECT_EQ(Eval("a:GetCurAction(), a:GetActionAmount()"), "7 1");
    Frame(350);
    EXPECT_EQ(Eval("a:GetCurAction()"), "8");
    EXPECT_EQ(Calls(), "kept:0:1");
}

TEST_F(PlayerClass, TestedMethodsRaiseTheirOwnErrorsAndUntestedOnesEndQuietly)
{
    ASSERT_TRUE(Run("u = CPlayer:New()\n"
                    "dead = CPlayer:New()\n"
                    "mgr = GetPlayerMgr()\n"))
        << m_strError;
    gctest::CollectValueNow(L, "dead");
    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"u:GetCurAction(1)", "#ferror in function 'GetCurAction'."},
        {"CPlayer.GetLook(mgr)", "#ferror in function 'GetLook'."},
        {"u:SetFaceTo('east')", "#ferror in function 'SetFaceTo'."},
        {"u:SetChgColor(100, 1, 1, 1)", "#ferror in function 'SetChgColor'."},
        {"u:SetStringInfo(1, {})", "#ferror in function 'SetStringInfo'."},
        {"u:SetVisibleChild(3, true)", "#ferror in function 'SetVisibleChild'."},
        {"u:AddChild(mgr)", "#ferror in function 'AddChild'."},
        {"u:SetSkillStoneEnabled(1)", "#ferror in function 'SetSkillStoneEnabled'."},
        {"u:Delete(1)", "#ferror in function 'delete'."},
        {"CPlayer.New(u)", "#ferror in function 'new'."},
        {"CPlayer:New(5)", "#ferror in function 'new'."},
        {"CPlayer.new_local(CPlayer, u)", "#ferror in function 'new'."},
        {"dead:GetCurAction()", "invalid 'self' in function 'GetCurAction'"},
        {"dead:SetID(5)", "invalid 'self' in function 'SetID'"},
        {"dead:Delete()", "invalid 'self' in function 'delete'"},
        // The interpreter's own checks, which count the arguments after self.
        {"u:BindPlayerToSocket('twelve', 'v_hit')", "bad argument #1 to 'BindPlayerToSocket'"},
        {"u:BindPlayerToSocket(12, {})", "bad argument #2 to 'BindPlayerToSocket'"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.code);
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.code << " gave: " << error;
    }

    // The type error names the failed argument.
    EXPECT_NE(ErrorOf("u:SetFaceTo('east')").find("argument #2"), std::string::npos);
    // Untested methods: no self, another class's value or a collected unit end quietly.
    ASSERT_TRUE(Run("CPlayer.SetHitBox(mgr, 1, 2, 3, 4)\nCPlayer.DoAction(mgr, 1, {{7}})\n"
                    "dead:SetEdgeEffect(true)\nCPlayer.AddEffect(nil, 'Spark')\nu:SetSkillStoneEnabled(false, 1)\n"))
        << m_strError;
    EXPECT_EQ(Eval("CPlayer.GetFloatInfo(nil, 3), CPlayer.GetSocketPosInWorld(mgr, 'v_hit')"), "0");
    EXPECT_EQ(Eval("CPlayer.GetFloatInfo(dead, 3)"), "0");
}

TEST_F(PlayerClass, ReferencesFollowTheScriptValuesTheRegistryAndTheScene)
{
    ASSERT_TRUE(Run("for i = 1, 20 do CPlayer:New() end\n"
                    "kept = CPlayer.new_local(CPlayer)\n"
                    "GetPlayerMgr():AddPlayer(7, kept)\n"
                    "other = GetPlayer(7)\n"))
        << m_strError;
    Collect();
    EXPECT_EQ(CPlayer::GetLiveCount(), 1);
    CPlayer* unit = CPlayerMgr::GetInstance()->GetPlayerById(7).get();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->refCount(), 4);  // the registry, the scene and two script values
    EXPECT_EQ(Eval("rawequal(kept, other), kept:GetID() == other:GetID()"), "false true");

    // Delete takes the unit out of the registry and the scene; the values still hold it.
    ASSERT_TRUE(Run("kept:Delete()")) << m_strError;
    EXPECT_EQ(CPlayerMgr::GetInstance()->GetPlayerAmount(), 0);
    EXPECT_EQ(unit->GetParent(), nullptr);
    EXPECT_EQ(unit->refCount(), 2);
    EXPECT_EQ(Eval("kept:GetCurAction(), other:GetLook()"), "0 0");
    ASSERT_TRUE(Run("kept = nil other = nil")) << m_strError;
    Collect();
    EXPECT_EQ(CPlayer::GetLiveCount(), 0);

    // The component-data constructor builds the unit from the data it is given.
    std::ofstream(m_strWork + "data/engine/wing.role") << "[role]\n[socket v_wing]\noffset = 1 0 0\n";
    ASSERT_TRUE(Run("data = CRoleComponentData:new('wing.role')")) << m_strError;
    EXPECT_EQ(Eval("CPlayer:New(data):GetSocketPosInWorld('v_wing')"), "1 0 0");
    EXPECT_EQ(Eval("CPlayer:New():GetSocketPosInWorld('v_wing')"), "");
    ASSERT_TRUE(Run("data = nil")) << m_strError;
    Collect();
    EXPECT_EQ(CPlayer::GetLiveCount(), 0);
}

TEST_F(PlayerClass, EffectsChildrenAndSocketsByName)
{
    ASSERT_TRUE(Run("u = GetPlayerMgr():CreatePlayerByConfig(1, 12)\n"
                    "a = u:AddEffect('Spark', 'v_hit')\n"
                    "b = u:AddEffect('Spark', 'v_hit')\n"
                    "g = u:AddEffect('Glow', 'v_hit')\n"
                    "own = u:AddEffect('Spark')\n"))
        << m_strError;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(1);
    zeph::CNode* socket = unit->getSocketNode("v_hit");
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->GetChildCount(), 3);
    EXPECT_EQ(Eval("type(a), type(own)"), "userdata userdata");
    // No argument, three texts, an unknown name or socket: nothing is added, nothing returned.
    EXPECT_EQ(Eval("u:AddEffect()"), "");
    EXPECT_EQ(Eval("u:AddEffect('Spark', 'v_hit', 'x')"), "");
    EXPECT_EQ(Eval("u:AddEffect('Unknown')"), "");
    EXPECT_EQ(Eval("u:AddEffect('Spark', 'v_none')"), "");
    EXPECT_EQ(socket->GetChildCount(), 3);

    // By name on a socket: both neighbouring effects of the name go, the other stays.
    ASSERT_TRUE(Run("u:DelEffect('Spark', 'v_hit')")) << m_strError;
    EXPECT_EQ(socket->GetChildCount(), 1);
    const int children = unit->GetChildCount();
    ASSERT_TRUE(Run("u:DelEffect('Glow', 'v_none')\nu:DelEffect()\nu:DelEffect('Glow', 'v_hit', 1)")) << m_strError;
    EXPECT_EQ(socket->GetChildCount(), 1);
    EXPECT_EQ(unit->GetChildCount(), children);
    ASSERT_TRUE(Run("u:DelEffect('Spark')")) << m_strError;  // the unit's own effects
    EXPECT_EQ(unit->GetChildCount(), children - 1);

    // Other units hang on sockets; child nodes show and hide together.
    ASSERT_TRUE(Run("u:BindPlayerToSocket(12, 'v_head')\nu:BindPlayerToSocket(13, 'v_head')\n"
                    "u:BindPlayerToSocket(12, 'v_none')\n"))
        << m_strError;
    zeph::CNode* head = unit->getSocketNode("v_head");
    ASSERT_EQ(head->GetChildCount(), 1);
    EXPECT_EQ(head->GetChild(0)->GetClassType(), CPlayer::kClassType);
    EXPECT_EQ(CPlayerMgr::GetInstance()->GetPlayerAmount(), 1);  // not registered
    ASSERT_TRUE(Run("u:SetChildNodeVisible(false)")) << m_strError;
    EXPECT_FALSE(socket->IsVisible());
    ASSERT_TRUE(Run("u:SetChildNodeVisible()")) << m_strError;
    EXPECT_TRUE(socket->IsVisible());

    // The node type comes inside a "NodeType" value; 3 stands for the effects.
    ASSERT_TRUE(Run("EFFECTS = NodeType:new(3)\nu:SetVisibleChild(EFFECTS)")) << m_strError;
    EXPECT_FALSE(socket->GetChild(0)->IsVisible());
    ASSERT_TRUE(Run("u:SetVisibleChild(EFFECTS, true)")) << m_strError;
    EXPECT_TRUE(socket->GetChild(0)->IsVisible());

    // A node joins the unit's children with the unit's visibility.
    ref_ptr<zeph::CNode> node = zeph::CreateNode();
    luaex_pushreferencesusertype(L, node.get(), "CNode");
    lua_setglobal(L, "node");
    unit->SetVisible(false);
    ASSERT_TRUE(Run("u:AddChild(node)")) << m_strError;
    EXPECT_EQ(node->GetParent(), unit.get());
    EXPECT_FALSE(node->IsVisible());
    unit->SetVisible(true);

    // After-images replace each other; StopCurFrame pauses and resumes the animation.
    ASSERT_TRUE(Run("u:AddRoleImage()\nu:AddRoleImage(4, 0.5, 2)\nu:DoAction(1, {{7, 1, 0, 1}})\n"
                    "u:StopCurFrame(true)\n"))
        << m_strError;
    ASSERT_TRUE(unit->m_pRoleImage);
    auto* image = static_cast<zeph::CRoleImage*>(unit->m_pRoleImage.get());
    EXPECT_EQ(image->getCount(), 4u);
    EXPECT_EQ(image->getInterval(), 0.5f);
    EXPECT_EQ(image->GetParent(), unit.get());
    EXPECT_TRUE(unit->GetAnimation()->isPaused());
    EXPECT_EQ(unit->m_bPaused, 1);
    ASSERT_TRUE(Run("u:StopCurFrame(false)\nu:RemoveRoleImage()")) << m_strError;
    EXPECT_FALSE(unit->GetAnimation()->isPaused());
    EXPECT_EQ(unit->m_bPaused, 0);
    EXPECT_FALSE(unit->m_pRoleImage);
}

}  // namespace
}  // namespace classtest
