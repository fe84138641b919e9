// The map family on a running engine with the sample map's files loose in the work folder: the
// events of a map's creation, its reuse from the cache, its lighting, leaving it, a load that
// ends after the callbacks are gone, the terrain and navigation queries and the minimap.
#include <filesystem>
#include <string>

#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/world/GameObj.h"
#include "core/LooseFiles.h"
#include "Ludrack/map/MapCache.h"
#include "Ludrack/map/MapScene.h"
#include "Ludrack/map/ResCallback.h"
#include "ScriptApiFixture.h"
#include "fog/WarfogState.h"
#include "support/PngPicture.h"
#include "support/TestFiles.h"
#include "zeph.h"

namespace {

// Lua text of a CreateMap call on the sample map with the given map-object, water and effect
// texts, map id, lighting and mask.
std::string CreateMapCall(const std::string& texts, int mapId, const std::string& lighting = "",
                          const std::string& mask = "'data/maps/sample/navgrid.mask'", const std::string& grid = "64, 64")
{
    // The texts, mask and grid are pasted as raw Lua and bring their own quotes, which lets a test
    // pass a wrong type or leave an argument out; only the lighting name is quoted here. With the
    // default grid the call has 17 arguments, the grid being the last two.
    return "CreateMap('data/maps/sample.q7p/terrain.map', " + texts + ", '" + lighting + "', " + std::to_string(mapId) +
           ", " + mask + ", 'data/maps/sample.q7p', 0.12, 0.4, 1, 0, 0, 0, 500, " + grid + ")\n";
}

class ScriptMapTest : public ScriptApiFixture {
protected:
    void SetUp() override
    {
        m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/scriptmap_work");
        // The recursive copy creates its target folder but not the folders above it, so data must
        // exist first.
        std::filesystem::create_directories(m_strWork + "/data");
        std::filesystem::copy(GC_SOURCE_DIR "/data/sample/data/maps", m_strWork + "/data/maps",
                              std::filesystem::copy_options::recursive);
        // The engine starts before the script fixture and TearDown stops it after the fixture, so
        // script values that hold engine objects never outlive the engine.
        ASSERT_TRUE(zeph::system_init(nullptr, 64, 64, false, nullptr, 1, String(m_strWork.c_str()), "engine", nullptr,
                                      true, false, 0));
        SetWorkFolder(String((m_strWork + "/").c_str()));
        ScriptApiFixture::SetUp();
        CGameObj::Instance();  // made up front, as in the running module
        g_bLooseFiles = true;
        // Each handler records its event id with the map id it receives, so Calls() reads as
        // "100003:3 100004:3", in the order the events were fired.
        ASSERT_TRUE(Run("for _, id in ipairs({100001, 100002, 100003, 100004}) do\n"
                        "  _G['On' .. id] = function(mapId) rec(id, mapId) end\n"
                        "  RegisterSystemEvent(id, 'On' .. id)\n"
                        "end\n"))
            << m_strError;
    }
    // Scene, map and callback go first, while the engine that owns their nodes is still running.
    // The map id and the work folder are process-wide and would otherwise reach the next test.
    void TearDown() override
    {
        DestroyMapScene();
        LeaveMapScene();
        DestroyResCallback();
        CGameObj::Destroy();
        SetCurrentMapId(0);
        ScriptApiFixture::TearDown();
        zeph::system_uninit();
        SetWorkFolder(String());
    }
    // The engine's update, where terrain loads report.
    static void EngineUpdate() { zeph::GetSystem()->Process(16); }

    std::string m_strWork;
};

TEST_F(ScriptMapTest, CreateMapEventsByTextsAndTheTerrainReadyOnLoad)
{
    // The rows show how an empty text changes the events. Objects without water give 100003 twice
    // instead of once. With all three empty, 100002 is missing and both 100003 and 100004 come
    // twice.
    const struct {
        const char* texts;
        const char* atOnce;
    } cases[] = {
        {"'', '', ''", "100003:3 100003:3 100004:3 100004:3"},
        {"'objects.xml', 'water.xml', 'effects.xml'", "100002:3 100003:3 100004:3"},
        {"'objects.xml', '', 'effects.xml'", "100002:3 100003:3 100003:3 100004:3"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(CreateMapCall(c.texts, 3))) << m_strError;
        // Read before the engine's update, so 100001 must not be in the list yet: it belongs to
        // the terrain load, which has not reported.
        EXPECT_EQ(Calls(), c.atOnce) << c.texts;
        ASSERT_TRUE(Run("calls = {}"));
        EngineUpdate();
        EXPECT_EQ(Calls(), "100001:3") << c.texts << ": the terrain reports in the engine's update";
        ASSERT_NE(GetWarfogState(), nullptr);
        EXPECT_EQ(GetWarfogState()->Width(), 64);
        // Every row uses map id 3. Leaving the map empties the cache; otherwise the next row would
        // find its terrain there and 100001 would arrive during CreateMap.
        LeaveMapScene();
        ASSERT_TRUE(Run("calls = {}"));
    }
}

TEST_F(ScriptMapTest, ArgumentsSixteenAndSeventeenMustBeNumbersAndAnEmptyMaskTakesTheDefault)
{
    ASSERT_TRUE(Run(CreateMapCall("'', '', ''", 3, "", "''", "'64', 64")));  // a numeric string passes
    ASSERT_TRUE(Run(CreateMapCall("'', '', ''", 4, "", "''", "'x', 64")));
    // Only 16 arguments here, so the seventeenth is absent rather than of the wrong type; it is
    // refused in the same way.
    ASSERT_TRUE(Run(CreateMapCall("'', '', ''", 5, "", "''", "64")));
    // Run succeeds for the refused calls as well, so the events are what tell them apart: no id 4
    // or 5 appears.
    EXPECT_EQ(Calls(), "100003:3 100003:3 100004:3 100004:3") << "only the map with two numbers is made";
    EXPECT_STREQ(CGameObj::Instance()->m_strMaskPath.c_str(), kDefaultNavMaskPath);
    // count() is used because operator[] would itself insert the missing entry.
    EXPECT_EQ(GetMapCache().count(4), 0u);
}

TEST_F(ScriptMapTest, AMapCreatedAgainComesFromTheCacheUnderItsOwnIdWhateverThePacksId)
{
    // Current id 5 and map id 7 differ on purpose: a cache keyed by the current id would fail the
    // lookup of 7 below.
    ASSERT_TRUE(Run("LoadMapQ7P('data/maps/sample.q7p', 5)"));  // another id than the map's
    ASSERT_TRUE(Run(CreateMapCall("'', '', ''", 7)));
    EngineUpdate();
    zeph::CTerrain* first = GetCurrentTerrain();
    ASSERT_TRUE(Run("calls = {}"));
    ASSERT_TRUE(Run(CreateMapCall("'', '', ''", 7)));
    EXPECT_EQ(Calls(), "100003:7 100003:7 100004:7 100004:7 100001:7") << "a cached terrain is ready at once";
    EXPECT_EQ(GetCurrentTerrain(), first);
    // The key is asserted first because operator[] on the next line would create it. One entry
    // means the second creation reused the terrain instead of adding another.
    ASSERT_EQ(GetMapCache().count(7), 1u);
    EXPECT_EQ(GetMapCache()[7].size(), 1u);
}

TEST_F(ScriptMapTest, Frame0LightingSetsOnlyWhatItEnables)
{
    std::filesystem::create_directories(m_strWork + "/data/maps/lit");
    // The ini lies in the folder named like the pack without its extension, data/maps/lit for
    // data/maps/lit.q7p. The skylight is given a red of 1 but switched off, so a loader that
    // ignored the switch would change the ambient colour.
    gctest::WriteFile(m_strWork + "/data/maps/lit/dir.ini",
                      "[Frame0]\nSkylightEnable=0\nSkylightColorR=1\nDirectlightEnable=1\nDirectlightColorR=0.25\n"
                      "DirectlightColorG=0.5\nDirectlightRotateZ=-1\n");
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    // Taken before CreateMap, since a disabled skylight has to leave the scene's own ambient value
    // and not some fixed one.
    const zeph::ColourValue ambient = scene->GetAmbientColour();
    ASSERT_TRUE(Run("CreateMap('data/maps/sample.q7p/terrain.map', '', '', '', 'dir.ini', 3, '', 'data/maps/lit.q7p',"
                    " 0.12, 0.4, 1, 0, 0, 0, 500, 64, 64)"));
    EXPECT_EQ(scene->GetAmbientColour().r, ambient.r);
    EXPECT_FLOAT_EQ(scene->GetDirectionalLightColour().r, 0.25f);
    EXPECT_FLOAT_EQ(scene->GetDirectionalLightColour().g, 0.5f);
    EXPECT_FLOAT_EQ(scene->GetDirectionalLightColour().b, 0.0f) << "a missing key reads as 0";
    EXPECT_FLOAT_EQ(scene->GetDirectionalLightDirection().z, -1.0f);

    // An ini that cannot be found is logged, and the script call still succeeds.
    ASSERT_TRUE(Run("CreateMap('data/maps/sample.q7p/terrain.map', '', '', '', 'none.ini', 4, '', 'data/maps/lit.q7p',"
                    " 0.12, 0.4, 1, 0, 0, 0, 500, 64, 64)"));
    EXPECT_NE(LogText().find("LoadIniFile file not found none.ini"), std::string::npos);
}

TEST_F(ScriptMapTest, LeaveMapEmptiesTheSceneTheCacheTheTerrainAndTheFog)
{
    ASSERT_TRUE(Run("LoadMapQ7P('data/maps/sample.q7p', 3)\n" + CreateMapCall("'', '', ''", 3)));
    EngineUpdate();
    ASSERT_NE(GetWarfogState(), nullptr);
    // Makes sure the scene holds something first; otherwise the zero child count after LeaveMap
    // would prove nothing.
    ASSERT_GT(zeph::GetSceneManager(0)->GetRootNode()->GetChildCount(), 0);
    ASSERT_TRUE(Run("LeaveMap()"));
    EXPECT_EQ(GetWarfogState(), nullptr);
    EXPECT_EQ(GetCurrentTerrain(), nullptr);
    EXPECT_TRUE(GetMapCache().empty());
    EXPECT_EQ(zeph::GetSceneManager(0)->GetRootNode()->GetChildCount(), 0);
    // With the map loaded this point has height 6, as the terrain query test shows, so 0 means
    // that the terrain is really out of reach.
    EXPECT_EQ(Eval("GetMapHeight(100, 100)"), "n=1:0");
}

// Under ASan: a terrain whose load ends after DestoryMap must not reach the deleted callback.
TEST_F(ScriptMapTest, ALoadEndingAfterDestoryMapReachesNoCallback)
{
    ASSERT_TRUE(Run(CreateMapCall("'', '', ''", 3)));
    // No engine update has run since CreateMap, so the terrain load is still pending when the map
    // is dropped. The record is emptied so that only events from after the drop would show.
    ASSERT_TRUE(Run("DestoryMap()\ncalls = {}"));
    // The load ends here. Reaching the old callback would record 100001 or set up the fog, and
    // both are checked.
    EngineUpdate();
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(GetWarfogState(), nullptr);
}

// Under ASan: the scripts drop the map from inside its own creation.
TEST_F(ScriptMapTest, AScriptThatLeavesOrDropsTheMapInItsEventsEndsNoWorse)
{
    // The name is cleared before it is called, so the handler acts once: neither later 100003
    // events of this map nor those of the next one drop anything.
    ASSERT_TRUE(Run("function Dropper() if drop then local name = drop; drop = nil; _G[name]() end end\n"
                    "RegisterSystemEvent(100003, 'Dropper')\n"));
    for (const char* drop : {"LeaveMap", "DestoryMap"}) {
        // The drop happens in a 100003 event while CreateMap is still on the stack, so the rest of
        // the creation has to cope with a map that is already gone.
        ASSERT_TRUE(Run(std::string("drop = '") + drop + "'\n" + CreateMapCall("'objects.xml', 'water.xml', ''", 3)))
            << m_strError;
        EngineUpdate();
        // A different id, so this map cannot be answered from anything the dropped map 3 may have
        // left in the cache.
        ASSERT_TRUE(Run(CreateMapCall("'', '', ''", 4)));
        EngineUpdate();
        EXPECT_NE(GetWarfogState(), nullptr) << drop << ": a later map still loads";
        LeaveMapScene();
    }
}

TEST_F(ScriptMapTest, TerrainQueriesWithoutAndWithTheMap)
{
    // GetMapGetWorldSize returns two values and, being last in the list, keeps both: three single
    // answers and two sizes make n=5.
    EXPECT_EQ(Eval("GetMapHeight(100, 100), GetWaterFlag(82, 20), GetMapObjHeight(1, 1), GetMapGetWorldSize()"),
              "n=5:0:false:0:0:0");
    ASSERT_TRUE(Run(CreateMapCall("'', '', ''", 3)));
    EngineUpdate();
    EXPECT_EQ(Eval("GetMapHeight(100, 100), GetWaterFlag(82, 20), GetWaterFlag(10, 10), GetMapGetWorldSize()"),
              "n=5:6:true:false:128:128");
    // Refused calls give nothing (nil in the middle of a list).
    EXPECT_EQ(Eval("GetMapHeight(1), GetWaterFlag(1, 'x'), SmallMapPos2CameraPos_cpp()"), "n=4:nil:nil:0:0");
}

TEST_F(ScriptMapTest, NavigationAnswersZeroAndEmptyWithoutAMaskAndFollowsItsPaths)
{
    EXPECT_EQ(Eval("IsValidPlace(10, 10, 0), #GetPathNodePoint(30, 10, 0, 30, 100, 0)"), "n=2:0:0");
    // CreateMap only names the mask; RtsMapInit loads it, so navigation answers zero until that
    // has run.
    ASSERT_TRUE(Run(CreateMapCall("'', '', ''", 3) + "RtsMapInit()"));
    ASSERT_NE(CGameObj::Instance()->m_pMaskData, nullptr);
    // The wall runs along row 16 (y 64 to 68) with a gap at x 60 to 68.
    EXPECT_EQ(Eval("IsValidPlace(10, 10, 0), IsValidPlace(30, 66, 0), IsValidPlace(1, 2)"), "n=2:1:0");
    // 10 / 4 and 11 / 4 both fall in cell 2, so start and goal are the same cell.
    EXPECT_EQ(Eval("#GetPathNodePoint(10, 10, 0, 11, 11, 0)"), "n=1:0") << "one node: an empty table";
    // The straight line at x 30 is blocked by the wall, so the path has to turn through the gap at
    // x 60 to 68 and needs more than two points.
    ASSERT_TRUE(Run("path = GetPathNodePoint(30, 10, 0, 30, 100, 0)"));
    EXPECT_EQ(Eval("#path > 2, path[1][1], path[1][2], path[#path][2], #path[1]"), "n=5:true:30:10:100:3");
    ASSERT_TRUE(Run("RtsMapDestroy()"));
    EXPECT_EQ(Eval("IsValidPlace(10, 10, 0)"), "n=1:0");
}

TEST_F(ScriptMapTest, ReCreateTerrainReplacesTheCurrentMapsTerrainOnly)
{
    ASSERT_TRUE(Run("ReCreateTerrain('data/maps/sample.q7p/terrain.map', false)"));
    EXPECT_EQ(GetCurrentTerrain(), nullptr) << "no map: nothing";
    ASSERT_TRUE(Run("ReCreateTerrain({}, true)"));
    EXPECT_NE(LogText().find("ReCreateTerrain szInfo error"), std::string::npos);

    // LoadMapQ7P makes 3 the current id, and ReCreateTerrain then works on the cache entry of that
    // same map.
    ASSERT_TRUE(Run("LoadMapQ7P('', 3)\n" + CreateMapCall("'', '', ''", 3)));
    EngineUpdate();
    zeph::CTerrain* first = GetCurrentTerrain();
    ASSERT_TRUE(Run("ReCreateTerrain('data/maps/sample.q7p/terrain.map', true, 'objects.xml')"));
    ASSERT_NE(GetCurrentTerrain(), first);
    EXPECT_TRUE(CurrentTerrainReady()) << "made without a callback, it loads at once";
    // The new terrain has to replace the old one in three places: the current pointer, the cache
    // entry and the scene root. A stale cache entry would bring the old terrain back with the next
    // CreateMap of id 3.
    EXPECT_EQ(GetMapCache()[3].front().m_pTerrain.get(), GetCurrentTerrain());
    EXPECT_EQ(GetCurrentTerrain()->GetParent(), zeph::GetSceneManager(0)->GetRootNode());
    EXPECT_EQ(Eval("GetMapHeight(100, 100)"), "n=1:6");
}

TEST_F(ScriptMapTest, LoadMapQ7PSetsTheIdInBothModesAndLoadsThePackOnlyWhenPacked)
{
    // SetUp turned loose files on, so no pack is loaded and the progress stays at -1, while the
    // map id is still set.
    EXPECT_EQ(Eval("LoadMapQ7P('data/maps/sample.q7p', 9), GetLoadMapProgress()"), "n=2:-1:-1");
    EXPECT_EQ(GetCurrentMapId(), 9);
    EXPECT_EQ(GetMapPackRes(), nullptr);
}

TEST_F(ScriptMapTest, MakeSmallMapDrawsTheTerrainFromAboveAndNothingForAnEmptyBox)
{
    ASSERT_TRUE(Run("LoadMapQ7P('', 3)\n" + CreateMapCall("'', '', ''", 3) + "MakeSmallMap()"));
    EXPECT_FALSE(std::filesystem::exists(m_strWork + "/" + kSmallMapFile)) << "the terrain has not loaded: no box";
    EngineUpdate();
    zeph::CTerrain* terrain = GetCurrentTerrain();
    ASSERT_NE(terrain, nullptr);
    // Remembered because drawing moves the terrain away from its parent for a while, and it has to
    // come back to the same one.
    zeph::CNode* parent = terrain->GetParent();
    ASSERT_TRUE(Run("MakeSmallMap()"));
    EXPECT_TRUE(std::filesystem::exists(m_strWork + "/" + kSmallMapFile));

    // The picture is the map seen from above: the sample's ground is grey, its water blue; a
    // render target nothing was drawn into would be black all over.
    gctest::PngPicture picture;
    ASSERT_TRUE(gctest::ReadPngPicture(m_strWork + "/" + kSmallMapFile, picture));
    ASSERT_EQ(picture.width, 256u);
    size_t drawn = 0;
    // The top byte is masked off, so a pixel counts as drawn only if one of its colour bytes is
    // not zero.
    for (uint32_t pixel : picture.pixels) drawn += (pixel & 0x00FFFFFFu) != 0;
    EXPECT_GT(drawn, picture.pixels.size() / 2) << "the terrain covers the picture";
    // The terrain is back where it was, and no sub scene or camera is left behind.
    EXPECT_EQ(terrain->GetParent(), parent);
    EXPECT_EQ(zeph::GetSystem()->GetSubSceneCount(), 0);
    EXPECT_EQ(zeph::GetSystem()->GetSubCameraCount(), 0);
}

}  // namespace
