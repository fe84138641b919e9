// What players see of a unit: the stone look and its undoing, after-images, colour fades channel
// by channel, and the scripts' word that a unit's model is loaded.
#include <string>

#include "UnitsFixture.h"
#include "core/SystemEventMgr.h"
#include "support/TestFiles.h"
#include "zeph_skin.h"
#include "zeph_texture.h"

namespace unitstest {
namespace {

using UnitLooks = UnitsTest;

TEST_F(UnitLooks, StoneCoversEveryRenderableAndGivesEachItsOwnTextureBack)
{
    // The stone texture has to exist in the fresh work folder before the look is switched on, as
    // the engine loads it by this path.
    gctest::WriteFile(m_strWork + "data/ui/Imageset/Petrochemical.dds", "dds");
    ref_ptr<CPlayer> unit = AddUnit(7, 0, 0);
    zeph::CRenderable* body = unit->addRenderable(0, "body");
    zeph::CRenderable* cape = unit->addRenderable(1, "cape");
    body->setMaterialParam("tDiff", zeph::Any("body.dds"));
    cape->setMaterialParam("tDiff", zeph::Any("cape.dds"));
    // The parameter holds either a file name or a pointer to a loaded texture. The prefix "texture
    // " keeps the two apart, so a restored file name cannot be mistaken for a loaded texture.
    const auto diffuse = [](const zeph::CRenderable* r) {
        const zeph::Any value = r->getMaterialParam("tDiff");
        if (value.isString()) return value.getString();
        const auto* texture = static_cast<const zeph::CTexture*>(value.getPointer());
        return texture ? "texture " + texture->getName() : std::string("none");
    };
    const std::string stone = "texture data/ui/Imageset/Petrochemical.dds";
    struct Row {
        bool on;
        const char* body;
        const char* cape;
    };
    // The order matters. Switching on twice must not save the stone as the original texture, or
    // the first switch-off would bring back stone. The last two rows show that the look can be put
    // on and undone again after a full round.
    const Row rows[] = {
        {true, stone.c_str(), stone.c_str()},   {true, stone.c_str(), stone.c_str()},  // twice: still stone
        {false, "body.dds", "cape.dds"},         {false, "body.dds", "cape.dds"},
        {true, stone.c_str(), stone.c_str()},   {false, "body.dds", "cape.dds"},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(unit->SetSkillStoneEnabled(row.on)) << row.on;
        EXPECT_EQ(unit->IsSkillStoneEnabled(), row.on);
        EXPECT_EQ(diffuse(body), row.body) << row.on;
        EXPECT_EQ(diffuse(cape), row.cape) << row.on;
    }
}

TEST_F(UnitLooks, ASecondAfterImageReplacesTheFirst)
{
    ref_ptr<CPlayer> unit = AddUnit(7, 0, 0);
    // The count is taken before any image exists, so the final check of one more child proves that
    // the first image was removed and not merely joined by the second.
    const int children = unit->GetChildCount();
    unit->AddRoleImage(10, 0.1f, 1);
    // Holding a reference keeps the first node alive after the unit lets go of it. Its parent can
    // then still be read, and its address cannot be reused by the second node, which would spoil
    // the comparison.
    ref_ptr<zeph::CNode> first = unit->m_pRoleImage;
    ASSERT_TRUE(first);
    unit->AddRoleImage(4, 0.5f, 2);
    ASSERT_TRUE(unit->m_pRoleImage);
    EXPECT_NE(unit->m_pRoleImage.get(), first.get());
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(unit->m_pRoleImage->GetParent(), unit.get());
    EXPECT_EQ(unit->GetChildCount(), children + 1);
}

// Every channel starts and ends at a value of its own, so a channel fed from another shows.
TEST_F(UnitLooks, AFadeMovesEachColourChannelFromItsStartToItsTarget)
{
    ref_ptr<CPlayer> unit = AddUnit(7, 0, 0);
    unit->SetColor(zeph::ColourValue(0.1f, 0.2f, 0.3f, 0.4f), false);  // r, g, b, a
    // The call takes alpha first, while ColourValue takes it last.
    unit->SetChgColor(400, 0.8f, 0.5f, 0.6f, 0.9f);                   // a, r, g, b
    struct Row {
        unsigned ms;
        float r, g, b, a;
    };
    // The times add up to 100, 300 and 500 ms of a 400 ms fade. After a quarter, red is 0.1 + (0.5
    // - 0.1) * 0.25 = 0.2; after three quarters it is 0.4. The last frame runs past the end and
    // must stop at the target, 0.5, without overshooting.
    const Row rows[] = {{100, 0.2f, 0.3f, 0.45f, 0.5f}, {200, 0.4f, 0.5f, 0.75f, 0.7f}, {200, 0.5f, 0.6f, 0.9f, 0.8f}};
    for (const Row& row : rows) {
        Frame(row.ms);
        const zeph::ColourValue c = unit->GetColor();
        EXPECT_NEAR(c.r, row.r, 1e-5f) << row.ms;
        EXPECT_NEAR(c.g, row.g, 1e-5f) << row.ms;
        EXPECT_NEAR(c.b, row.b, 1e-5f) << row.ms;
        EXPECT_NEAR(c.a, row.a, 1e-5f) << row.ms;
    }
}

TEST_F(UnitLooks, ALoadedModelIsToldWithTheUnitsId)
{
    ASSERT_TRUE(Lua("function Ready(...) rec('ready', ...) end"));
    // The handler is named by its Lua global, so the function is defined first.
    SystemEventMgr::Instance()->RegisterHandler(30001, -1, "Ready");
    // The id does not fit in 32 bits. The script is given only the low half, so 0x100000005
    // arrives as 5.
    ref_ptr<CPlayer> unit = AddUnit(0x1'0000'0005ull, 0, 0);
    EXPECT_TRUE(unit->childResFinish());
    EXPECT_EQ(Calls(), "ready:5");
}

}  // namespace
}  // namespace unitstest
