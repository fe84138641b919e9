// Turning the fog off and back on: the scene and the minimap show the fog's own textures again.
#include <gtest/gtest.h>

#include "FogFixture.h"
#include "fog/WarfogQuery.h"
#include "fog/WarfogState.h"
#include "tessaryn_image.h"
#include "zeph_render.h"
#include "zeph_scene.h"
#include "zeph_system.h"

using namespace fogtest;

namespace {

// The terrain member is built before SetUp and destroyed after TearDown, so the pointer handed to
// the state holds for as long as that state is set.
struct WarfogSwitch : ::testing::Test {
    Terrain t = MakeTerrain();
    void SetUp() override { SetWarfogState(new WarfogState(t.terrain.get(), WarfogSettings{})); }
    void TearDown() override { SetWarfogState(nullptr); }
};

}  // namespace

TEST_F(WarfogSwitch, EachSwitchShowsTheFogsTexturesOrNone)
{
    WarfogState& state = *GetWarfogState();
    Tessaryn::ImagesetManager& sets = Tessaryn::ImagesetManager::getSingleton();
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    zeph::CTexture* black = zeph::GetRenderSystem()->GetBlackTexture();
    struct Row {
        bool on;
        bool minimapShown;  // else the black texture
    };
    // The first row switches off the state SetUp has just set. Later rows repeat off and on, so a
    // switch to the setting already in force must leave the same textures showing. While off, the
    // scene has no fog texture at all, but the minimap's image falls back to the black one.
    const Row rows[] = {{false, false}, {true, true}, {false, false}, {false, false}, {true, true}, {true, true}};
    for (const Row& row : rows) {
        EnableWarfog(row.on);
        EXPECT_EQ(scene->GetWarfogEnabled(), row.on) << row.on;
        EXPECT_EQ(scene->GetWarfog().texture.get(), row.on ? state.FogTexture() : nullptr) << row.on;
        EXPECT_EQ(sets.getTexture("warfog"), row.minimapShown ? state.MinimapTexture() : black) << row.on;
    }
}
