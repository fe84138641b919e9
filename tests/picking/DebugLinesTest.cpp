/*
 * Checks the debug line drawings by reading back the vertices and indices they hand to the line
 * node. Box outlines are kept by key, and BuildBoxLine leaves placing them in the scene to its
 * caller. The terrain grid is built by CreateTGrid from the current terrain, so that has to be set
 * first, and it is held by the world object and attached to the scene root. The tests follow the
 * grid through replacement, release and the end of the world by counting line nodes.
 */
#include "Ludrack/map/CurrentTerrain.h"
#include "Ludrack/view/DebugLines.h"
#include "Ludrack/world/GameObj.h"
#include "PickingFixture.h"
#include "support/LogCapture.h"

namespace pickingtest {
namespace {

using DebugLines = PickingTest;

// Looks at direct children of the root and goes no deeper, so the counts hold for a grid attached
// straight to the root. A box line that nobody placed is not counted.
int LinesInScene()
{
    int count = 0;
    const zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (root->GetChild(i)->GetClassType() == zeph::CLine::kClassType) ++count;
    return count;
}

TEST_F(DebugLines, ABoxKeyKeepsItsLineAndTakesNewCorners)
{
    // The reference is held through the test, so an equal address later means the same node and
    // not a new one in reused memory.
    ref_ptr<zeph::CLine> first = BuildBoxLine({0, 0, 0}, {1, 2, 3}, 42);
    ASSERT_TRUE(first);
    ref_ptr<zeph::CLine> again = BuildBoxLine({-1, -1, -1}, {4, 5, 6}, 42);
    EXPECT_EQ(again.get(), first.get());
    EXPECT_NE(BuildBoxLine({0, 0, 0}, {1, 1, 1}, 43).get(), first.get());

    const auto& v = again->GetVertices();
    ASSERT_EQ(v.size(), 8u);
    // The corners go round the bottom face and then round the top in the same order, so corner i +
    // 4 stands right above corner i. The 24 indices below are four bottom edges, four top edges
    // and four uprights.
    const float expected[8][3] = {{-1, -1, -1}, {4, -1, -1}, {4, 5, -1}, {-1, 5, -1},
                                  {-1, -1, 6},  {4, -1, 6},  {4, 5, 6},  {-1, 5, 6}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]);
        EXPECT_EQ(v[i].y, expected[i][1]);
        EXPECT_EQ(v[i].z, expected[i][2]);
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
    }
    EXPECT_EQ(again->GetIndices(), (std::vector<uint32_t>{0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5,
                                                          2, 6, 3, 7}));
    EXPECT_EQ(again->GetIndexType(), zeph::CLine::kIndex16);
    EXPECT_EQ(again->GetParent(), nullptr);  // the caller places it

    // The line node refuses an index that names no vertex.
    const uint16_t bad[2] = {0, 8};
    EXPECT_FALSE(again->SetIndex(bad, 2, 5, zeph::CLine::kIndex16));
    EXPECT_EQ(again->GetIndices().size(), 24u);
}

TEST_F(DebugLines, TheTerrainGridFollowsTheGroundAtHalfCells)
{
    // Two by three cells of size 10 with the origin at (100, 200). Steps of half a cell, 5 units,
    // give 2 * 2 + 1 = 5 points along x and 3 * 2 + 1 = 7 along y.
    ref_ptr<zeph::CHeightMap> map(new zeph::CHeightMap(2, 3, 10.0f, 100.0f, 200.0f));
    map->SetCornerHeight(2, 3, 8.0f);  // the far corner; heights between corners are interpolated
    map->SetCellData(0, 0, 0x40);
    map->SetCellData(1, 1, 0x41);
    map->SetCellData(1, 2, 0x01);
    ref_ptr<zeph::CTerrain> terrain(new zeph::CTerrain(map.get()));
    SetCurrentTerrain(terrain.get());

    CGameObj* world = CGameObj::Instance();
    world->CreateTGrid();
    ASSERT_NE(world->m_pTerrainGrid, nullptr);
    // This reference keeps the first grid alive after it is replaced, so its parent can still be
    // read.
    ref_ptr<zeph::CLine> grid = world->m_pTerrainGrid->m_pLine;
    ASSERT_TRUE(grid);
    const auto& v = grid->GetVertices();
    ASSERT_EQ(v.size(), 35u);  // 5 x 7
    EXPECT_EQ(grid->GetIndices().size(), 96u);  // 4 x 6 x 2 segments
    EXPECT_EQ(grid->GetIndexType(), zeph::CLine::kIndex32);
    // Heights are the ground plus 0.1. Point (3, 5) is the centre of cell (1, 2), where one corner
    // of four is 8 high: 8 / 4 + 0.1 = 2.1. Points in cells whose data has bit 0x40 are red, with
    // or without other bits; 0x01 alone leaves the point grey.
    struct Case {
        int i, j;
        float x, y, z;
        uint32_t colour;
    } cases[] = {
        {0, 0, 100, 200, 0.1f, 0xFFFF0000}, {1, 1, 105, 205, 0.1f, 0xFFFF0000},
        {2, 2, 110, 210, 0.1f, 0xFFFF0000}, {3, 5, 115, 225, 2.1f, 0xFF808080},
        {4, 6, 120, 230, 8.1f, 0xFF808080}, {2, 6, 110, 230, 0.1f, 0xFF808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.i << "," << c.j);
        // The y step runs fastest, so point (3, 5) is vertex 3 * 7 + 5 = 26.
        const zeph::CLine::VERTEX& vertex = v[c.i * 7 + c.j];
        EXPECT_FLOAT_EQ(vertex.x, c.x);
        EXPECT_FLOAT_EQ(vertex.y, c.y);
        EXPECT_FLOAT_EQ(vertex.z, c.z);
        EXPECT_EQ(vertex.colour, c.colour);
    }
    // The first vertex starts a segment along x and one along y; no segment leaves the last
    // row or column.
    const auto& idx = grid->GetIndices();
    EXPECT_EQ((std::vector<uint32_t>(idx.begin(), idx.begin() + 4)), (std::vector<uint32_t>{0, 7, 0, 1}));
    for (size_t k = 0; k < idx.size(); k += 2) {
        EXPECT_NE(idx[k] % 7, 6u);
        EXPECT_LT(idx[k] / 7, 4u);
    }
    EXPECT_EQ(LinesInScene(), 1);

    world->CreateTGrid();
    EXPECT_EQ(LinesInScene(), 1);
    EXPECT_EQ(grid->GetParent(), nullptr);  // the first grid was detached

    ReleaseLineNode(world->m_pTerrainGrid);
    EXPECT_EQ(LinesInScene(), 0);
    ReleaseLineNode(world->m_pTerrainGrid);  // empty holder: nothing happens
    ReleaseLineNode(nullptr);
}

TEST_F(DebugLines, NoTerrainMeansNoGridAndALogLine)
{
    gctest::LogCapture log;
    CGameObj* world = CGameObj::Instance();
    world->CreateTGrid();
    // The holder is made even without a terrain; just its line is missing.
    ASSERT_NE(world->m_pTerrainGrid, nullptr);
    EXPECT_FALSE(world->m_pTerrainGrid->m_pLine);
    EXPECT_EQ(LinesInScene(), 0);
    EXPECT_NE(log.Text().find("no terrain height map"), std::string::npos);
}

TEST_F(DebugLines, TheWorldTakesItsGridAwayWhenItGoes)
{
    ref_ptr<zeph::CHeightMap> map(new zeph::CHeightMap(1, 1, 10.0f, 0, 0));
    ref_ptr<zeph::CTerrain> terrain(new zeph::CTerrain(map.get()));
    SetCurrentTerrain(terrain.get());
    CGameObj::Instance()->CreateTGrid();
    EXPECT_EQ(LinesInScene(), 1);
    // The grid has to leave the scene here, while the engine still runs. TearDown calls Destroy
    // once more, with no world left.
    CGameObj::Destroy();
    EXPECT_EQ(LinesInScene(), 0);
}

}  // namespace
}  // namespace pickingtest
