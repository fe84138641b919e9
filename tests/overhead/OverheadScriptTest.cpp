/*
 * Drives the overhead display through its Lua globals and checks what reaches the display's fields
 * and the overlay. Each test runs on the engine world of OverheadTest plus a Lua state with the
 * script functions registered. One test covers argument counts, truncation and return values; the
 * other sends extreme numbers through layout, text lines and text blocks and expects coordinates
 * held within plus or minus 1e9.
 */
#include <cmath>
#include <cstdint>

#include "Ludrack/view/AutoText.h"
#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "OverheadFixture.h"
#include "support/LuaTestState.h"
#include "units/LocalHero.h"

namespace overheadtest {
namespace {

// The Lua state lives inside the engine's lifetime: it is opened after the base SetUp and closed
// before the base TearDown. Registration gets the address of m_Holder, which as a member outlasts
// the state.
class OverheadScript : public OverheadTest {
protected:
    void SetUp() override
    {
        OverheadTest::SetUp();
        L = luaex_newstate();
        luaL_openlibs(L);
        RegisterScriptFunctions(L, &m_Holder);
    }
    void TearDown() override
    {
        luaex_close(L);
        OverheadTest::TearDown();
    }
    // Returns the shown results, as "n=" with their count and then the values, followed by the
    // error text. A script error therefore makes a comparison with a plain result such as "n=0"
    // fail.
    std::string Eval(const std::string& expression)
    {
        std::string error;
        return gctest::EvalShown(L, expression, error) + error;
    }
    lua_State* L = nullptr;
    ScriptFunc m_Holder;
};

TEST_F(OverheadScript, GlobalsSetTheDisplayAndAddItsTexts)
{
    std::string error;
    ASSERT_TRUE(gctest::RunLua(L, gctest::kLuaShow, error)) << error;
    // Eleven numbers are needed, one per layout value, counted from 1. Fractions are cut towards
    // zero, so 9.9 is stored as 9 and -11.7 as -11.
    EXPECT_EQ(Eval("SetBloodParam(1, 2, 3, 4, 5, 6, 7, 8, 9.9, 10, -11.7)"), "n=0");
    EXPECT_EQ(m_pHeadTops->GetLayoutValue(9), 9) << "truncated";
    EXPECT_EQ(m_pHeadTops->GetLayoutValue(11), -11);
    EXPECT_EQ(Eval("SetBloodParam(5, 2, 3)"), "n=0");
    EXPECT_EQ(m_pHeadTops->GetLayoutValue(1), 1) << "too few arguments change nothing";
    EXPECT_EQ(Eval("SetBloodParam(5, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 'surplus')"), "n=0");
    EXPECT_EQ(m_pHeadTops->GetLayoutValue(1), 5) << "a surplus argument is ignored";

    // A negative value is refused: the call returns false and the switch keeps the 1 it had from
    // the defaults.
    EXPECT_EQ(Eval("SetGameTitleShow(-1)"), "n=1:false");
    EXPECT_EQ(m_pHeadTops->m_nTitleSwitch, 1);
    EXPECT_EQ(Eval("SetGameTitleShow(0)"), "n=1:true");
    EXPECT_EQ(m_pHeadTops->m_nTitleSwitch, 0);
    EXPECT_EQ(Eval("SetGameTitleShow('x')"), "n=1:false");
    // The sign of the number truncated to 64 bits decides; the switch takes that value.
    struct TitleCase {
        const char* value;
        const char* shown;
        int64_t titleSwitch;
    };
    // The order of the rows matters: both negative rows expect 4294967296, left by the row before
    // them, because a refused value changes nothing. The powers of two tell 64 bits from 32: cut
    // to 32 bits, 2^31 would turn negative and be refused, while -2^32 would become 0 and be
    // accepted.
    for (const TitleCase& c : {TitleCase{"2^31", "n=1:true", 2147483648}, {"2^32", "n=1:true", 4294967296},
                               {"-2^32", "n=1:false", 4294967296}, {"-1e300", "n=1:false", 4294967296},
                               {"0/0", "n=1:true", 0}}) {
        EXPECT_EQ(Eval(std::string("SetGameTitleShow(") + c.value + ")"), c.shown) << c.value;
        EXPECT_EQ(m_pHeadTops->m_nTitleSwitch, c.titleSwitch) << c.value;
    }
    EXPECT_EQ(Eval("SetGameTitleShow(1, 2)"), "n=0");
    Eval("SetIDShow(2)");
    EXPECT_EQ(m_pHeadTops->m_nDebugLabelMode, 2);

    AddUnit(5, {0, 100, 0}, 2, 1, 10, 10);
    // The script passes the text before the unit id, the reverse of the C++ method's order. Kind 1
    // puts a "G" behind the text, so '30' is stored as "30G".
    Eval("AddImageStringInPlayer(1, '30', 5)");
    ASSERT_EQ(m_pHeadTops->m_mapFloatingNumbers[5].size(), 1u);
    EXPECT_STREQ(m_pHeadTops->m_mapFloatingNumbers[5].front().text.c_str(), "30G");
    // Here too the text comes second, ahead of x and y, where the C++ method takes it fourth. The
    // line is stored under key 0.
    Eval("AddImageString(4, 'hello', 200, 100, 1500, 2)");
    const ScreenTextLine& line = m_pHeadTops->m_mapTextLines[0].back();
    EXPECT_EQ(line.kind, 4);
    EXPECT_EQ(line.text, "hello");
    EXPECT_EQ(line.x, 200);
    EXPECT_EQ(line.y, 100);
    EXPECT_EQ(line.duration, 1500);
    EXPECT_EQ(line.alignment, 2);

    TakeOverlay();
    Eval("DrawRect(10, 20, 30, 40, 4278255360, true)");
    EXPECT_TRUE(TakeOverlay().empty()) << "the colour is four components";
    // The components 0, 1, 0, 1 run from 0 to 1 and give 0xFF00FF00, the same colour that was
    // passed as the single number 4278255360 above.
    Eval("DrawRect(10, 20, 30, 40, 0, 1, 0, 1, true)");
    const auto items = TakeOverlay();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, Tessaryn::OverlayItem::kRectOutline);
    EXPECT_EQ(items[0].area.right, 40);
    EXPECT_EQ(items[0].colour, 0xFF00FF00u);
}

// Script and settings values at the ends of their ranges reach screen coordinates through one
// saturation: no sum or product overflows, and a coordinate beyond the screen stays beyond it on
// its own side. Rows: the script number (and the same as PerCharWidth from the settings).
TEST_F(OverheadScript, ScreenCoordinatesFromScriptAndSettingsValuesSaturate)
{
    // 1e9 is exactly representable as a float, so the clamped coordinates can be compared for
    // equality.
    constexpr float kLimit = 1e9f;
    const ref_ptr<CPlayer> hero = AddUnit(10, {0, 100, 0}, 1, 1, 1000, 1000);
    AddUnit(20, {0, 100, 0}, 2, 1, 50, 100);
    SetLocalHeroId(10);
    hero->SetStringInfo(1408, "Ayla");
    hero->SetStringInfo(1410, "Iron");
    hero->SetStringInfo(1411, "Hand");
    m_pHeadTops->SetPointedUnitId(10);
    // The creep's fill lies at (sx + layout 7, sy + layout 8): with both 0, at its anchor.
    Eval("SetBloodParam(-28, 4, -54, 1, -28, 15, 0, 0, 106, 6, 0)");
    const auto anchor = Named(DrawBars(), "NewBlood/Blood_SoldierGreen");
    ASSERT_EQ(anchor.size(), 1u);
    const float sx = anchor[0].area.left, sy = anchor[0].area.top;

    struct Row {
        const char* lua;
        int32_t truncated;  // the script number as a 32-bit value
        float perChar;
        // A positive width per character moves the text left and a negative one moves it right,
        // hence the opposite signs. NaN is expected at the left limit as well.
        float nameLeft;  // name and title
    } rows[] = {
        {"-2147483648", INT32_MIN, -2147483648.0f, kLimit},
        {"2147483647", INT32_MAX, 2147483647.0f, -kLimit},
        {"1e31", -1, 1e31f, -kLimit},
        {"0/0", 0, NAN, -kLimit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lua);
        const std::string v = row.lua;
        // Only the two 32-bit extremes pass the limit. For 1e31 the fill moves one pixel left and
        // up from its anchor, and for 0/0 it stays there.
        const auto saturated = [&](float at) {
            return row.truncated == INT32_MIN ? -kLimit : row.truncated == INT32_MAX ? kLimit : at + row.truncated;
        };
        Eval("SetBloodParam(-28, 4, -54, 1, -28, 15, " + v + ", " + v + ", 106, 6, 0)");
        m_pHeadTops->m_fPerCharWidth = row.perChar;
        const auto items = DrawBars();
        const auto fill = Named(items, "NewBlood/Blood_SoldierGreen");
        ASSERT_EQ(fill.size(), 1u);
        EXPECT_EQ(fill[0].area.left, saturated(sx));
        EXPECT_EQ(fill[0].area.top, saturated(sy));
        for (const char* text : {"Ayla", "Iron Hand"}) {
            const auto drawn = Named(items, text);
            ASSERT_FALSE(drawn.empty()) << text;
            EXPECT_EQ(drawn[0].area.left, row.nameLeft) << text;
        }

        // Screen lines: an older line pushed up by a new one, both rising, and a right-aligned
        // text block; two frames of drawing.
        m_pHeadTops->m_mapTextLines.clear();
        // The older line starts at y 0, yet in the INT32_MIN row it must end at the lower limit
        // too, since the new line pushes it up from there.
        Eval("AddImageString(1, 'old', 0, 0, 5000, 0)");
        Eval("AddImageString(1, 'new', 0, " + v + ", 5000, 0)");
        Eval("AddImageString(3, 'ab</#0xff00ff00>cd', " + v + ", " + v + ", 5000, 2)");
        TakeOverlay();
        m_pHeadTops->DrawImageStrings();
        m_pHeadTops->DrawImageStrings();
        for (const ScreenTextLine& line : m_pHeadTops->m_mapTextLines[0]) {
            EXPECT_GE(line.y, -kLimit) << line.text;
            EXPECT_LE(line.y, kLimit) << line.text;
            if (row.truncated == INT32_MIN) {
                EXPECT_EQ(line.y, -kLimit) << line.text;
            }
        }
        const auto overlay = TakeOverlay();
        // The colour tag splits the text into two runs, each drawn once per frame. Two frames give
        // two items, and index 1 is the run in the second frame.
        for (const char* run : {"ab", "cd"}) {
            const auto drawn = Named(overlay, run);
            ASSERT_EQ(drawn.size(), 2u) << run;
            EXPECT_GE(drawn[1].area.left, -kLimit) << run;
            EXPECT_LE(drawn[1].area.left, kLimit) << run;
            if (row.truncated == INT32_MAX) {
                EXPECT_EQ(drawn[1].area.left, kLimit) << run;
            }
        }

        // The advance (half the text size; 0 for -1 and 0) times a run's length, and the runs' sum.
        CAutoText block;
        // For INT32_MAX the advance is 1073741823, and three characters make 3221225469, already
        // more than 32 bits hold before the second run is added. The width has to come out as 1e9.
        // For -1, integer halving gives 0.
        ASSERT_TRUE(block.SetText(0, 0, "abc</#0xff00ff00>def", "", row.truncated, 0));
        EXPECT_EQ(static_cast<float>(block.GetWidth()), row.truncated == INT32_MIN || row.truncated == INT32_MAX
                                                            ? saturated(0.0f) : 0.0f);
    }
}

}  // namespace
}  // namespace overheadtest
