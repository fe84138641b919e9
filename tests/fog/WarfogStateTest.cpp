/*
 * Checks the fog from the point query to the textures. A test installs a state, hands it a result
 * grid, moves the engine timer and calls BlendWarfog, then reads the displayed grid, the textures
 * or the query. The query follows a new result at once, while the displayed grid moves towards it
 * over the blend time. State, timer and hand-off flag are shared by the whole process, so a test
 * that posts a request sets the flag back to idle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "FogFixture.h"
#include "fog/WarfogQuery.h"
#include "fog/WarfogState.h"
#include "tessaryn_image.h"
#include "zeph_scene.h"
#include "zeph_system.h"

using namespace fogtest;

namespace {

// Make must run before State() or Grid(), which use the installed state. The terrain is a member,
// so it is still there when TearDown removes the state.
struct WarfogDisplay : ::testing::Test {
    Terrain t = MakeTerrain();
    void Make(int w = kCells, int h = kCells, float blend = 500.0f)
    {
        WarfogSettings s;
        s.width = w;
        s.height = h;
        s.blendTime = blend;
        SetWarfogState(new WarfogState(t.terrain.get(), s));
    }
    void TearDown() override { SetWarfogState(nullptr); }
    WarfogState& State() { return *GetWarfogState(); }
    // A result grid at level 0 with some cells set.
    std::vector<uint8_t> Grid(std::initializer_list<std::pair<std::pair<int, int>, uint8_t>> cells)
    {
        // 30 is the default level 0 as a byte: 0.12 x 255 = 30.6, cut to 30.
        std::vector<uint8_t> g(static_cast<size_t>(State().Width()) * State().Height(), 30);
        for (const auto& [cell, v] : cells) g[State().Index(cell.first, cell.second)] = v;
        return g;
    }
    static uint32_t Texel(zeph::CTexture* texture, int x, int y) { return texture->getBuffer()->texel(x, y); }
};

// Starts a blend period at the engine time now, whatever period was running before: the second
// step is always at least a blend time after the period's start.
void StartPeriodAt(double now)
{
    // For now = 2000000 the steps come at 1990000 and 2000000. The gap is longer than the 300 and
    // 500 ms blend times used here, so the second step ends the old period and starts one at
    // exactly now.
    zeph::GetTimer()->setMilliseconds(now - 10000.0);
    BlendWarfog();
    zeph::GetTimer()->setMilliseconds(now);
    BlendWarfog();
}

}  // namespace

TEST_F(WarfogDisplay, QueryThresholdMapEdgesAndTheSwitch)
{
    EXPECT_EQ(IsPointInWarfog(1.0f, 1.0f), 2) << "no state: visible";
    Make();
    EXPECT_EQ(IsPointInWarfog(1.5f, 1.5f), 3) << "every cell starts at level 0";
    EXPECT_EQ(IsPointInWarfog(-0.1f, 1.5f), 0);
    EXPECT_EQ(IsPointInWarfog(1.5f, 16.1f), 0);
    // NaN fails every range comparison, so it has to be caught as outside the map before it
    // becomes a cell index.
    EXPECT_EQ(IsPointInWarfog(NAN, 1.5f), 0);

    // The threshold is halfway between levels 1 and 2: (102 + 255) / 2 = 178.5, cut to 178. So 177
    // is still fog (3) and 178 is visible (2).
    const std::vector<uint8_t> g = Grid({{{1, 1}, 177}, {{2, 1}, 178}, {{15, 15}, 255}});
    State().TakeResult(g.data());
    struct Case { float x, y; int answer; };
    // The far edge belongs to the map: 16.0 would index cell 16, one past the end, and must be
    // answered from cell 15.
    for (const Case c : {Case{1.5f, 1.5f, 3}, {2.5f, 1.5f, 2}, {16.0f, 16.0f, 2}, {15.0f, 15.0f, 2}, {3.5f, 1.5f, 3}})
        EXPECT_EQ(IsPointInWarfog(c.x, c.y), c.answer) << c.x << "," << c.y;

    Tessaryn::ImagesetManager& sets = Tessaryn::ImagesetManager::getSingleton();
    EXPECT_EQ(sets.getTexture("warfog"), State().MinimapTexture());
    EXPECT_EQ(zeph::GetSceneManager(0)->GetWarfog().texture.get(), State().FogTexture());
    EnableWarfog(false);
    EXPECT_EQ(IsPointInWarfog(1.5f, 1.5f), 2);
    // The switch outranks the map edge: a point outside, 0 with fog on, is now visible as well.
    EXPECT_EQ(IsPointInWarfog(-5.0f, 1.5f), 2);
    EXPECT_FALSE(zeph::GetSceneManager(0)->GetWarfogEnabled());
    EXPECT_NE(sets.getTexture("warfog"), State().MinimapTexture());
    EnableWarfog(true);
    const int created = sets.getCreateCount();
    EnableWarfog(true);
    EXPECT_EQ(sets.getCreateCount(), created) << "already on: the imageset is not made again";
    EXPECT_EQ(IsPointInWarfog(1.5f, 1.5f), 3);

    SetWarfogState(nullptr);
    EXPECT_EQ(zeph::GetSceneManager(0)->GetWarfog().texture.get(), nullptr);
    EXPECT_EQ(zeph::GetSceneManager(0)->GetWarfog().width, 256.0f);
}

TEST_F(WarfogDisplay, BlendAtHalfTimeAndTheEndOfAPeriod)
{
    Make();
    zeph::CTimer* timer = zeph::GetTimer();
    timer->setMilliseconds(1.0e6);
    BlendWarfog();  // whatever came before, a period starts now
    const std::vector<uint8_t> g = Grid({{{8, 8}, 255}});
    State().TakeResult(g.data());
    timer->setMilliseconds(1.0e6 + 250);
    EXPECT_FALSE(BlendWarfog());
    // Half the blend time gives 30 + 0.5 x 225 = 142.5, cut to 142.
    EXPECT_EQ(State().DisplayedGrid()[State().Index(8, 8)], 142);
    EXPECT_EQ(IsPointInWarfog(8.5f, 8.5f), 2) << "the query reads the newest result";

    // While a request is out the display only uploads.
    WarfogHandOff().store(WARFOG_POSTED);
    // At a share of 0.8 the cell would reach 210 if the posted request did not hold the display.
    timer->setMilliseconds(1.0e6 + 400);
    EXPECT_FALSE(BlendWarfog());
    EXPECT_EQ(State().DisplayedGrid()[State().Index(8, 8)], 142);
    WarfogHandOff().store(WARFOG_IDLE);

    timer->setMilliseconds(1.0e6 + 500);
    EXPECT_TRUE(BlendWarfog());
    EXPECT_EQ(IsPointInWarfog(8.5f, 8.5f), 2) << "the same result, now the previous grid";
    EXPECT_EQ(State().DisplayedGrid()[State().Index(8, 8)], 142) << "no final step at exactly 1";
}

// The blend step of a cell is the truncation of previous + t x (target - previous), with t the
// elapsed share of the blend time.
TEST_F(WarfogDisplay, BlendStepsAreTruncatedExactly)
{
    // The last row starts from 30: 30 + 0.2 x 225 = 75. The 51 and 85 rows land on whole numbers,
    // where a product a hair too low would be cut to 50 or 84.
    struct Case { float level0; float blend; double elapsed; int want; };
    for (const Case c : {Case{0.0f, 500.0f, 100.0, 51}, {0.0f, 300.0f, 100.0, 85}, {0.0f, 500.0f, 250.0, 127},
                         {0.12f, 500.0f, 100.0, 75}}) {
        WarfogSettings s;
        s.width = s.height = kCells;
        s.level0 = c.level0;
        s.blendTime = c.blend;
        SetWarfogState(new WarfogState(t.terrain.get(), s));
        StartPeriodAt(2.0e6);
        // The other cells get the value already shown, so only (8, 8) has somewhere to go.
        std::vector<uint8_t> g(static_cast<size_t>(kCells) * kCells, State().DisplayedGrid()[0]);
        g[State().Index(8, 8)] = 255;
        State().TakeResult(g.data());
        zeph::GetTimer()->setMilliseconds(2.0e6 + c.elapsed);
        EXPECT_FALSE(BlendWarfog());
        EXPECT_EQ(static_cast<int>(State().DisplayedGrid()[State().Index(8, 8)]), c.want) << c.elapsed << " of " << c.blend;
    }
}

// The blend runs many cells at once: over random grids it gives each cell what the rule gives it.
TEST_F(WarfogDisplay, BlendOfRandomGridsFollowsTheRuleInEveryCell)
{
    Make(37, 23);  // not a whole number of runs of cells
    const size_t cells = 37 * 23;
    std::mt19937 random(7);
    auto grid = [&](const std::vector<uint8_t>* like) {
        std::vector<uint8_t> g(cells);
        for (size_t i = 0; i < cells; ++i) g[i] = like && random() % 3 == 0 ? (*like)[i] : static_cast<uint8_t>(random());
        return g;
    };
    StartPeriodAt(4.0e6);
    const std::vector<uint8_t> first = grid(nullptr);
    State().TakeResult(first.data());
    zeph::GetTimer()->setMilliseconds(4.0e6 + 137);
    // This step leaves the display part of the way to the first result. The period's end then
    // makes that result the previous grid without touching the display, so the next blend starts
    // from values that differ from what is shown.
    BlendWarfog();
    zeph::GetTimer()->setMilliseconds(4.0e6 + 500);
    ASSERT_TRUE(BlendWarfog()) << "the first result is now the previous grid";
    const std::vector<uint8_t> shown(State().DisplayedGrid(), State().DisplayedGrid() + cells);
    const std::vector<uint8_t> second = grid(&shown);  // a third of the cells show their target already
    State().TakeResult(second.data());
    // Times run upwards and stay below 500: the display carries over from step to step, and 500
    // would end the period.
    for (const int elapsed : {1, 99, 100, 250, 333, 499}) {
        const float t = static_cast<float>(elapsed) / 500.0f;
        // A cell that already shows its target is left alone, even where the formula gives
        // something else. Say the first period went from 30 towards 100: at 137 ms the cell shows
        // 49. If its second target is 49 too, it stays so, while 100 + 0.2 x (49 - 100) would give
        // 89 at 100 ms.
        std::vector<uint8_t> want(State().DisplayedGrid(), State().DisplayedGrid() + cells);
        for (size_t i = 0; i < cells; ++i)
            if (second[i] != want[i])
                want[i] = static_cast<uint8_t>(static_cast<float>(first[i]) + t * static_cast<float>(second[i] - first[i]));
        zeph::GetTimer()->setMilliseconds(4.0e6 + 500 + elapsed);
        BlendWarfog();
        for (size_t i = 0; i < cells; ++i)
            ASSERT_EQ(static_cast<int>(State().DisplayedGrid()[i]), static_cast<int>(want[i])) << "cell " << i << " at " << elapsed;
    }
}

// A frame whose displayed grid stays as it is writes neither texture; the device reset rewrites
// both whatever changed.
TEST_F(WarfogDisplay, TexturesAreWrittenOnlyWhenTheDisplayedGridMoves)
{
    Make();
    StartPeriodAt(3.0e6);
    zeph::CHardwarePixelBuffer* fog = State().FogTexture()->getBuffer();
    zeph::CHardwarePixelBuffer* mini = State().MinimapTexture()->getBuffer();
    // Later counts are compared with this baseline, since making the textures may have locked them
    // already.
    const int locks = fog->GetLockCount();
    const int miniLocks = mini->GetLockCount();
    auto stepAt = [](double ms) {
        zeph::GetTimer()->setMilliseconds(3.0e6 + ms);
        return BlendWarfog();
    };
    stepAt(100);
    EXPECT_EQ(fog->GetLockCount(), locks) << "the target is what is shown: nothing moves";

    const std::vector<uint8_t> g = Grid({{{8, 8}, 255}});
    State().TakeResult(g.data());
    stepAt(100);
    EXPECT_EQ(fog->GetLockCount(), locks + 1);
    EXPECT_EQ(mini->GetLockCount(), miniLocks + 1);
    // The displayed cell is 75 here (30 + 0.2 x 225); smoothing gives 36.76, cut to 36.
    EXPECT_EQ(Texel(State().FogTexture(), 8, 8), 36u << 24) << "(41 x 75 + 232 x 30) / 273";
    stepAt(100);
    EXPECT_EQ(fog->GetLockCount(), locks + 1) << "the same step again moves nothing";

    WarfogHandOff().store(WARFOG_POSTED);
    stepAt(200);
    EXPECT_EQ(fog->GetLockCount(), locks + 1) << "a request is out: the display stands still";
    WarfogHandOff().store(WARFOG_IDLE);
    EXPECT_TRUE(stepAt(500));
    EXPECT_EQ(fog->GetLockCount(), locks + 1) << "the roles turn, the display stays";

    State().BlendDisplayGrid(0.0f);
    EXPECT_EQ(fog->GetLockCount(), locks + 2);
    EXPECT_EQ(mini->GetLockCount(), miniLocks + 2);
}

TEST_F(WarfogDisplay, TexturesSmoothedAndTheMinimapMirrored)
{
    Make(4, 4);
    const std::vector<uint8_t> g = Grid({{{0, 1}, 255}});
    State().TakeResult(g.data());
    State().BlendDisplayGrid(1.0f);
    zeph::CTexture* fog = State().FogTexture();
    zeph::CTexture* mini = State().MinimapTexture();
    EXPECT_EQ(Texel(fog, 0, 1), 255u << 24) << "4 x 4: not smoothed";
    EXPECT_EQ(Texel(fog, 1, 1), 30u << 24);
    EXPECT_EQ(Texel(mini, 3, 1), 0u) << "mirrored in x, revealed is 0";
    EXPECT_EQ(Texel(mini, 0, 1), 191u << 24);
    EXPECT_EQ(Texel(mini, 2, 1), 191u << 24);

    // fog and mini belong to the state replaced here, so the texture is fetched again below.
    Make(16, 16);
    const std::vector<uint8_t> lone = Grid({{{8, 8}, 255}, {{0, 0}, 255}});
    State().TakeResult(lone.data());
    State().BlendDisplayGrid(1.0f);
    EXPECT_EQ(Texel(State().FogTexture(), 8, 8), 63u << 24) << "(41 x 255 + 232 x 30) / 273";
    EXPECT_EQ(Texel(State().FogTexture(), 9, 8), 51u << 24) << "(26 x 255 + 247 x 30) / 273";
    EXPECT_EQ(Texel(State().FogTexture(), 0, 0), 255u << 24) << "the border keeps its value";
    // (5, 5) is three cells from (8, 8) in each direction, out of the filter's reach.
    EXPECT_EQ(Texel(State().FogTexture(), 5, 5), 30u << 24);
}

TEST_F(WarfogDisplay, BadGridSizesAndBlendTimesAreRefused)
{
    struct Case { int w, h; float blend; int wantW, wantH; uint32_t wantBlend; };
    // A size of 0 or below becomes 256 and one too large is cut to the maximum. A blend time that
    // is negative or no number becomes 500, and 249.6 is rounded to 250.
    for (const Case c : {Case{0, 16, 500.0f, 256, 16, 500}, {16, -3, 500.0f, 16, 256, 500},
                         {100000, 8, 500.0f, WarfogState::kMaxGridSize, 8, 500}, {8, 8, -1.0f, 8, 8, 500},
                         {8, 8, NAN, 8, 8, 500}, {8, 8, 249.6f, 8, 8, 250}}) {
        Make(c.w, c.h, c.blend);
        EXPECT_EQ(State().Width(), c.wantW);
        EXPECT_EQ(State().Height(), c.wantH);
        EXPECT_EQ(State().BlendTime(), c.wantBlend);
        // The query scales world units to cells: with 8 cells over 16 units, 15.9 falls in cell 7.
        EXPECT_EQ(IsPointInWarfog(15.9f, 15.9f), 3);
    }
}

// The map's script gives the three levels as numbers: a level that is no number takes its
// default (0.12, 0.4, 1.0), one beyond 0..1 the nearest end. Level 0 fills the grid; levels 1
// and 2 put the visibility threshold halfway between them (178 with the defaults).
TEST_F(WarfogDisplay, FogLevelsThatAreNoNumberTakeTheirDefaults)
{
    struct Case { float level0, level1, level2; uint8_t filled; int at177, at178; };
    // Level 0 does not enter the threshold, so the infinite rows change only the fill. Level 1 at
    // 0 lowers the threshold to about 127, which makes 177 visible too.
    for (const Case c : {Case{NAN, 0.4f, 1.0f, 30, 3, 2}, {0.12f, NAN, 1.0f, 30, 3, 2}, {0.12f, 0.4f, NAN, 30, 3, 2},
                         {NAN, NAN, NAN, 30, 3, 2}, {INFINITY, 0.4f, 1.0f, 255, 3, 2}, {-INFINITY, 0.4f, 1.0f, 0, 3, 2},
                         {0.12f, 0.0f, 1.0f, 30, 2, 2}}) {
        WarfogSettings s;
        s.width = s.height = kCells;
        s.level0 = c.level0;
        s.level1 = c.level1;
        s.level2 = c.level2;
        SetWarfogState(new WarfogState(t.terrain.get(), s));
        EXPECT_EQ(State().DisplayedGrid()[0], c.filled);
        const std::vector<uint8_t> g = Grid({{{1, 1}, 177}, {{2, 1}, 178}});
        State().TakeResult(g.data());
        EXPECT_EQ(IsPointInWarfog(1.5f, 1.5f), c.at177) << c.level0 << " " << c.level1 << " " << c.level2;
        EXPECT_EQ(IsPointInWarfog(2.5f, 1.5f), c.at178) << c.level0 << " " << c.level1 << " " << c.level2;
    }
}
