/*
 * Checks the text and angle helpers as plain functions, and the zoom effect and shadow shader swap
 * on a running world. The helpers are driven by tables of inputs and expected results. The world
 * tests call CGameObj and then read the result from the scene graph or from the materials'
 * programs, so they depend on the engine the fixture brings up.
 */
#include <cmath>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/skills/WorldEffects.h"
#include "PickingFixture.h"

namespace pickingtest {
namespace {

using WorldEffects = PickingTest;

TEST(WorldText, HalfWidthTextRejectsFullWidthSymbolsAndSpaces)
{
    // The text is judged pair by pair, not byte by byte. For 0xA1 the second byte decides as well:
    // 0xA1 0xA1 is refused, while 0xA1 0xA2 passes.
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"plain ascii 123", true},
        {"", true},
        {"ab\xA3\xA1", false},          // full-width symbol
        {"\xA1\xA1 x", false},          // full-width space
        {"x\xA1", false},               // lone 0xA1 at the end
        {"\xC4\xE3\xBA\xC3", true},     // other double-byte characters
        {"\xC4\xA3", true},             // 0xA3 as a trail byte is skipped
        {"\xA1\xA2ok", true},
        {"\xC4", true},                 // a lead byte at the end: nothing is read past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsHalfWidthText(c.text), c.expected);
    }
    // A null text is accepted just as an empty one is.
    EXPECT_TRUE(IsHalfWidthText(nullptr));
}

TEST(WorldText, PlaneAngleFollowsItsCases)
{
    const float quarter = std::atan(1.0f);
    // Angle 0 points along +y, and two equal points give the same 3.14159 as -y. Off the axes the
    // result is not brought into one turn: 1,1 gives 6.28318 - 0.785398 - 4.712385, about 0.7854,
    // but 1,-1 gives about -3.927. The expected values use the same short constants, because
    // EXPECT_FLOAT_EQ allows only a few rounding steps.
    struct Case {
        float x2, y2, expected;
    } cases[] = {
        {0, 1, 0.0f},         {0, -1, 3.14159f},  {0, 0, 3.14159f},
        {1, 0, 1.570795f},    {-1, 0, 4.712385f},
        {1, 1, 6.28318f - quarter - 4.712385f},   {1, -1, quarter - 4.712385f},
        {-1, -1, 3.14159f - quarter - 4.712385f}, {-1, 1, quarter + 3.14159f - 4.712385f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x2 << "," << c.y2);
        EXPECT_FLOAT_EQ(CalcPlaneAngle(0, 0, c.x2, c.y2), c.expected);
    }
    // Only the difference of the points counts: 10,10 to 11,11 gives the angle of 0,0 to 1,1.
    EXPECT_NEAR(CalcPlaneAngle(10, 10, 11, 11), 0.7854f, 1e-4f);
    EXPECT_NEAR(CalcPlaneAngle(0, 0, 1, -1), -3.927f, 1e-3f);
}

TEST_F(WorldEffects, TheZoomEffectIsStretchedBetweenItsPoints)
{
    LoadSelectCircles();
    zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();
    CGameObj* world = CGameObj::Instance();
    // An unknown effect name must leave no empty node behind.
    world->AddZoomEffect("NoSuchEffect", 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(root->GetChildCount(), 0);

    world->AddZoomEffect("Zoom", 10, 20, 30, 10, 310, -20);  // end raised to z = 30
    ASSERT_EQ(root->GetChildCount(), 1);
    const zeph::CNode* effect = root->GetChild(0);
    // With both ends at z = 30 the length is 310 - 20 = 290, so the scale comes to about 1. With
    // the end left at z = -20 it would be about 294.3, and the scale about 1.015.
    EXPECT_NEAR(effect->GetScale().y, 290.0f * 0.0034482758f, 1e-5f);
    EXPECT_EQ(effect->GetScale().x, 1.0f);
    // The node stands at the start point, raised by 80: 30 + 80 = 110.
    EXPECT_EQ(effect->GetPos(), zeph::Vector3(10, 20, 110));
    // The effect extends along its own -y axis, so the rotation must turn that axis toward the end
    // point, here +y.
    const zeph::Vector3 along = effect->GetRotate() * zeph::Vector3(0, -1, 0);
    EXPECT_NEAR(along.x, 0.0f, 1e-5f);
    EXPECT_NEAR(along.y, 1.0f, 1e-5f);
    EXPECT_NEAR(along.z, 0.0f, 1e-5f);
}

TEST_F(WorldEffects, TheShaderSwapChangesOnlyTheShadowProgramAndCanBeUndone)
{
    zeph::CGpuProgram* normal = zeph::CreateGpuProgram("DTObjectStdWithShadow.fx").get();
    zeph::CGpuProgram* other = zeph::CreateGpuProgram("water.fx").get();
    ref_ptr<zeph::CMesh> mesh(new zeph::CMesh());
    std::vector<ref_ptr<zeph::CMaterial>> materials;
    // Two detail levels of two submeshes give four materials in the order normal, other, normal,
    // other, which is the order urls() prints. A swap that handled only the first level would
    // leave the third name unchanged.
    for (int lod = 0; lod < 2; ++lod) {
        mesh->AddLod();
        for (zeph::CGpuProgram* program : {normal, other}) {
            ref_ptr<zeph::CMaterial> material(new zeph::CMaterial());
            material->SetGpuProgram(program);
            mesh->GetSubMeshes(lod).push_back({material});
            materials.push_back(material);
        }
    }
    // An entity two levels down, below a plain node.
    ref_ptr<zeph::CNode> top = zeph::CreateNode();
    ref_ptr<zeph::CNode> group = zeph::CreateNode();
    ref_ptr<zeph::CEntity> entity(new zeph::CEntity("rock.mdl"));
    entity->SetMesh(mesh.get());
    top->AddChild(group.get());
    group->AddChild(entity.get());

    auto urls = [&] {
        std::string text;
        for (const auto& m : materials) text += m->GetGpuProgram()->GetURL() + " ";
        return text;
    };
    CGameObj* world = CGameObj::Instance();
    world->SwapShadowShader(top.get(), true);
    // The programs were created with mixed-case names, but their URLs read back in lower case.
    EXPECT_EQ(urls(), "dtobjectstdwithshadow_low.fx water.fx dtobjectstdwithshadow_low.fx water.fx ");
    world->SwapShadowShader(top.get(), true);  // nothing left to swap
    EXPECT_EQ(urls(), "dtobjectstdwithshadow_low.fx water.fx dtobjectstdwithshadow_low.fx water.fx ");
    world->SwapShadowShader(top.get(), false);
    EXPECT_EQ(urls(), "dtobjectstdwithshadow.fx water.fx dtobjectstdwithshadow.fx water.fx ");
    // A null root is accepted and changes nothing.
    world->SwapShadowShader(nullptr, false);
    // The entity itself is only looked at as a child.
    world->SwapShadowShader(entity.get(), true);
    EXPECT_EQ(urls(), "dtobjectstdwithshadow.fx water.fx dtobjectstdwithshadow.fx water.fx ");
}

}  // namespace
}  // namespace pickingtest
