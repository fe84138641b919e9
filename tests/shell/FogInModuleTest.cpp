// The fog of war inside the running module on the sample map: the terrain's load builds the fog,
// the world's frames post the local camp's vision to the worker and take its results, an enemy
// hero far away is hidden and shown once it walks into sight, and the fog pictures show it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "Ludrack/map/ResCallback.h"
#include "ModuleHost.h"
#include "support/MapTerrain.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"
#include "zeph.h"

namespace {

constexpr int kHeroConfig = 5001;

// Frames until the condition holds, giving the fog worker real time between them.
bool TickUntil(ModuleHost& host, const std::function<bool()>& done)
{
    for (int i = 0; i < 400; ++i) {
        if (!host.Tick(1)) return false;
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

uint8_t FogAt(zeph::CTexture* texture, float x, float y)
{
    // 256 fog cells over the map's 128 world units.
    return static_cast<uint8_t>(texture->getBuffer()->texel(static_cast<size_t>(x * 2), static_cast<size_t>(y * 2)) >> 24);
}

}  // namespace

TEST(FogInModule, AnEnemyHeroIsHiddenInFogAndShownInSight)
{
    ModuleHost host;
    host.CopySampleData();
    host.WriteGame();
    ASSERT_NE(host.Init(true), nullptr);
    ASSERT_TRUE(host.Tick(3));

    ASSERT_TRUE(gctest::LoadMapTerrain("data/maps/sample/terrain.map", 1));
    zeph::CTexture* fog = zeph::GetSceneManager(0)->GetWarfog().texture.get();
    ASSERT_NE(fog, nullptr) << "the map's fog lies over the scene";

    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    auto hero = [&](uint64_t id, int camp, float x, float y) {
        ref_ptr<CPlayer> unit = registry->CreatePlayerByConfig(id, kHeroConfig);
        unit->SetInfo(1043, 1);  // sees 12 world units, 1.5 high
        unit->SetInfo(1044, camp);
        unit->SetInfo(2101, 1);
        unit->SetInfo(2007, 100);
        unit->SetPos(x, y, 0.0f);
        return unit;
    };
    ref_ptr<CPlayer> own = hero(1, 1, 20.0f, 20.0f);
    ref_ptr<CPlayer> enemy = hero(2, 0, 100.0f, 40.0f);
    SetLocalHeroId(1);
    host.SetClockStep(50);

    EXPECT_TRUE(TickUntil(host, [&] { return !enemy->IsVisible(); })) << "the enemy far away is in fog";
    EXPECT_TRUE(own->IsVisible());
    EXPECT_TRUE(TickUntil(host, [&] { return FogAt(fog, 20.0f, 20.0f) > 200; })) << "the hero's own ground shows";
    EXPECT_LT(FogAt(fog, 100.0f, 40.0f), 60);
    EXPECT_LT(FogAt(fog, 20.0f, 80.0f), 60) << "beyond the wall";

    enemy->SetPos(26.0f, 22.0f, 0.0f);
    EXPECT_TRUE(TickUntil(host, [&] { return enemy->IsVisible(); })) << "walked into sight";

    const std::string pictures = std::string(GC_BINARY_DIR) + "/fog_pictures";
    std::filesystem::create_directories(pictures);
    EXPECT_TRUE(zeph::SaveTexturePng(fog, pictures + "/fog.png"));
    EXPECT_GT(std::filesystem::file_size(pictures + "/fog.png"), 100u);

    own = nullptr;
    enemy = nullptr;
    ASSERT_TRUE(host.Shutdown());
}
