#include <cmath>

#include "OverheadFixture.h"
#include "units/PlayerMgr.h"

namespace overheadtest {
namespace {

class FloatingNumbers : public OverheadTest {
protected:
    // One frame at now + ms: the numbers' step and drawing; the texts drawn.
    std::vector<Tessaryn::OverlayItem> Frame(DWORD ms)
    {
        s_uNow += ms;
        TakeOverlay();
        m_pHeadTops->DrawFloatingNumbers();
        return TakeOverlay();
    }
    std::list<FloatingNumber>& Numbers(uint64_t id) { return m_pHeadTops->m_mapFloatingNumbers[id]; }
};

TEST_F(FloatingNumbers, DamageRisesSlowsSinksAndFadesOnSteps)
{
    AddUnit(5, {0, 100, 0}, 2, 1, 100, 100);
    m_pHeadTops->AddImageStringInPlayer(2, 5, "120");
    ASSERT_EQ(Numbers(5).size(), 1u);
    const float start = Numbers(5).front().z;
    EXPECT_FLOAT_EQ(start, 3.0f) << "box height 2 and the default bar height";

    // Steps every 31 ms (refresh_speed 30): up by 0.33, 0.21, 0.09, then still, then down by
    // 0.01 more on every step.
    const float moves[] = {0.33f, 0.21f, 0.09f, 0.0f, -0.01f, -0.02f};
    float z = start;
    for (float move : moves) {
        Frame(31);
        ASSERT_EQ(Numbers(5).size(), 1u);
        z += move;
        EXPECT_NEAR(Numbers(5).front().z, z, 1e-4f) << move;
    }
    // A frame that is not a step moves nothing, but draws.
    const auto drawn = Frame(5);
    EXPECT_NEAR(Numbers(5).front().z, z, 1e-4f);
    ASSERT_EQ(Named(drawn, "120").size(), 1u);
    EXPECT_EQ(Named(drawn, "120")[0].colour, 0xFFFF0000u) << "not faded yet";

    // From 700 ms it fades by 0x2f000000 per step; after the fifth fade step it is removed,
    // before its 1000 ms lifetime.
    s_uNow = Numbers(5).front().created + 699;
    Frame(0);
    EXPECT_EQ(Numbers(5).front().alphaTaken, 0u);
    int fadeSteps = 0;
    while (m_pHeadTops->m_mapFloatingNumbers.count(5) && fadeSteps < 10) {
        Frame(31);
        if (m_pHeadTops->m_mapFloatingNumbers.count(5)) fadeSteps = static_cast<int>(Numbers(5).front().alphaTaken / 0x2f000000u);
        else break;
    }
    EXPECT_EQ(fadeSteps, 5);
    EXPECT_FALSE(m_pHeadTops->m_mapFloatingNumbers.count(5));
    EXPECT_LT(s_uNow - 100000, 1000u);
}

TEST_F(FloatingNumbers, TypesStylesAndTheShowSetting)
{
    AddUnit(5, {0, 100, 0}, 2, 1, 100, 100);
    m_pHeadTops->AddImageStringInPlayer(1, 5, "50");
    m_pHeadTops->AddImageStringInPlayer(3, 5, "nothing");  // an unknown type adds nothing
    m_pHeadTops->AddImageStringInPlayer(2, 77, "12");      // no such unit
    ASSERT_EQ(Numbers(5).size(), 1u);
    EXPECT_STREQ(Numbers(5).front().text.c_str(), "50G");
    EXPECT_EQ(Numbers(5).front().colour, 0xFFFFE139u);
    EXPECT_FALSE(m_pHeadTops->m_mapFloatingNumbers.count(77));

    // With type 3 damage is neither drawn nor moved; healing is.
    m_pHeadTops->m_mapFloatingNumbers.clear();
    m_pHeadTops->SetShowBloodType(3);
    AddUnit(6, {5, 100, 0}, 2, 1, 100, 100);
    m_pHeadTops->AddImageStringInPlayer(2, 5, "99");
    m_pHeadTops->AddImageStringInPlayer(5, 6, "40");
    const float damageZ = Numbers(5).front().z, healZ = Numbers(6).front().z;
    const auto items = Frame(31);
    EXPECT_TRUE(Named(items, "99").empty());
    EXPECT_EQ(Named(items, "40").size(), 1u);
    EXPECT_EQ(Numbers(5).front().z, damageZ);
    EXPECT_GT(Numbers(6).front().z, healZ);

    // A unit that is gone takes its numbers with it.
    CPlayerMgr::GetInstance()->DelPlayer(6);
    Frame(31);
    EXPECT_FALSE(m_pHeadTops->m_mapFloatingNumbers.count(6));
}

TEST_F(FloatingNumbers, SecondNumberOfAFrameWaitsForTheFirstsCreation)
{
    AddUnit(5, {0, 100, 0}, 2, 1, 100, 100);
    m_pHeadTops->AddImageStringInPlayer(2, 5, "1");
    m_pHeadTops->AddImageStringInPlayer(2, 5, "2");
    const float secondZ = Numbers(5).back().z;
    for (DWORD t = 0; t < 120; t += 30) {
        const auto items = Frame(30);
        EXPECT_TRUE(Named(items, "2").empty()) << t;
        EXPECT_EQ(Numbers(5).back().z, secondZ);
    }
    const auto later = Frame(31);  // 151 ms after both were made
    EXPECT_EQ(Named(later, "2").size(), 1u);
    EXPECT_TRUE(Numbers(5).back().started);
}

TEST_F(FloatingNumbers, ScreenTextLinesPushOlderOnesUpAndRise)
{
    m_pHeadTops->AddImageString(1, 320, 290, "old", 2000, 0);
    m_pHeadTops->AddImageString(1, 320, 300, "new", 2000, 0);
    std::list<ScreenTextLine>& lines = m_pHeadTops->m_mapTextLines[0];
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.front().y, 270);
    EXPECT_EQ(lines.back().y, 300);

    // Kind 1 rises 3 pixels a frame and shifts its colour; kind 3 goes through a text block.
    m_pHeadTops->AddImageString(3, 100, 100, "</#0xff00ff00>go", 2000, 4);
    TakeOverlay();
    m_pHeadTops->DrawImageStrings();
    auto items = TakeOverlay();
    ASSERT_EQ(Named(items, "new").size(), 1u);
    EXPECT_EQ(Named(items, "new")[0].area.left, 320 - 15);
    EXPECT_EQ(Named(items, "new")[0].colour, 0xFFFFD700u);
    ASSERT_EQ(Named(items, "go").size(), 1u);
    EXPECT_EQ(Named(items, "go")[0].colour, 0xFF00FF00u);
    EXPECT_EQ(Named(items, "go")[0].area.left, 100 - 11) << "centred";
    m_pHeadTops->DrawImageStrings();
    TakeOverlay();
    for (const ScreenTextLine& line : lines)
        if (line.text == "new") {
            EXPECT_EQ(line.y, 70 - 3 - 3) << "pushed above the line added at 100, then risen twice";
        }

    // Past their duration the lines go.
    s_uNow += 2000;
    m_pHeadTops->DrawImageStrings();
    EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace overheadtest
