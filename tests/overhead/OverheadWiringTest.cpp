/*
 * Checks the overhead display as the running program uses it: drawn by the engine's own render
 * through the world object, and configured from system.ini. The first test renders three frames of
 * one scene and changes the world's switches between them. The second replaces the display
 * instance and loads it first without a settings file, then with one that names only some keys.
 */
#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/shell/GameWnd.h"
#include "OverheadFixture.h"
#include "fog/WarfogState.h"
#include "support/OpenFog.h"
#include "support/TestFiles.h"
#include "units/LocalHero.h"
#include "zeph_terrain.h"

namespace overheadtest {
namespace {

class OverheadWiring : public OverheadTest {
protected:
    void TearDown() override
    {
        // The first test sets both globals; clearing them before the base TearDown keeps its
        // terrain from being reached by the teardown or a later test.
        SetWarfogState(nullptr);
        SetCurrentTerrain(nullptr);
        OverheadTest::TearDown();
    }
    // One engine render: the GUI's render-started event reaches the world's callback.
    static std::vector<Tessaryn::OverlayItem> Render()
    {
        zeph::GetSystem()->Show();
        // Reads the finished frame's record instead of calling DrawHeadTops, so items appear only
        // if the render itself led to the display. The vector is returned by value and stays valid
        // over later renders.
        return zeph::GetSystem()->GetDrawRecord().overlay;
    }
};

TEST_F(OverheadWiring, TheEngineRenderDrawsBarsNumbersAndLinesThroughTheWorld)
{
    ref_ptr<zeph::CTerrain> terrain(new zeph::CTerrain(new zeph::CHeightMap(8, 8, 1.0f, 0.0f, 0.0f)));
    SetCurrentTerrain(terrain.get());
    gctest::SetOpenFogState(terrain.get());  // the map's fog state exists; every unit is in view
    AddUnit(10, {0, 100, 0}, 1, 1, 500, 1000);
    AddUnit(11, {8, 100, 0}, 2, 2, 30, 60);
    SetLocalHeroId(10);
    m_pHeadTops->AddImageStringInPlayer(2, 11, "7");
    // The clock does not move during this test, so the duration of 1000 never runs out and the
    // line is still there in the third frame.
    m_pHeadTops->AddImageString(2, 300, 200, "Hit", 1000, 0);

    auto items = Render();
    EXPECT_EQ(Named(items, "NewBlood/BloodBlue").size(), 2u) << "the local hero, in its group and on top";
    EXPECT_EQ(Named(items, "NewBlood/Blood_SoldierRed").size(), 1u);
    EXPECT_EQ(Named(items, "7").size(), 1u);
    EXPECT_EQ(Named(items, "Hit").size(), 1u);

    // The debug views: the hit box around each unit's screen point, the mouse position.
    CGameObj* world = CGameObj::Instance();
    world->m_bHitBoxRender = true;
    world->m_bShowMousePos = true;
    g_nMouseX = 12;
    g_nMouseY = 34;
    items = Render();
    size_t boxes = 0;
    for (const Tessaryn::OverlayItem& item : items)
        if (item.kind == Tessaryn::OverlayItem::kRect && item.colour == 0xFF00FF00u) ++boxes;
    EXPECT_EQ(boxes, 2u);
    EXPECT_EQ(Named(items, "50.0").size(), 2u * 4u) << "four values per unit";
    bool mouseShown = false;
    // A position of 0 from rfind with start 0 means the name begins with this text. The world
    // coordinates after it are left unchecked.
    for (const Tessaryn::OverlayItem& item : items)
        mouseShown |= item.name.rfind("Screen(12, 34), World(", 0) == 0 && item.area.left == 12;
    EXPECT_TRUE(mouseShown);
    world->m_bHitBoxRender = false;
    world->m_bShowMousePos = false;

    // The overhead-bars switch leaves the numbers and lines on.
    CGameObj::Instance()->m_bShowBlood = false;
    // The switch can stay off, because TearDown destroys the world object that holds it.
    items = Render();
    EXPECT_TRUE(Named(items, "NewBlood/BloodBlue").empty());
    EXPECT_EQ(Named(items, "7").size(), 1u);
    EXPECT_EQ(Named(items, "Hit").size(), 1u);
}

TEST_F(OverheadWiring, SettingsComeFromTheFileOrKeepTheirConstructionValues)
{
    // Construction values: no names, no numbers shown, a step in every frame.
    CHeadTopMgr::DestroyInstance();
    // SetUp has already read the file defaults into the first instance, so a new one is needed to
    // see construction values. From here on the test has to use this pointer, as m_pHeadTops still
    // refers to the destroyed instance.
    CHeadTopMgr* fresh = CHeadTopMgr::GetInstance();
    fresh->LoadHeadTopSettings();
    EXPECT_EQ(fresh->m_nSwitch, 0);
    EXPECT_EQ(fresh->m_nTitleSwitch, 0);
    EXPECT_EQ(fresh->m_nRefreshSpeed, 0);
    EXPECT_EQ(fresh->m_nShowBloodType, 0);
    EXPECT_EQ(fresh->m_Styles[CHeadTopMgr::kBloodStyle].initSize, 1.0f);
    EXPECT_EQ(fresh->m_Styles[CHeadTopMgr::kBloodStyle].continueTime, 1000);
    EXPECT_EQ(fresh->m_Styles[CHeadTopMgr::kBloodStyle].upSpeed, 0.0f);
    EXPECT_EQ(fresh->GetLayoutValue(9), 106);
    EXPECT_NE(fresh->m_pImages[1], nullptr) << "images are fetched without the file";
    EXPECT_EQ(fresh->m_pImages[19], nullptr);

    gctest::WriteFile(m_strWork + "data/game/ini/system.ini",
                      "[showblood]\ntype=3\nrefresh_speed=50\n[showname]\nSelfCampColor=0xff123456\n"
                      "OtherCampColor=zz\n[ShowMoneyParams]\nup_speed=0.5\ncontinue_time=3000\n");
    // With a file present, each key it leaves out takes the file's default and not the earlier
    // value: m_nSwitch goes from 0 to 1 although [showname] does not set it.
    fresh->LoadHeadTopSettings();
    EXPECT_EQ(fresh->m_nShowBloodType, 3);
    EXPECT_EQ(fresh->m_nRefreshSpeed, 50);
    EXPECT_EQ(fresh->m_nSwitch, 1) << "the file's default";
    EXPECT_EQ(fresh->m_uSelfCampColor, 0xFF123456u) << "parsed once at load";
    EXPECT_EQ(fresh->m_uOtherCampColor, 0u) << "an unreadable colour is transparent";
    EXPECT_EQ(fresh->m_uTitleNameColor, 0xFFFF0000u);
    EXPECT_EQ(fresh->m_Styles[CHeadTopMgr::kMoneyStyle].upSpeed, 0.5f);
    EXPECT_EQ(fresh->m_Styles[CHeadTopMgr::kMoneyStyle].continueTime, 3000);
    EXPECT_EQ(fresh->m_Styles[CHeadTopMgr::kMoneyStyle].colour, 0xFFFFE139u);
    EXPECT_EQ(fresh->m_Styles[CHeadTopMgr::kBloodStyle].alphaSpeed, 0x2F000000u);
    EXPECT_STREQ(fresh->m_Styles[CHeadTopMgr::kExpCrueStyle].font.c_str(), "DejaVuSans-20");

    // The negative value is refused and the switch keeps the 1 that loading the file gave it.
    EXPECT_FALSE(fresh->SetTitleSwitch(-1));
    EXPECT_EQ(fresh->m_nTitleSwitch, 1);
}

}  // namespace
}  // namespace overheadtest
