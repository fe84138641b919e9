/*
 * Calls the script globals that work on units by id, the local hero, the control unit, hero
 * outlines, jumps and model loading progress, and checks the outcome on the C++ objects or in the
 * returned text. The tests register their units in the shared CPlayerMgr, where the globals look
 * them up. Many calls pass a wrong number of arguments or an id without a unit and must do
 * nothing, without raising an error. Ids near the top of the 32-bit range show whether a global
 * widens a number with its sign or with zeros.
 */
#include "Ludrack/view/CursorCtrl.h"
#include "core/LooseFiles.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/RoleInfoMgr.h"
#include "ScriptClassesFixture.h"
#include "units/LocalHero.h"

namespace classtest {
namespace {

class UnitGlobals : public ScriptClassesTest {
protected:
    // Registers a living unit. The role type picks the section of RoleInfo.ini whose FileSize
    // weighs the unit's models in the progress test.
    ref_ptr<CPlayer> Unit(uint64_t id, int kind = 1, int camp = 0, int roleType = 0)
    {
        ref_ptr<CPlayer> unit(new CPlayer());
        unit->SetInfo(2101, kind);
        unit->SetInfo(1044, camp);
        unit->SetInfo(2007, 100);
        unit->SetInfo(1043, roleType);
        unit->SetID(id);
        CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
        return unit;
    }

    // A model resource of the unit, loaded (the file exists) or not.
    void Hold(CPlayer* unit, const std::string& file, bool loaded)
    {
        // WriteIni starts in data/game/, so "../hero.mdl" lands in data/, where the load below
        // looks for it.
        if (loaded) WriteIni("../" + file, "model");
        ref_ptr<zeph::FileRes> resource = zeph::loadResFile(("data/" + file).c_str(), 0);
        // The state must be settled right after the load, since the expected percentages depend on
        // it. A failure here leaves only this helper, not the calling test.
        ASSERT_EQ(resource->isReady(), loaded);
        CPlayerMgr::GetInstance()->AddResHold(resource.get(), unit);
    }

    // Counts the entries still held, which shows what a progress query has dropped.
    size_t Holds()
    {
        CPlayerMgr::ResHoldMap holds;
        CPlayerMgr::GetInstance()->GetResHoldMap(holds);
        return holds.size();
    }
};

TEST_F(UnitGlobals, TheLocalHeroAndSingleUnitsById)
{
    ref_ptr<CPlayer> seven = Unit(7);
    // This id is -2 in 64 bits. Widening the 32-bit value 0xFFFFFFFE with its sign reaches it;
    // filling with zeros does not.
    ref_ptr<CPlayer> big = Unit(0xFFFF'FFFF'FFFF'FFFEull);
    // Only the first call takes effect: 0, a table and a second argument all leave 7 as the hero.
    // SetChgColor names no unit, and its colour shows on that hero.
    ASSERT_TRUE(Run("SetHeroIDTo(7)\nSetHeroIDTo(0)\nSetHeroIDTo({})\nSetHeroIDTo(8, 9)\nSetChgColor(1, 2)")) << m_strError;
    EXPECT_EQ(GetLocalHeroId(), 7u);
    EXPECT_EQ(GetHeroPlayer().get(), seven.get());
    EXPECT_EQ(seven->GetColor().b, 1.0f);
    EXPECT_EQ(seven->GetColor().r, 0.0f);
    EXPECT_EQ(seven->GetColor().a, 1.0f);

    // GetPlayer widens with the sign, GetPlayerCurCmdType with a zero upper half.
    EXPECT_EQ(Eval("GetPlayer(7):GetID(), GetPlayer(-2):GetID(), GetPlayer(4294967294):GetID()"), "7 -2 -2");
    // select('#') counts the results, which tells no value at all from a returned nil.
    EXPECT_EQ(Eval("select('#', GetPlayer(9)), select('#', GetPlayer()), select('#', GetPlayer(7, 1))"), "0 0 0");
    // An id without a unit still gives 0, while the call without an id below gives no value.
    EXPECT_EQ(Eval("GetPlayerCurCmdType(7), GetPlayerCurCmdType(-2), GetPlayerCurCmdType(9)"), "0 0 0");
    EXPECT_EQ(Eval("GetPlayerCurCmdType()"), "");
    EXPECT_EQ(Eval("GetPlayerAmount(), GetPlayerMgr():GetPlayerAmount(), type(GetGameObj())"), "2 2 userdata");

    // The box height; a unit without a finite box counts as the default unit box.
    seven->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(0, 0, 1.5f), zeph::Vector3(1, 1, 4)));
    // The height of unit 7 is 4 - 1.5 = 2.5; the other unit never got a box and counts as 1 high.
    EXPECT_EQ(Eval("GetPlayerBoundBox(7), GetPlayerBoundBox(-2)"), "2.5 1");
    EXPECT_EQ(Eval("GetPlayerBoundBox(9)"), "");

    // Turned from the forward axis (0, -1, 0) toward the point.
    seven->SetPos(10, 10, 0);
    // From (10, 10) the point lies along (0, -1), already the forward axis, so the rotation is the
    // identity. The next point lies along (1, 0).
    ASSERT_TRUE(Run("SetPlayerRotateByPos(7, 10, -90, 0)")) << m_strError;
    EXPECT_EQ(seven->GetRotate(), zeph::Quaternion());
    ASSERT_TRUE(Run("SetPlayerRotateByPos(7, 20, 10, 0)")) << m_strError;
    const zeph::Vector3 forward = seven->GetRotate() * zeph::Vector3(0, -1, 0);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);

    // A timed scale change; four numbers or an unknown unit do nothing.
    ASSERT_TRUE(Run("SetChgScale(7, 100, 2, 2, 2)\nSetChgScale(-2, 100, 3, 3)\nSetChgScale(9, 100, 3, 3, 3)"))
        << m_strError;
    // One frame of 200 ms outlasts the 100 ms change, so the scale has reached its final value.
    Frame(200);
    EXPECT_EQ(seven->GetScale(), zeph::Vector3(2, 2, 2));
    EXPECT_EQ(big->GetScale(), zeph::Vector3(1, 1, 1));
}

TEST_F(UnitGlobals, TheControlUnitIdGoesToTheCursorWhateverItIsAndNamesTheUnitWhenNotZero)
{
    ref_ptr<CPlayer> seven = Unit(7);
    ASSERT_TRUE(Run("SetControlPlayerIDTo(7)")) << m_strError;
    EXPECT_EQ(GetCursorController()->GetControlUnitId(), 7u);
    // The 0 reaches the cursor but names no unit, so unit 7 stays the control unit. Had the call
    // with two arguments been taken, the cursor would hold 8.
    ASSERT_TRUE(Run("SetControlPlayerIDTo(0)\nSetControlPlayerIDTo(8, 9)\nSetControlPlayerIDTo('x')")) << m_strError;
    EXPECT_EQ(GetCursorController()->GetControlUnitId(), 0u);
    EXPECT_EQ(GetControlPlayer().get(), seven.get());
    ASSERT_TRUE(Run("SetControlPlayerIDTo(-2)")) << m_strError;
    EXPECT_EQ(GetCursorController()->GetControlUnitId(), 0xFFFF'FFFEull);  // zero upper half
    // No unit is registered under this id; it is stored all the same.
    EXPECT_EQ(GetControlPlayerId(), 0xFFFF'FFFEu);
}

TEST_F(UnitGlobals, TheHeroEdgeSwitchOutlinesShownHeroesOrTakesEveryOutlineOff)
{
    ref_ptr<CPlayer> hero = Unit(1, 1);
    ref_ptr<CPlayer> hidden = Unit(2, 1);
    hidden->SetVisible(false);
    ref_ptr<CPlayer> creep = Unit(3, 2);
    // The width 0.5 differs from the 0.04 the switch sets, so a changed creep outline would show.
    creep->SetEdgeInfo(zeph::ColourValue(1, 0, 0, 1), 0.5f);

    ASSERT_TRUE(Run("SetHeroEdgeSwitch(1)")) << m_strError;
    EXPECT_EQ(GetCursorController()->GetHeroEdgeMode(), 1);
    EXPECT_TRUE(hero->IsEdgeEnabled());
    EXPECT_EQ(hero->GetEdgeColour().a, 0.3f);
    EXPECT_EQ(hero->GetEdgeColour().r + hero->GetEdgeColour().g + hero->GetEdgeColour().b, 0.0f);
    EXPECT_EQ(hero->GetEdgeWidth(), 0.04f);
    EXPECT_FALSE(hidden->IsEdgeEnabled());
    EXPECT_EQ(creep->GetEdgeWidth(), 0.5f);  // not a hero: left as it was

    // Another value is stored and changes no outline; a wrong call changes nothing.
    ASSERT_TRUE(Run("SetHeroEdgeSwitch(2)\nSetHeroEdgeSwitch()\nSetHeroEdgeSwitch(0, 0)")) << m_strError;
    // Had the call with two zeros been taken, the mode would be 0 and the outlines gone.
    EXPECT_EQ(GetCursorController()->GetHeroEdgeMode(), 2);
    EXPECT_TRUE(hero->IsEdgeEnabled());
    EXPECT_TRUE(creep->IsEdgeEnabled());

    ASSERT_TRUE(Run("SetHeroEdgeSwitch(0)")) << m_strError;
    EXPECT_EQ(GetCursorController()->GetHeroEdgeMode(), 0);
    EXPECT_FALSE(hero->IsEdgeEnabled());
    // Switching off also removes the outline that the switch did not set.
    EXPECT_FALSE(creep->IsEdgeEnabled());
}

TEST_F(UnitGlobals, AJumpIsAddedForTheSignWidenedIdOfExactlyThreeNumbers)
{
    ref_ptr<CPlayer> big = Unit(0xFFFF'FFFF'FFFF'FFFEull);
    // Differs from the unit above only in the upper half of its id, so a jump landing here would
    // mean widening with zeros.
    ref_ptr<CPlayer> low = Unit(0xFFFF'FFFEull);
    ref_ptr<CPlayer> seven = Unit(7);
    ASSERT_TRUE(Run("AddPlayerJump(4294967294, 8, 1000)\nAddPlayerJump(7, 8)\nAddPlayerJump(7, 8, 1000, 1)\n"
                    "AddPlayerJump(9, 8, 1000)"))
        << m_strError;
    EXPECT_EQ(big->GetInfoInt(2143), 1);
    EXPECT_EQ(low->GetInfoInt(2143), 0);
    EXPECT_EQ(seven->GetInfoInt(2143), 0);
}

TEST_F(UnitGlobals, ModelProgressWeighsTheModelsTheLocalPlayerWillSee)
{
    WriteIni("ini/RoleInfo.ini", "[1]\nFileSize=500\n[2]\nFileSize=250\n[3]\nFileSize=100\n");
    ASSERT_TRUE(GetRoleInfoMgr()->Load());
    ref_ptr<CPlayer> hero = Unit(1, 1, 0, 1);
    EXPECT_EQ(Eval("GetInGameLoadModelProgress()"), "-1");  // no local hero yet
    SetLocalHeroId(1);
    CGameObj::Instance();  // made up front, as in the running module
    // SetUp turned loose files on, and with them on the progress is -1, as the end of this test
    // shows.
    g_bLooseFiles = false;
    Hold(hero.get(), "hero.mdl", true);
    // 500 of a total below 700: measured against 874.
    EXPECT_EQ(Eval("GetInGameLoadModelProgress()"), "57");

    ref_ptr<CPlayer> tower = Unit(2, 8, 0, 1);
    Hold(tower.get(), "tower.mdl", false);
    // The total is now 1000, no longer below 700, so it is used as it is: 500 / 1000.
    EXPECT_EQ(Eval("GetInGameLoadModelProgress()"), "50");

    // A creep is skipped and kept; heroes of the other camp and dead units leave the map.
    ref_ptr<CPlayer> creep = Unit(3, 3, 0, 3);
    // Were the creep counted, its 100 would raise the later total to 1350 and give 55 instead of
    // 60.
    Hold(creep.get(), "creep.mdl", false);
    ref_ptr<CPlayer> enemy = Unit(4, 1, 1, 1);
    Hold(enemy.get(), "enemy.mdl", false);
    ref_ptr<CPlayer> dead = Unit(5, 9, 0, 1);
    dead->SetInfo(2007, 0);
    Hold(dead.get(), "dead.mdl", false);
    // An unknown role type weighs nothing.
    ref_ptr<CPlayer> unknown = Unit(6, 7, 0, 77);
    Hold(unknown.get(), "unknown.mdl", false);
    ref_ptr<CPlayer> small = Unit(7, 7, 0, 2);
    Hold(small.get(), "small.mdl", true);
    EXPECT_EQ(Holds(), 7u);
    EXPECT_EQ(Eval("GetInGameLoadModelProgress()"), "60");  // (500 + 250) / 1250
    // The query itself removed the enemy's and the dead unit's entries, so asking for the progress
    // changes the map.
    EXPECT_EQ(Holds(), 5u);

    ASSERT_TRUE(Run("ClearGameLoadModelProgress()")) << m_strError;
    EXPECT_EQ(Holds(), 0u);
    // An empty map gives 0, which stays distinct from the -1 for no progress to report.
    EXPECT_EQ(Eval("GetInGameLoadModelProgress()"), "0");
    CGameObj::Instance();  // made up front, as in the running module
    g_bLooseFiles = true;
    EXPECT_EQ(Eval("GetInGameLoadModelProgress()"), "-1");
}

}  // namespace
}  // namespace classtest
