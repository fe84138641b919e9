// The aiming, geometry and debugging globals, and the names bound to do nothing.
#include <string>

#include "Ludrack/world/GameObj.h"
#include "ScriptApiFixture.h"
#include "types/MathConstants.h"
#include "units/PlayerMgr.h"
#include "Ludrack/skills/SkillRangeMgr.h"

namespace {

class ScriptFuncAim : public ScriptApiFixture {
protected:
    // The helper r rounds by floor(x * 1000 + 0.5) / 1000, so 0.70710678 becomes 0.707, and a
    // negative zero comes out as 0. It passes select('#', ...) to unpack so that the count of
    // results stays as it was.
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        // Results rounded to three decimals, so that single-precision noise does not show.
        ASSERT_TRUE(Run("function r(...) local t = {...}\n"
                        "  for i = 1, select('#', ...) do t[i] = math.floor(t[i] * 1000 + 0.5) / 1000 end\n"
                        "  return unpack(t, 1, select('#', ...)) end"))
            << m_strError;
    }
    void TearDown() override
    {
        // The targeting object and the players are shared by the process, so both are cleared
        // after each test, before the base closes the Lua state.
        CSkillRangeMgr::DestroyInstance();
        CPlayerMgr::GetInstance()->DelAllPlayers();
        ScriptApiFixture::TearDown();
    }
};

struct EvalCase {
    const char* expression;
    const char* expected;
};

// The two heading functions truncate the angle, add 90 and take the remainder by 360, which keeps
// the sign of the sum: 270.9 gives 360 and so 0, -100 gives -10. The rotations are quaternions
// with the scalar part first, so 0.707:0:0:0.707 is a quarter turn about z. BitTest counts bits
// from 1: 5 is binary 101, with bit 1 set and bit 2 clear.
TEST_F(ScriptFuncAim, HeadingsRotationsAndBits)
{
    const EvalCase cases[] = {
        {"WorldRotate2RoleRotate(270.9)", "n=1:0"},
        {"RoleRotate2WorldRotate(0)", "n=1:90"},
        {"WorldRotate2RoleRotate(-100)", "n=1:-10"},
        {"WorldRotate2RoleRotate(300)", "n=1:30"},
        // The sum does not wrap: 2147483600 + 90 is 2147483690, remainder 170.
        {"WorldRotate2RoleRotate(2147483600)", "n=1:170"},
        // The angle is truncated to 64 bits (saturating), and the sum taken without wrapping.
        {"WorldRotate2RoleRotate(2^53)", "n=1:122"},
        {"RoleRotate2WorldRotate(2^62)", "n=1:274"},
        {"WorldRotate2RoleRotate(-2^62)", "n=1:-94"},
        {"WorldRotate2RoleRotate(1e300)", "n=1:97"},
        {"WorldRotate2RoleRotate(-1e300)", "n=1:-278"},
        {"WorldRotate2RoleRotate(-450)", "n=1:0"},
        {"WorldRotate2RoleRotate(0/0)", "n=1:90"},
        {"WorldRotate2RoleRotate(1, 2)", "n=0"},
        {"r(GetWorldRotateByPoint(0, 0, 0, 1))", "n=1:90"},
        {"r(GetWorldRotateByPoint(0, 0, -1, 0))", "n=1:180"},
        // Shortest arcs: the same direction is the identity; the opposite one a half turn.
        {"r(GetTwoPointPosRotation(5, 5, 0, 5, 1, 0))", "n=4:1:0:0:0"},
        {"r(GetTwoPointPosRotation(0, 0, 0, 0, 5, 0))", "n=4:0:0:0:-1"},
        {"r(GetTwoPointPosRotationByX(0, 0, 0, 3, 0, 0))", "n=4:0:0:0:1"},
        {"r(GetTwoPointPosRotationByZ(0, 0, 0, 0, 0, 2))", "n=4:0:0:1:0"},
        {"r(GetTwoPointPosRotation(0, 0, 0, 1, 0, 0))", "n=4:0.707:0:0:0.707"},
        {"r(GetTargetPosByTwoPointAndDegreeAndLength(1, 1, 0, 11, 1, 0, 90, 5))", "n=3:1:6:0"},
        {"GetTargetPosByTwoPointAndDegreeAndLength(1, 1, 0, 11, 1, 0, 90)", "n=0"},
        {"BitTest(5, 1)", "n=1:1"},
        {"BitTest(5, 2)", "n=1:0"},
        {"BitTest(-1, 32)", "n=1:1"},
        {"BitTest(5, 33)", "n=1:0"},
        {"BitTest(5, 0)", "n=1:0"},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    // Reading the log ends its capture, so this has to follow all the calls.
    EXPECT_NE(LogText().find("BitTest Error: Out of range 33(32)"), std::string::npos);
}

// The path is a flat list of x, y pairs that ends by repeating its first point, and the last pair
// is the point to test. Points on an edge or a corner count as inside, such as 10, 5 on the
// square.
TEST_F(ScriptFuncAim, PointInPathHoldsForConcaveShapesAndTheWholeIntegerRange)
{
    const std::string square = "0, 0, 10, 0, 10, 10, 0, 10, 0, 0";
    // An arrowhead with its notch at (4, 5).
    const std::string dart = "0, 0, 10, 5, 0, 10, 4, 5, 0, 0";
    // The sides of this square are 4294967295 long, so a product of two of them does not fit a
    // signed 64-bit integer.
    const std::string whole = "-2147483648, -2147483648, 2147483647, -2147483648, 2147483647, 2147483647, "
                              "-2147483648, 2147483647, -2147483648, -2147483648";
    // A square 600 wide at the top of the range, where neighbouring floats lie 128 apart, so
    // single precision would blur its edges.
    const std::string corner = "2147483047, 2147483047, 2147483647, 2147483047, 2147483647, 2147483647, "
                               "2147483047, 2147483647, 2147483047, 2147483047";
    const std::string diamond = "0, -2147483648, 2147483647, 0, 0, 2147483647, -2147483648, 0, 0, -2147483648";
    struct Case {
        // Refers to the strings declared above, which must therefore outlive the table.
        const std::string& path;
        const char* point;
        int inside;
    } cases[] = {
        {square, "5, 5", 1},     {square, "10, 5", 1},   {square, "0, 0", 1},  {square, "15, 5", 0},
        {dart, "6, 5", 1},       {dart, "1, 1", 1},      {dart, "4, 5", 1},    {dart, "2, 5", 0},
        {dart, "11, 5", 0},      {whole, "1000, 1000", 1}, {whole, "2147483647, 0", 1},
        {corner, "2147483347, 2147483347", 1},           {corner, "-2147483648, 2147483647", 0},
        {diamond, "2147483647, 2147483647", 0},          {diamond, "-2147483643, 0", 1},
    };
    for (const Case& c : cases) {
        const std::string call = "PtInPolygonARC(" + c.path + ", " + c.point + ")";
        EXPECT_EQ(Eval(call), "n=1:" + std::to_string(c.inside)) << call;
    }
    // A lone coordinate leaves the point without its y, so no value is returned.
    EXPECT_EQ(Eval("PtInPolygonARC(" + square + ", 5)"), "n=0");
}

// The result is the position plus the facing times the length. Unturned, the unit faces (0, -1,
// 0), so 10 ahead of (1, 2, 3) is (1, -8, 3).
TEST_F(ScriptFuncAim, PointAheadOfAUnitFollowsItsFacing)
{
    ref_ptr<CPlayer> unit(new CPlayer());
    unit->SetPos(1, 2, 3);
    CPlayerMgr::GetInstance()->AddPlayer(7, unit.get());
    EXPECT_EQ(Eval("r(GetTargetPosByFaceToLength(10, 7))"), "n=3:1:-8:3");
    unit->SetRotate(0, 0, PI / 2);  // facing turned a quarter: (0, -1, 0) becomes (1, 0, 0)
    EXPECT_EQ(Eval("r(GetTargetPosByFaceToLength(10, 7))"), "n=3:11:2:3");
    EXPECT_EQ(Eval("GetTargetPosByFaceToLength(10, 8)"), "n=0") << "no such unit";
}

TEST_F(ScriptFuncAim, TargetingTakesItsValuesWholeAndItsUnitListFresh)
{
    CSkillRangeMgr* targeting = CSkillRangeMgr::GetInstance();
    // A copy from before the calls, to compare with after the refused one.
    const SkillRangeDivisors start = targeting->GetDivisors();
    // The first six numbers are valid, yet none may be stored: all seven are tested before the
    // first is taken.
    Eval("SetSkillRangeCircleParam(1, 2, 3, 4, 5, 6, 'x')");
    EXPECT_EQ(targeting->GetDivisors().m_fCircle, start.m_fCircle) << "a string as the seventh changes none";
    EXPECT_EQ(targeting->GetDivisors().m_fArrowLength, start.m_fArrowLength);
    // An eighth argument is ignored. The 1 and the 7 are checked in the first and the last place
    // to show that the order is kept.
    Eval("SetSkillRangeCircleParam(1, 2, 3, 4, 5, 6, 7, 'surplus')");
    EXPECT_EQ(targeting->GetDivisors().m_fCircle, 1.0f);
    EXPECT_EQ(targeting->GetDivisors().m_fSector6Width, 7.0f);

    // Both units exist in the manager, so 4 missing from the result below can only come from how
    // the list is read.
    for (uint64_t id : {3u, 4u}) {
        ref_ptr<CPlayer> unit(new CPlayer());
        unit->SetInfo(2007, 100);
        CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
    }
    // Reading stops at the entry that is no number, so 3 is taken and the 4 behind it is not
    // reached.
    Eval("GetInSkillPlayer({3, 'x', 4}, 3)");
    EXPECT_EQ(targeting->GetTintedIds(), (std::vector<uint64_t>{3}));
    Eval("GetInSkillPlayer('x', 1)");
    EXPECT_TRUE(targeting->GetTintedIds().empty()) << "emptied before the tests";

    Eval("StartSkill(2, 500, 1, 0.5, 1)");
    EXPECT_TRUE(targeting->IsActive());
    EXPECT_EQ(targeting->GetMode(), 2);
    Eval("EndSkillRangeShow()");
    EXPECT_FALSE(targeting->IsActive());
    EXPECT_EQ(targeting->GetMode(), 0);
}

TEST_F(ScriptFuncAim, DebugSwitchesReachTheWorld)
{
    CGameObj* world = CGameObj::Instance();
    Eval("DrawHittedBoxSetValue(1.9)");
    EXPECT_EQ(world->m_nDrawHitBox, 1);
    // This switch reads Lua's truth value, where 0 is true and a missing argument is false. The
    // click-range switch below reads a number instead, so there 0 turns it off.
    Eval("ShowMousePos(0)");
    EXPECT_TRUE(world->m_bShowMousePos) << "a number is true, whatever its value";
    Eval("ShowMousePos()");
    EXPECT_FALSE(world->m_bShowMousePos);
    Eval("SetMouseClickRangeSkillEffectDisPlay(2)");
    EXPECT_TRUE(world->m_bClickRangeEffect);
    Eval("SetMouseClickRangeSkillEffectDisPlay(0)");
    EXPECT_FALSE(world->m_bClickRangeEffect);
}

TEST_F(ScriptFuncAim, DetailLogCountsLiveObjects)
{
    ref_ptr<CPlayer> unit(new CPlayer());
    // Counted while the new unit is alive, so the logged amount is compared with the real count at
    // that moment.
    const int players = CPlayer::GetLiveCount();
    ASSERT_TRUE(Run("SysDetailLog()")) << m_strError;
    // Taken once into a string, because LogText ends the capture.
    const std::string log = LogText();
    const size_t app = log.find("app....");
    const size_t player = log.find("Player Amount:" + std::to_string(players));
    const size_t phys = log.find("Phys Amount:");
    const size_t platform = log.find("platform....");
    // The comparisons also catch missing entries: npos is the largest size_t, so a lost player or
    // phys line is not below the next position. A lost platform line would pass them, hence the
    // separate check at the end.
    ASSERT_NE(app, std::string::npos) << log;
    EXPECT_LT(app, player) << log;
    EXPECT_LT(player, phys) << log;
    EXPECT_LT(phys, platform) << log;
    EXPECT_NE(platform, std::string::npos);
}

}  // namespace
