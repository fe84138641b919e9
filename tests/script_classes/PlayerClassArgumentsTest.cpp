// Each argument of the unit methods that take several reaches its own place.
#include <cstdio>

#include "ScriptClassesFixture.h"

namespace classtest {
namespace {

using PlayerClassArguments = ScriptClassesTest;

std::string Scale(const CPlayer& unit)
{
    const zeph::Vector3 s = unit.GetScale();
    char text[64];
    std::snprintf(text, sizeof text, "%g %g %g", s.x, s.y, s.z);
    return text;
}

TEST_F(PlayerClassArguments, EdgeEffectTurnsTheFlashOnAndOff)
{
    ASSERT_TRUE(Run("u = GetPlayerMgr():CreatePlayerByConfig(42, 12)")) << m_strError;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(42);
    ASSERT_TRUE(unit);
    struct Row {
        const char* call;
        uint8_t flash;
    };
    const Row rows[] = {{"u:SetEdgeEffect(true)", 1}, {"u:SetEdgeEffect(false)", 0},
                        {"u:SetEdgeEffect(true, false)", 1}, {"u:SetEdgeEffect(nil, true)", 0}};
    for (const Row& row : rows) {
        ASSERT_TRUE(Run(row.call)) << m_strError;
        EXPECT_EQ(unit->m_bEdgeFlash, row.flash) << row.call;
    }
}

// Time first, then x, y and z: the scale moves linearly to the target over the time.
TEST_F(PlayerClassArguments, ChgScaleTakesItsTimeAndEachAxis)
{
    ASSERT_TRUE(Run("u = GetPlayerMgr():CreatePlayerByConfig(42, 12)")) << m_strError;
    ref_ptr<CPlayer> unit = CPlayerMgr::GetInstance()->GetPlayerById(42);
    ASSERT_TRUE(unit);
    ASSERT_EQ(Scale(*unit), "1 1 1");
    ASSERT_TRUE(Run("u:SetChgScale(200, 3, 5, 9)")) << m_strError;
    Frame(100);
    EXPECT_EQ(Scale(*unit), "2 3 5");
    Frame(100);
    EXPECT_EQ(Scale(*unit), "3 5 9");
    Frame(100);
    EXPECT_EQ(Scale(*unit), "3 5 9");
}

}  // namespace
}  // namespace classtest
