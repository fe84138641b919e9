#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "OverheadFixture.h"
#include "support/LuaTestState.h"

namespace overheadtest {
namespace {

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
    EXPECT_EQ(Eval("SetBloodParam(1, 2, 3, 4, 5, 6, 7, 8, 9.9, 10, -11.7)"), "n=0");
    EXPECT_EQ(m_pHeadTops->GetLayoutValue(9), 9) << "truncated";
    EXPECT_EQ(m_pHeadTops->GetLayoutValue(11), -11);
    EXPECT_EQ(Eval("SetBloodParam(5, 2, 3)"), "n=0");
    EXPECT_EQ(m_pHeadTops->GetLayoutValue(1), 1) << "too few arguments change nothing";
    EXPECT_EQ(Eval("SetBloodParam(5, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 'surplus')"), "n=0");
    EXPECT_EQ(m_pHeadTops->GetLayoutValue(1), 5) << "a surplus argument is ignored";

    EXPECT_EQ(Eval("SetGameTitleShow(-1)"), "n=1:false");
    EXPECT_EQ(m_pHeadTops->m_nTitleSwitch, 1);
    EXPECT_EQ(Eval("SetGameTitleShow(0)"), "n=1:true");
    EXPECT_EQ(m_pHeadTops->m_nTitleSwitch, 0);
    EXPECT_EQ(Eval("SetGameTitleShow('x')"), "n=1:false");
    EXPECT_EQ(Eval("SetGameTitleShow(1, 2)"), "n=0");
    Eval("SetIDShow(2)");
    EXPECT_EQ(m_pHeadTops->m_nDebugLabelMode, 2);

    AddUnit(5, {0, 100, 0}, 2, 1, 10, 10);
    Eval("AddImageStringInPlayer(1, '30', 5)");
    ASSERT_EQ(m_pHeadTops->m_mapFloatingNumbers[5].size(), 1u);
    EXPECT_STREQ(m_pHeadTops->m_mapFloatingNumbers[5].front().text.c_str(), "30G");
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
    Eval("DrawRect(10, 20, 30, 40, 0, 1, 0, 1, true)");
    const auto items = TakeOverlay();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, Tessaryn::OverlayItem::kRectOutline);
    EXPECT_EQ(items[0].area.right, 40);
    EXPECT_EQ(items[0].colour, 0xFF00FF00u);
}

}  // namespace
}  // namespace overheadtest
