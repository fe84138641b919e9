// What scripts see of the class tables: methods only (none of the layer's bookkeeping), callable
// class tables, and the engine's classes under the unit class, so that units, effects, node types
// and component data made by scripts pass the tests of the unit methods.
#include <fstream>
#include <vector>

#include "ScriptClassesFixture.h"
#include "luaex.h"
#include "support/LuaTestState.h"

namespace classtest {
namespace {

using ClassTables = ScriptClassesTest;

TEST_F(ClassTables, ScriptsReachNoneOfTheLayersFieldsAndAUnitIsReleasedOnce)
{
    ASSERT_TRUE(Run("mgr = GetPlayerMgr()\n"
                    "u = mgr:CreatePlayerByConfig(42, 12)\n"
                    "fx = u:AddEffect('Spark')\n"
                    "own = CPlayerMgr:New()\n"))
        << m_strError;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(42);
    ASSERT_TRUE(unit);
    const int held = unit->refCount();

    for (const char* name : {"__luaex_collector", "__luaex_class", "__luaex_base", "__gc", "__index", "__metatable"}) {
        const std::string field = std::string("['") + name + "']";
        for (const char* holder : {"u", "fx", "mgr", "own", "CPlayer", "CPlayerMgr", "CRole", "CNode", "getmetatable(u)"})
            EXPECT_EQ(Eval(std::string(holder) + field), "nil") << holder << field;
    }
    // A value's metatable reads as its class table, and no metatable can be replaced.
    EXPECT_EQ(Eval("getmetatable(u) == CPlayer, getmetatable(CPlayer) == CRole, getmetatable(CNode)"),
              "true true false");
    EXPECT_NE(ErrorOf("setmetatable(CPlayer, {})"), "(no error)");

    // The collector cannot be called as a method, so the unit keeps its count until the
    // registry, the scene and the script value each let go once.
    EXPECT_NE(ErrorOf("u:__luaex_collector()"), "(no error)");
    EXPECT_NE(ErrorOf("u:__gc()"), "(no error)");
    EXPECT_EQ(unit->refCount(), held);
    // The interpreter's own collection, run twice on one value, also lets go once.
    ASSERT_TRUE(Run("again = u")) << m_strError;
    gctest::CollectValueNow(L, "again");
    EXPECT_EQ(unit->refCount(), held - 1);
    gctest::CollectValueNow(L, "again");
    EXPECT_EQ(unit->refCount(), held - 1);
    EXPECT_EQ(ErrorOf("again:GetID()"), "invalid 'self' in function 'GetID'");

    ASSERT_TRUE(Run("mgr:DelPlayer(42)\nu = nil\nagain = nil\nfx = nil\nown:Delete()")) << m_strError;
    Collect();
    EXPECT_EQ(unit->refCount(), 1);
}

TEST_F(ClassTables, CallingAClassTableRunsItsConstructorChain)
{
    std::ofstream(m_strWork + "data/engine/wing.role") << "[role]\n[socket v_wing]\noffset = 1 0 0\n";
    ASSERT_TRUE(Run("plain = CPlayer()\n"
                    "winged = CPlayer(CRoleComponentData('wing.role'))\n"
                    "own = CPlayerMgr()\n"
                    "own:AddPlayer(3, plain)\n"))
        << m_strError;
    EXPECT_EQ(Eval("plain:GetActionAmount(), own:GetPlayerAmount(), own:GetPlayerById(3) ~= nil"), "0 1 true");
    EXPECT_EQ(Eval("winged:GetSocketPosInWorld('v_wing')"), "1 0 0");
    // A file that is missing or lies outside the engine's folder gives no data.
    EXPECT_EQ(Eval("CRoleComponentData:new('none.role'), CRoleComponentData:new('../engine/wing.role')"), "nil nil");

    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"CPlayer(5)", "#ferror in function 'new'."},
        {"CPlayer(own)", "#ferror in function 'new'."},
        {"CPlayerMgr(1)", "#ferror in function 'new'."},
        {"NodeType('three')", "#ferror in function 'new'."},
        {"CRoleComponentData()", "#ferror in function 'new'."},
        {"CRole()", "attempt to call a class without a constructor"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.code);
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.code << " gave: " << error;
    }
    ASSERT_TRUE(Run("own:Delete()\nplain = nil\nwinged = nil")) << m_strError;
}

TEST_F(ClassTables, UnitsAndEffectsAreNodesAndNodeTypesComeFromScripts)
{
    ASSERT_TRUE(Run("u = GetPlayerMgr():CreatePlayerByConfig(1, 12)\n"
                    "v = GetPlayerMgr():CreatePlayerByConfig(2, 12)\n"
                    "fx = v:AddEffect('Spark')\n"
                    "u:AddChild(v)\n"
                    "u:AddChild(fx)\n"
                    "u:AddChild(u)\n"))
        << m_strError;
    ref_ptr<CPlayer> u = CPlayerMgr::GetInstance()->GetPlayerById(1);
    ref_ptr<CPlayer> v = CPlayerMgr::GetInstance()->GetPlayerById(2);
    ASSERT_TRUE(u && v);
    EXPECT_EQ(v->GetParent(), u.get());
    EXPECT_EQ(u->GetParent(), Root()) << "a unit does not become its own child";
    auto effectsOf = [](zeph::CNode* node) {
        std::vector<zeph::CNode*> effects;
        for (int i = 0; i < node->GetChildCount(); ++i)
            if (node->GetChild(i)->GetClassType() == zeph::NODE_CLASS_EFFECT) effects.push_back(node->GetChild(i));
        return effects;
    };
    ASSERT_EQ(effectsOf(u.get()).size(), 1u) << "the effect moved from v to u";
    EXPECT_TRUE(effectsOf(v.get()).empty());

    // Node type 3 is the effects: the unit's effect children hide and show again.
    ASSERT_TRUE(Run("u:SetVisibleChild(NodeType:new(3))")) << m_strError;
    EXPECT_FALSE(effectsOf(u.get())[0]->IsVisible());
    ASSERT_TRUE(Run("u:SetVisibleChild(NodeType(3), true)")) << m_strError;
    EXPECT_TRUE(effectsOf(u.get())[0]->IsVisible());
    ASSERT_TRUE(Run("u:SetVisibleChild(NodeType.new_local(NodeType, 5))")) << m_strError;
    EXPECT_TRUE(effectsOf(u.get())[0]->IsVisible()) << "other node types change nothing";
}

}  // namespace
}  // namespace classtest
