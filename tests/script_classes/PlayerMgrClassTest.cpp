#include <bit>
#include <cmath>
#include <cstring>

#include "Ludrack/map/CurrentTerrain.h"
#include "ScriptClassesFixture.h"
#include "script/ScriptClasses.h"
#include "support/LogCapture.h"

namespace classtest {
namespace {

class PlayerMgrClass : public ScriptClassesTest {
protected:
    // A registered plain unit at (x, y) with a box of half size 1.
    ref_ptr<CPlayer> Unit(uint64_t id, float x, float y, int kind, int camp, int life = 100, bool visible = true)
    {
        ref_ptr<CPlayer> unit(new CPlayer());
        unit->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-1, -1, 0), zeph::Vector3(1, 1, 2)));
        unit->SetPos(x, y, 0);
        unit->SetInfo(2101, kind);
        unit->SetInfo(1044, camp);
        unit->SetInfo(2007, life);
        unit->SetVisible(visible);
        unit->SetID(id);
        CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
        return unit;
    }

    // The ids of the units of a list the expression gives, in list order.
    std::string Ids(const std::string& list)
    {
        return Eval("(function(t) local ids = {} for i, u in ipairs(t) do ids[i] = u:GetID() end "
                    "return #t .. ':' .. table.concat(ids, ',') end)(" + list + ")");
    }
};

TEST_F(PlayerMgrClass, UnitsAreCreatedFoundReKeyedAndDeleted)
{
    ASSERT_TRUE(Run("mgr = GetPlayerMgr()\n"
                    "a = mgr:CreatePlayer(5, 3)\n"
                    "b = mgr:CreatePlayerByConfig(6, 12)\n"
                    "missing = {mgr:CreatePlayer(7, 99), mgr:CreatePlayerByConfig(7, 13), mgr:GetPlayerById(7)}\n"))
        << m_strError;
    EXPECT_EQ(Eval("mgr:GetPlayerAmount(), GetPlayerAmount(), a:GetID(), b:GetID(), #missing"), "2 2 5 6 0");
    EXPECT_EQ(Eval("missing[1], missing[2], missing[3]"), "nil nil nil");
    EXPECT_EQ(Eval("mgr:GetPlayerById(6):GetID(), rawequal(GetPlayerMgr(), mgr)"), "6 false");

    // Re-keying moves the entry, not the unit's own id; adding replaces what the id held.
    ASSERT_TRUE(Run("mgr:ChangePlayerID(5, 50)\nmgr:ChangePlayerID(404, 6)\nmgr:AddPlayer(6, a)")) << m_strError;
    EXPECT_EQ(Eval("mgr:GetPlayerById(5), mgr:GetPlayerById(50):GetID(), mgr:GetPlayerById(6):GetID()"), "nil 5 5");
    EXPECT_EQ(Eval("mgr:GetPlayerAmount()"), "2");

    // The unit replaced under 6 was released, not detached: it stays in the scene. Deleting
    // one of the two entries of the other detaches it.
    ASSERT_TRUE(Run("mgr:DelPlayer(50)\nmgr:DelPlayer(404)")) << m_strError;
    EXPECT_EQ(Eval("mgr:GetPlayerAmount()"), "1");
    EXPECT_EQ(Root()->GetChildCount(), 1);
    EXPECT_EQ(static_cast<CPlayer*>(Root()->GetChild(0))->GetID(), 6u);
    ASSERT_TRUE(Run("mgr:DelAllPlayers()")) << m_strError;
    EXPECT_EQ(Eval("mgr:GetPlayerAmount()"), "0");
    EXPECT_EQ(Root()->GetChildCount(), 1);
    Root()->RemoveAllChildren();

    // The id under the point, read as unsigned; 0 over empty ground.
    Unit(0x8000'0000'0000'0001ull, 10, 10, 1, 0);
    EXPECT_EQ(Eval("mgr:GetPlayerAtWorldPoint(10.5, 10, 0) == 2^63 + 1, mgr:GetPlayerAtWorldPoint(50, 50, 0)"),
              "true 0");

    // IsIdExist logs a present id and answers nothing.
    gctest::LogCapture log;
    Unit(3, 0, 0, 1, 0);
    EXPECT_EQ(Eval("mgr:IsIdExist(404)"), "");
    EXPECT_EQ(Eval("mgr:IsIdExist(3)"), "");
    const std::string text = log.Text();
    EXPECT_NE(text.find("m_mapPlayer2中已存在id=3, size=2"), std::string::npos) << text;
    EXPECT_EQ(text.find("id=404"), std::string::npos) << text;
}

TEST_F(PlayerMgrClass, ListsFilterACopyOfTheRegistryInIdOrder)
{
    ASSERT_TRUE(Run("mgr = GetPlayerMgr()")) << m_strError;
    EXPECT_EQ(Ids("mgr:GetAllPlayerMgr()"), "0:");
    EXPECT_EQ(Ids("mgr:GetPlayerMgrByCampAndVisible(0, true)"), "0:");

    Unit(9, 0, 0, 7, 1);
    Unit(2, 0, 0, 1, 0, 100, false);
    Unit(4, 0, 0, 2, 1);
    Unit(6, 0, 0, 12, 1, 0);
    Unit(8, 0, 0, 2010, 2);
    Unit(3, 0, 0, 8, 1, 100, false);
    CPlayerMgr::GetInstance()->GetPlayerById(4)->SetLook(77);
    CPlayerMgr::GetInstance()->GetPlayerById(8)->SetLook(77);

    EXPECT_EQ(Ids("mgr:GetAllPlayerMgr()"), "6:2,3,4,6,8,9");
    EXPECT_EQ(Ids("mgr:GetPlayerMgrByRoleType(2)"), "1:4");
    EXPECT_EQ(Ids("mgr:GetPlayerMgrByLook(77)"), "2:4,8");
    // Camp 0, or else shown: every shown unit of any camp with every unit of camp 0.
    EXPECT_EQ(Ids("mgr:GetPlayerMgrByCampAndVisible(0, true)"), "5:2,4,6,8,9");
    EXPECT_EQ(Ids("mgr:GetPlayerMgrByCampAndVisible(1, false)"), "5:2,3,4,6,9");
    // Living units of the camp of kinds 7, 8, 9 and 2010; with include also 2 and 12.
    EXPECT_EQ(Ids("mgr:GetPlayerMgrTeleportScroll(1, false)"), "2:3,9");
    EXPECT_EQ(Ids("mgr:GetPlayerMgrTeleportScroll(1, true)"), "3:3,4,9");
    EXPECT_EQ(Ids("mgr:GetPlayerMgrTeleportScroll(2)"), "1:8");

    // The walk holds a copy: a unit deleted by the script meanwhile stays listed and alive.
    ASSERT_TRUE(Run("list = mgr:GetAllPlayerMgr()\nmgr:DelAllPlayers()")) << m_strError;
    EXPECT_EQ(Ids("list"), "6:2,3,4,6,8,9");
    EXPECT_EQ(Ids("mgr:GetAllPlayerMgr()"), "0:");
}

TEST_F(PlayerMgrClass, TheFanTestsBearingsAgainstHalfTheOpeningAngleAroundTheDirection)
{
    ASSERT_TRUE(Run("mgr = GetPlayerMgr()")) << m_strError;
    auto at = [this](uint64_t id, float degrees) {
        const float r = degrees * 3.14159265f / 180.0f;
        Unit(id, 100.0f + 50.0f * std::cos(r), 200.0f + 50.0f * std::sin(r), 1, 0);
    };
    at(1, 5);
    at(2, 331);
    at(3, 90);
    at(4, 185);
    at(5, 0);
    // Direction 350, opening 40: bearing 5 wraps to +15 and passes, as does 331 at -19.
    EXPECT_EQ(Ids("mgr:GetPlayerListInFan(100, 200, 0, 40, 350, 0)"), "3:1,2,5");
    EXPECT_EQ(Ids("mgr:GetPlayerListInFan(100, 200, 0, 100, 180, 0)"), "1:4");
    // 360 degrees in single precision lands just above a whole turn and wraps to almost 0.
    EXPECT_EQ(Ids("mgr:GetPlayerListInFan(100, 200, 0, 360, 90, 0)"), "1:3");
    // Angles far beyond a turn, or not numbers, end without hanging.
    EXPECT_NE(Ids("mgr:GetPlayerListInFan(100, 200, 0, 1e30, 1e38, 0)").find(':'), std::string::npos);
    EXPECT_EQ(Ids("mgr:GetPlayerListInFan(100, 200, 0, 40, 1/0, 0)"), "0:");
    EXPECT_EQ(Ids("mgr:GetPlayerListInFan(100, 200, 0, 0/0, 0, 0)"), "0:");

    // A negative fan radius leaves the unit out; there is no range limit otherwise.
    CPlayerMgr::GetInstance()->GetPlayerById(5)->SetInfo(1052, std::bit_cast<int>(-1.0f));
    Unit(6, 100000, 200, 1, 0);
    EXPECT_EQ(Ids("mgr:GetPlayerListInFan(100, 200, 5, 40, 350, 5)"), "3:1,2,6");
}

TEST_F(PlayerMgrClass, TheScreenRectangleListsDrawnUnitsOnTheGroundBetweenItsCornersInDrawingOrder)
{
    zeph::GetCamera()->SetPosition(zeph::Vector3(0, 0, 100));
    zeph::GetCamera()->LookAt(zeph::Vector3(0, 100, 0));
    ASSERT_TRUE(Run("mgr = GetPlayerMgr()")) << m_strError;
    Unit(5, 0, 100, 1, 0);
    Unit(2, 5, 105, 2, 1);
    Unit(3, 30, 100, 1, 0);               // outside the rectangle
    Unit(4, 1, 101, 1, 0, 100, false);    // not drawn
    Root()->AddChild(ref_ptr<zeph::CSkin>(new zeph::CSkin()).get());  // drawn, but no unit
    zeph::GetSystem()->Show();

    // The corners' screen points: (a, b, c, d) puts the ground under (c, b) low and (a, d) high.
    const zeph::Vector3 low = zeph::GetCamera()->WorldToScreen(zeph::Vector3(-10, 90, 0));
    const zeph::Vector3 high = zeph::GetCamera()->WorldToScreen(zeph::Vector3(10, 110, 0));
    const std::string corners = std::to_string(high.x) + ", " + std::to_string(low.y) + ", " +
                                std::to_string(low.x) + ", " + std::to_string(high.y);
    const std::string swapped = std::to_string(low.x) + ", " + std::to_string(high.y) + ", " +
                                std::to_string(high.x) + ", " + std::to_string(low.y);
    // Over no ground at all nothing lies in the rectangle.
    EXPECT_EQ(Ids("mgr:GetInScreenPlayerByRectMouse(" + corners + ")"), "0:");

    ref_ptr<zeph::CHeightMap> map(new zeph::CHeightMap(20, 20, 100.0f, -1000.0f, -1000.0f));
    ref_ptr<zeph::CTerrain> terrain(new zeph::CTerrain(map.get()));
    SetCurrentTerrain(terrain.get());
    EXPECT_EQ(Ids("mgr:GetInScreenPlayerByRectMouse(" + corners + ")"), "2:5,2");
    EXPECT_EQ(Ids("mgr:GetInScreenPlayerByRectMouse(" + swapped + ")"), "0:");
    EXPECT_EQ(Eval("CPlayerMgr.GetInScreenPlayerByRectMouse(" + corners + ")"), "");
}

TEST_F(PlayerMgrClass, TheEffectLevelTradesShadowsForTheEffectOnLivingUnits)
{
    ASSERT_TRUE(Run("mgr = GetPlayerMgr()")) << m_strError;
    ref_ptr<CPlayer> hero = Unit(1, 0, 0, 1, 0);
    ref_ptr<CPlayer> creep = Unit(2, 0, 0, 3, 0);
    ref_ptr<CPlayer> dead = Unit(3, 0, 0, 1, 0, 0);
    auto effects = [](CPlayer* unit) {
        int count = 0;
        for (int i = 0; i < unit->GetChildCount(); ++i)
            if (unit->GetChild(i)->GetClassType() == zeph::NODE_CLASS_EFFECT) ++count;
        return count;
    };
    dead->AddEffect("Spark", nullptr);

    ASSERT_TRUE(Run("mgr:ChangePlayerEffectLevel(1, 'Spark')")) << m_strError;
    EXPECT_FALSE(hero->IsShadowCaster());
    EXPECT_EQ(effects(hero.get()), 1);
    EXPECT_EQ(effects(creep.get()), 1);
    EXPECT_EQ(effects(dead.get()), 0);  // removed from the dead, added to none
    EXPECT_TRUE(dead->IsShadowCaster());

    ASSERT_TRUE(Run("mgr:ChangePlayerEffectLevel(0, 'Spark')")) << m_strError;
    EXPECT_TRUE(hero->IsShadowCaster());
    EXPECT_EQ(effects(hero.get()), 0);
    EXPECT_EQ(effects(creep.get()), 1);  // other kinds keep one, at every level
    ASSERT_TRUE(Run("mgr:ChangePlayerEffectLevel(0)")) << m_strError;  // no name: no effect
    EXPECT_EQ(effects(creep.get()), 1);
}

TEST_F(PlayerMgrClass, PrivateRegistriesAndTheErrorsOfCheckedMethods)
{
    ASSERT_TRUE(Run("own = CPlayerMgr:New()\n"
                    "u = own:CreatePlayer(1, 3)\n"
                    "same = own\n"
                    "shared = GetPlayerMgr()\n"))
        << m_strError;
    EXPECT_EQ(Eval("own:GetPlayerAmount(), shared:GetPlayerAmount(), u:GetID()"), "1 0 1");
    CPlayer* unit = static_cast<CPlayer*>(Root()->GetChild(0));
    // Deleting it releases its units but leaves them in the scene; every value of it is dead.
    ASSERT_TRUE(Run("own:Delete()\nu = nil")) << m_strError;
    Collect();
    EXPECT_EQ(Root()->GetChildCount(), 1);
    EXPECT_EQ(unit->refCount(), 1);
    Root()->RemoveAllChildren();

    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"same:GetPlayerAmount()", "invalid 'self' in function 'GetPlayerAmount'"},
        {"same:Delete()", "invalid 'self' in function 'delete'"},
        {"shared:GetPlayerById('one')", "#ferror in function 'GetPlayerById'."},
        {"shared:GetPlayerById(1, 2)", "#ferror in function 'GetPlayerById'."},
        {"shared:AddPlayer(1, shared)", "#ferror in function 'AddPlayer'."},
        {"shared:CreatePlayer(1)", "#ferror in function 'CreatePlayer'."},
        {"shared:GetPlayerAtWorldPoint(1, 2)", "#ferror in function 'GetPlayerAtWorldPoint'."},
        {"CPlayerMgr.DelAllPlayers(CPlayer:New())", "#ferror in function 'DelAllPlayers'."},
        {"shared:Delete(1)", "#ferror in function 'delete'."},
        {"CPlayerMgr.New(shared)", "#ferror in function 'new'."},
        {"CPlayerMgr:new_local(1)", "#ferror in function 'new'."},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.code);
        EXPECT_EQ(error.substr(0, std::strlen(c.error)), c.error) << c.code << " gave: " << error;
    }

    // Unchecked methods called without self, on another class or on a dead registry: no values.
    EXPECT_EQ(Eval("CPlayerMgr.GetAllPlayerMgr()"), "");
    EXPECT_EQ(Eval("CPlayerMgr.GetPlayerListInFan(1, 2, 3, 4, 5, 6)"), "");
    EXPECT_EQ(Eval("CPlayerMgr.GetPlayerMgrByLook(CPlayer:New(), 0)"), "");
    EXPECT_EQ(Eval("same:GetAllPlayerMgr()"), "");
    EXPECT_EQ(Eval("same:ChangePlayerID(1, 2)"), "");

    // The shared registry survives a Delete: it is emptied instead.
    ASSERT_TRUE(Run("shared:CreatePlayer(2, 3)\nshared:Delete()")) << m_strError;
    EXPECT_EQ(Eval("shared:GetPlayerAmount(), GetPlayerMgr():GetPlayerAmount()"), "0 0");
    Collect();
}

TEST_F(PlayerMgrClass, RegistriesThatScriptsLeftUndeletedAreFreedAtShutdown)
{
    ASSERT_TRUE(Run("own = CPlayerMgr:New()\n"
                    "other = CPlayerMgr:New()\n"
                    "own:CreatePlayer(1, 3)\n"
                    "other:CreatePlayer(2, 3)\n"
                    "gone = CPlayerMgr:New()\n"
                    "gone:Delete()\n"))
        << m_strError;
    ASSERT_EQ(Root()->GetChildCount(), 2);
    Root()->RemoveAllChildren();
    Collect();
    EXPECT_EQ(CPlayer::GetLiveCount(), 2) << "the registries hold their units";

    DeleteScriptMadeRegistries();
    EXPECT_EQ(CPlayer::GetLiveCount(), 0);
    EXPECT_EQ(ErrorOf("own:GetPlayerAmount()"), "invalid 'self' in function 'GetPlayerAmount'");
    EXPECT_EQ(Eval("other:GetAllPlayerMgr()"), "");
    DeleteScriptMadeRegistries();  // nothing left to free
}

}  // namespace
}  // namespace classtest
