// The world's per-frame presentation inside the running module: the engine's render reaches the
// render-started handler once the game is up and a map's fog lies over the scene (the camera
// height follow runs every frame), and the scripts' light fades advance with the world update.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <lua.hpp>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/ResCallback.h"
#include "ModuleHost.h"
#include "support/LevelGround.h"
#include "support/MapTerrain.h"
#include "zeph.h"

TEST(RenderInModule, EachFramesRenderRunsTheWorldsHandler)
{
    ModuleHost host;
    host.WriteGame();
    host.WriteFile("data/game/ini/system.ini", "[Camera]\nMin=1500\nMax=1800\nMode=2\nOffset=20\nSpeed=0.5\n");
    ASSERT_NE(host.Init(true), nullptr);
    ASSERT_TRUE(host.Tick(1));
    ASSERT_EQ(host.GameUpMessages(), 1);
    // The handler's steps wait for the fog state that a map's load makes.
    std::filesystem::copy(std::string(GC_SOURCE_DIR) + "/data/sample/data/maps", host.Folder() + "data/maps", std::filesystem::copy_options::recursive);
    ASSERT_TRUE(gctest::LoadMapTerrain("data/maps/sample/terrain.map", 1));

    CGameObj* world = CGameObj::Instance();
    world->m_fFollowHeight = 100.0f;
    zeph::GetCamera()->SetPosition(zeph::Vector3(3.0f, 4.0f, 100.0f));
    gctest::SetLevelGround(75.0f);
    ASSERT_TRUE(host.Tick(2));
    EXPECT_FLOAT_EQ(world->m_fFollowHeight, 99.0f) << "two renders, one step of 0.5 each";
    EXPECT_FLOAT_EQ(zeph::GetCamera()->GetPosition().z, 99.0f);
    SetCurrentTerrain(nullptr);
}

TEST(RenderInModule, ScriptLightFadesAdvanceWithTheFrames)
{
    ModuleHost host;
    host.WriteGame();
    ASSERT_NE(host.Init(true), nullptr);
    ASSERT_TRUE(host.Tick(1));
    gctest::SetLevelGround(0.0f);
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    scene->SetAmbientColour(zeph::ColourValue(0, 0, 0, 0));

    const double start = zeph::GetTimer()->getMilliseconds();
    ASSERT_EQ(luaL_dostring(host.Lua(), "ChangeSkyLight(1, 1, 0.5, 0, 1000000)\n"
                                        "ChangeDirLight(1, 0.2, 0.4, 0.6, 0, 1, -1, 1000000)\n"
                                        "ChangeSkyLight(1, 1, 1)  -- wrong count: nothing"), 0);
    zeph::GetTimer()->setMilliseconds(start + 500000);
    ASSERT_TRUE(host.Tick(1));
    const zeph::ColourValue ambient = scene->GetAmbientColour();
    EXPECT_NEAR(ambient.r, 0.5f, 0.01f);
    EXPECT_NEAR(ambient.g, 0.25f, 0.01f);
    EXPECT_NEAR(ambient.a, 0.5f, 0.01f);
    EXPECT_EQ(scene->GetDirectionalLightDirection().z, -1.0f);
    SetCurrentTerrain(nullptr);
}
