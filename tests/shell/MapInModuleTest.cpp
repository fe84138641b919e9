// The sample map inside the running module, driven by the sample's own start scripts on its
// loose files: the road's map stage loads the map, checks it and leaves it, then the training
// stage loads it again and plays on it with units that carry what their overhead bars need;
// leaving takes the fog and the cache away.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/MapCache.h"
#include "ModuleHost.h"
#include "fog/WarfogState.h"
#include "luaex.h"
#include "zeph.h"

namespace {

std::string LuaText(lua_State* L, const char* expression)
{
    if (luaL_dostring(L, (std::string("return tostring(") + expression + ")").c_str()) != 0) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return "error: " + error;
    }
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

}  // namespace

TEST(MapInModule, TheSampleLoadsChecksLeavesAndPlaysItsMap)
{
    ModuleHost host;
    const std::string work = host.Folder() + "sample/";
    std::filesystem::copy(GC_SOURCE_DIR "/data/sample", work, std::filesystem::copy_options::recursive);
    ASSERT_NE(host.InitIn(work, true), nullptr);
    lua_State* L = host.Lua();
    const char* training = "RoadStageName() == 'training' and GetPlayerAmount() == 5";
    for (int i = 0; i < 200 && LuaText(L, training) != "true"; ++i) ASSERT_TRUE(host.Tick(1));
    ASSERT_EQ(LuaText(L, training), "true");
    ASSERT_TRUE(host.Tick(2));

    EXPECT_EQ(LuaText(L, "select(1, GetMapGetWorldSize()) .. 'x' .. select(2, GetMapGetWorldSize())"), "128x128");
    EXPECT_EQ(LuaText(L, "GetMapHeight(100, 100)"), "6");
    EXPECT_EQ(LuaText(L, "GetWaterFlag(82, 20)"), "true");
    EXPECT_EQ(LuaText(L, "#GetPathNodePoint(30, 10, 0, 30, 100, 0) > 2"), "true") << "the path walks around the wall";
    EXPECT_EQ(LuaText(L, "IsValidPlace(10, 10, 0)"), "1");
    EXPECT_TRUE(std::filesystem::exists(work + "smallmap.dds"));

    // The training's map: terrain, navigation, fog, and units with their bars in view.
    ASSERT_TRUE(CurrentTerrainReady());
    ASSERT_NE(CGameObj::Instance()->m_pRtsMap, nullptr);
    ASSERT_NE(GetWarfogState(), nullptr);
    zeph::CCamera* camera = zeph::GetCamera();
    camera->SetPosition(zeph::Vector3(0.0f, -12.0f, 20.0f));
    camera->LookAt(zeph::Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(host.Tick(2));
    size_t bars = 0;
    for (const Tessaryn::OverlayItem& item : zeph::GetSystem()->GetDrawRecord().overlay)
        bars += item.label().rfind("NewBlood/", 0) == 0;
    EXPECT_GT(bars, 0u) << "the hero's head-top and the creeps' bars";

    ASSERT_EQ(luaL_dostring(L, "LeaveMap()"), 0);
    EXPECT_EQ(GetWarfogState(), nullptr);
    EXPECT_TRUE(GetMapCache().empty());
    EXPECT_EQ(GetCurrentTerrain(), nullptr);
    EXPECT_EQ(LuaText(L, "GetMapHeight(100, 100)"), "0");
    ASSERT_TRUE(host.Shutdown());
}
