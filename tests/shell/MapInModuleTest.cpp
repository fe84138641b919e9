// The sample map inside the running module, driven by the sample's own start script on its
// loose files: the map loads (100002 to 100004 at once, 100001 with the terrain), the script
// checks its height, water and path and leaves it, then loads it again for the battle, whose
// units carry what their overhead bars need; leaving takes the fog and the cache away.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Ludrack/CurrentTerrain.h"
#include "Ludrack/GameObj.h"
#include "Ludrack/MapCache.h"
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
    for (int i = 0; i < 20 && host.LuaNumber("MapLoads") < 2; ++i) ASSERT_TRUE(host.Tick(1));
    ASSERT_TRUE(host.Tick(2));

    const char* firstLoad = "table.concat({MapEvents[1], MapEvents[2], MapEvents[3], MapEvents[4]}, ' ')";
    EXPECT_EQ(LuaText(L, firstLoad), "100002 100003 100004 100001");
    EXPECT_EQ(LuaText(L, "#MapEvents"), "8") << "the second load reports the same four";
    EXPECT_EQ(LuaText(L, "MapChecks.size"), "128x128");
    EXPECT_EQ(LuaText(L, "MapChecks.high"), "6");
    EXPECT_EQ(LuaText(L, "MapChecks.water"), "true");
    EXPECT_EQ(LuaText(L, "MapChecks.path > 2"), "true") << "the path walks around the wall";
    EXPECT_EQ(LuaText(L, "MapChecks.valid"), "1");
    EXPECT_TRUE(std::filesystem::exists(work + "smallmap.dds"));

    // The battle's map: terrain, navigation, fog, and units with their bars in view.
    ASSERT_TRUE(CurrentTerrainReady());
    ASSERT_NE(CGameObj::Instance()->m_pRtsMap, nullptr);
    ASSERT_NE(GetWarfogState(), nullptr);
    EXPECT_EQ(LuaText(L, "MapPlaying"), "true");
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
