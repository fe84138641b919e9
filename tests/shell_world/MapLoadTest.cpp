// The map load callback on the sample map: the terrain's load builds the fog over it, tells the
// scripts and fits the culling bounds; a failed load leaves the old fog and says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/SystemEventMgr.h"
#include "fog/WarfogQuery.h"
#include "fog/WarfogState.h"
#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/map/ResCallback.h"
#include "support/LogCapture.h"
#include "support/MapTerrain.h"
#include "support/TestFiles.h"
#include "zeph.h"

namespace {

// The handler is a plain function with no context argument, so its record lives at file level and
// SetUp has to empty it.
std::vector<std::pair<int, int>> s_vFired;  // (event, map id)

// Keeps the first argument as the map id. An event without arguments is stored as -1, so it cannot
// pass for map 0.
void Record(int, int eventId, int argCount, const NativeEventArg* args)
{
    s_vFired.emplace_back(eventId, argCount > 0 ? args[0].m_nValue : -1);
}

// Runs the engine on a new folder that holds nothing but the sample terrain, so any other map name
// fails to load.
class MapLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/mapload_work");
        std::filesystem::create_directories(m_strWork + "/data/maps/sample");
        std::filesystem::copy_file(GC_SOURCE_DIR "/data/sample/data/maps/sample/terrain.map", m_strWork + "/data/maps/sample/terrain.map");
        ASSERT_TRUE(zeph::system_init(nullptr, 64, 64, false, nullptr, 1, String(m_strWork.c_str()), "engine", nullptr,
                                      true, false, 0));
        s_vFired.clear();
        // 100002 is recorded as well, so comparing the whole list also proves that it did not
        // fire.
        for (int id : {100001, 100002}) SystemEventMgr::Instance()->RegisterNativeHandler(1, id, -1, &Record);
    }
    void TearDown() override
    {
        // The fog, the terrain and the callback are reached through global accessors and would
        // carry over into the next test. They are let go while the engine is still running.
        SetWarfogState(nullptr);
        SetCurrentTerrain(nullptr);
        DestroyResCallback();
        SystemEventMgr::Destroy();
        zeph::system_uninit();
    }
    std::string m_strWork;
};

}  // namespace

TEST_F(MapLoad, TheTerrainsLoadBuildsTheFogAndTellsTheScripts)
{
    EXPECT_EQ(GetWarfogState(), nullptr);
    ASSERT_TRUE(gctest::LoadMapTerrain("data/maps/sample/terrain.map", 7));
    WarfogState* first = GetWarfogState();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 256);
    EXPECT_EQ(first->Height(), 256);
    EXPECT_EQ(first->BlendTime(), 500u);
    EXPECT_EQ(s_vFired, (std::vector<std::pair<int, int>>{{100001, 7}}));
    // The fog spans 32 cells of 4, which is 128 units, so its 256 columns are half a unit wide. x
    // = 10 lies inside, while x = 129 is just past the edge and gives 0.
    EXPECT_EQ(IsPointInWarfog(10.0f, 10.0f), 3);
    EXPECT_EQ(IsPointInWarfog(129.0f, 10.0f), 0) << "32 cells of 4";
    const zeph::Warfog_Info& info = zeph::GetSceneManager(0)->GetWarfog();
    EXPECT_EQ(info.width, 128.0f);
    EXPECT_FLOAT_EQ(info.red, 6.0f / 255.0f);
    const zeph::AxisAlignedBox& bounds = zeph::GetSceneManager(0)->GetCullingBounds();
    EXPECT_FLOAT_EQ(bounds.getMaximum().z, 66.0f) << "high ground 6, raised by 60";
    EXPECT_FLOAT_EQ(bounds.getMinimum().z, -5.0f);
    const zeph::CHeightMap* map = GetCurrentHeightMap();
    ASSERT_NE(map, nullptr);
    // Map cells are 4 units wide, so 4 * 5 + 1 is a point inside column 5, clear of the cell
    // border. The flag and height checks below pick their cells the same way.
    EXPECT_EQ(map->GetData(4.0f * 5 + 1, 4.0f * 16 + 1), 0x40) << "the wall";
    EXPECT_EQ(map->GetData(4.0f * 5 + 1, 4.0f * 5 + 1), 0x800) << "a bush";
    EXPECT_EQ(map->GetData(4.0f * 21 + 1, 4.0f * 5 + 1), 0x80) << "the river";
    EXPECT_FLOAT_EQ(map->GetHeight(4.0f * 25 + 2, 4.0f * 26 + 2), 6.0f) << "high ground";

    // A second map replaces the fog at once, with its own id.
    ASSERT_TRUE(gctest::LoadMapTerrain("data/maps/sample/terrain.map", 8));
    EXPECT_NE(GetWarfogState(), nullptr);
    EXPECT_EQ(s_vFired.back(), std::make_pair(100001, 8));
}

TEST_F(MapLoad, AFailedTerrainKeepsTheOldFogAndSaysSo)
{
    ASSERT_TRUE(gctest::LoadMapTerrain("data/maps/sample/terrain.map", 7));
    WarfogState* fog = GetWarfogState();
    zeph::CTerrain* terrain = GetCurrentTerrain();
    // The first load fired 100001; it is dropped here so that the list shows what the failed load
    // does.
    s_vFired.clear();
    std::string log;
    {
        // The capture lasts for this block only, so its text is copied out before the block ends.
        gctest::LogCapture capture;
        EXPECT_FALSE(gctest::LoadMapTerrain("data/maps/sample/missing.map", 9));
        log = capture.Text();
    }
    // The pointers are compared, not the contents: the failed load must not even rebuild an equal
    // fog.
    EXPECT_EQ(GetWarfogState(), fog);
    EXPECT_EQ(GetCurrentTerrain(), terrain);
    EXPECT_TRUE(s_vFired.empty());
    EXPECT_NE(log.find("m_Terrain加载错误"), std::string::npos) << log;
}

TEST_F(MapLoad, DefaultsWithoutSettingsFromTheMapCreation)
{
    // No map is loaded in this test, so these are the callback's own starting values. The first
    // test gets its 256 by 256 fog, its blend time of 500 and its red of 6/255 without setting
    // them either.
    const WarfogSettings& fog = GetResCallback()->m_Fog;
    EXPECT_EQ(fog.width, 256);
    EXPECT_EQ(fog.height, 256);
    EXPECT_EQ(fog.blendTime, 500.0f);
    EXPECT_FLOAT_EQ(fog.red, 6.0f / 255.0f);
    EXPECT_FLOAT_EQ(fog.green, 27.0f / 255.0f);
    EXPECT_FLOAT_EQ(fog.blue, 35.0f / 255.0f);
    EXPECT_EQ(GetResCallback()->m_nMapId, 0);
}
