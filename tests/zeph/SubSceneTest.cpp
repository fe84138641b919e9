// A minimap render: a terrain moved into a sub scene, seen from above by an orthographic sub
// camera placed through its nodes, drawn into a render-target texture and saved.
#include <filesystem>

#include "ZephFixture.h"

namespace zephtest {
namespace {

using SubScene = EngineTest;

TEST_F(SubScene, ATopViewOfTheTerrainIsDrawnNorthUpAndSaved)
{
    StartEngine();
    zeph::CSystem* system = zeph::GetSystem();
    // 200 x 100 from (-100, -50): the west half low, the east half high, one water cell in the
    // north-west corner.
    ref_ptr<zeph::CHeightMap> map(new zeph::CHeightMap(20, 10, 10.0f, -100.0f, -50.0f));
    for (int i = 11; i <= 20; ++i)
        for (int j = 0; j <= 10; ++j) map->SetCornerHeight(i, j, 30.0f);
    map->SetCellData(0, 9, 0x80);
    ref_ptr<zeph::CTerrain> terrain(new zeph::CTerrain(map.get()));

    zeph::CSceneManager* scene = system->CreateSubSceneManager();
    scene->GetRootNode()->AddChild(terrain.get());
    EXPECT_EQ(system->CreateSubCamera(scene, 0, 100), nullptr);
    zeph::CCamera* camera = system->CreateSubCamera(scene, 200, 100);
    ASSERT_NE(camera, nullptr);
    camera->SetProjectionType(zeph::PT_ORTHOGRAPHIC);
    camera->GetEyeNode()->SetPos(0, 0, 100);
    camera->GetAtNode()->SetPos(0, 0, 0);
    camera->GetCameraNode()->SetPos(0, 0, 0);
    camera->Process();
    EXPECT_EQ(camera->GetPosition(), zeph::Vector3(0, 0, 100));
    EXPECT_EQ(camera->GetDirection(), zeph::Vector3(0, 0, -1));

    ref_ptr<zeph::CTexture> texture = zeph::CreateTexture(2, 256, 256, 0, 0, 12, 512, 0, false);
    zeph::CRenderTarget* target = texture->getRenderTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(target->addViewport(camera, 0, 0, 0, 1));
    ASSERT_TRUE(target->addViewport(camera, 0, 0, 1, 1));
    ASSERT_TRUE(target->update());

    const zeph::CHardwarePixelBuffer* pixels = texture->getBuffer();
    const uint32_t low = pixels->texel(60, 128), high = pixels->texel(200, 128);
    EXPECT_EQ(low >> 24, 0xFFu);
    EXPECT_LT(low & 0xFF, high & 0xFF) << "higher ground is lighter";
    EXPECT_EQ(pixels->texel(3, 3), 0xFF2050A0u) << "water in the north-west corner, at the top left";
    EXPECT_NE(pixels->texel(3, 252), 0xFF2050A0u);

    const std::string file = m_strWork + "smallmap.png";
    EXPECT_TRUE(zeph::SaveTexturePng(texture.get(), file));
    EXPECT_TRUE(std::filesystem::exists(file));

    // Destroying the scene leaves the camera without one; the terrain survives its scene.
    system->DestroySubSceneManager(scene);
    EXPECT_EQ(camera->GetScene(), nullptr);
    system->DestroySubCamera(camera);
    EXPECT_EQ(system->GetSubCameraCount(), 0);
    EXPECT_EQ(terrain->GetParent(), nullptr);
}

}  // namespace
}  // namespace zephtest
