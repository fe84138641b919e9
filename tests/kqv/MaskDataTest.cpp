/*
 * Checks that grid masks load, answer point tests and yield paths, on drawings small enough to
 * work out by hand. The loading tests go through MaskText and LoadMaskText, so the text form is
 * covered too, while the path tests hand the cells over with LoadDrawing. A mask keeps the nodes
 * of its latest FindPath for GetPathNode to read, so a search has to come before the reads that
 * belong to it.
 */
#include "KqvTestMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The grid spans x 10 to 20 and y 20 to 30. A point's cell is its distance from the origin divided
// by the cell size, rounded down: x 15 gives 2.5, so column 2, and y 23 gives 1.5, so row 1.
const MaskDrawing kWall { 10, 20, 2,
    {
        ".....",
        "..#..",
        "..#..",
        "..#..",
        ".....",
    } };

// Takes null as well, since a refused load returns it. The destructor also runs when an ASSERT
// leaves the test early.
struct MaskHolder {
    IMaskData* mask;
    explicit MaskHolder(IMaskData* m) : mask(m) {}
    ~MaskHolder()
    {
        if (mask)
            mask->Release();
    }
};

TEST(MaskData, LoadsAWholeGridAndAnswersPointTests)
{
    MaskHolder held(LoadMaskText(MaskText(kWall)));
    ASSERT_NE(held.mask, nullptr);
    unsigned columns = 0, rows = 0;
    float cell = 0;
    held.mask->GetGrid(columns, rows, cell);
    EXPECT_EQ(columns, 5u);
    EXPECT_EQ(rows, 5u);
    EXPECT_EQ(cell, 2.0f);

    struct Case {
        float x, y;
        bool valid;
    } cases[] = {
        { 10.0f, 20.0f, true },  // the grid's lower corner
        { 15.0f, 23.0f, false }, // cell (2, 1), blocked
        { 13.9f, 23.0f, true },  // cell (1, 1)
        { 9.99f, 21.0f, false }, // left of the grid
        { 20.0f, 21.0f, false }, // the upper edge belongs to no cell
        { 19.9f, 29.9f, true },
        { std::numeric_limits<float>::quiet_NaN(), 21.0f, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(held.mask->IsValidPlace(c.x, c.y, 123.0f), c.valid) << c.x << ", " << c.y;
    EXPECT_FALSE(held.mask->IsWalkableCell(2, 2));
    EXPECT_TRUE(held.mask->IsWalkableCell(4, 4));
    EXPECT_FALSE(held.mask->IsWalkableCell(5, 0));
    EXPECT_FALSE(held.mask->IsWalkableCell(-1, 0));
}

TEST(MaskData, RefusesTruncatedAndInconsistentData)
{
    const std::string good = MaskText(kWall);
    // The text ends in "4 4 1" and a newline, so four characters less leave "4 ", which
    // LoadMaskText skips: 24 nodes for 25 cells.
    std::string truncatedLine = good.substr(0, good.size() - 4);  // the last node loses its value
    // The single lines added to this below bring the count back to 25, so the added cell itself
    // has to be what gets refused.
    std::string missingLines = good.substr(0, good.find("4 4 "));

    struct Case {
        const char* name;
        std::string text;
    } texts[] = {
        { "last node cut in the middle", truncatedLine },
        { "last node missing", missingLines },
        { "header only", good.substr(0, good.find('\n') + 1) },
        { "header cut", "10 20 2 5" },
        { "repeated cell", missingLines + "0 0 1\n" },
        { "cell off the grid", missingLines + "5 4 1\n" },
        { "negative cell", missingLines + "-1 4 1\n" },
        { "walkable neither 0 nor 1", missingLines + "4 4 0.5\n" },
        { "one node too many", good + "0 0 1\n" },
        { "fractional columns", "10 20 2 4.5 5\n" + good.substr(good.find('\n') + 1) },
        { "zero cell size", "10 20 0 5 5\n" + good.substr(good.find('\n') + 1) },
        { "negative cell size", "10 20 -2 5 5\n" + good.substr(good.find('\n') + 1) },
        { "no rows", "10 20 2 5 0\n" },
        { "side too long", "0 0 1 5000 1\n" },
    };
    for (const Case& c : texts) {
        MaskHolder held(LoadMaskText(c.text));
        EXPECT_EQ(held.mask, nullptr) << c.name;
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SRtsNode one { 0, 0, 1.0f };
    EXPECT_EQ(IMaskData::LoadMaskData(0, 0, 1, 1, 1, nullptr, 1), nullptr);
    EXPECT_EQ(IMaskData::LoadMaskData(nan, 0, 1, 1, 1, &one, 1), nullptr);
    EXPECT_EQ(IMaskData::LoadMaskData(0, 0, nan, 1, 1, &one, 1), nullptr);
    EXPECT_EQ(IMaskData::LoadMaskData(0, 0, 1, nan, 1, &one, 1), nullptr);
    // Origin and cell size are both finite, but the far edge, 4e38, exceeds the largest float,
    // about 3.4e38.
    EXPECT_EQ(IMaskData::LoadMaskData(3e38f, 0, 1e38f, 1, 1, &one, 1), nullptr);
    // The same node loads with plain arguments, so the refusals above come from the one argument
    // changed in each.
    MaskHolder single(IMaskData::LoadMaskData(0, 0, 1, 1, 1, &one, 1));
    EXPECT_NE(single.mask, nullptr);
}

TEST(MaskData, PathsGoAroundBlockedCellsWithoutCuttingCorners)
{
    MaskHolder held(LoadDrawing(kWall));
    IMaskData& mask = *held.mask;
    // From the middle of the left column to the middle of the right one: the wall is in between.
    const int n = mask.FindPath(11, 25, 19, 25);
    // A straight way has two nodes, so a detour needs at least one more.
    ASSERT_GE(n, 3);
    // z starts at 1, so the zero expected below must have been written by GetPathNode.
    float x = 0, y = 0, z = 1;
    ASSERT_TRUE(mask.GetPathNode(0, x, y, z));
    EXPECT_EQ(x, 11.0f);
    EXPECT_EQ(y, 25.0f);
    EXPECT_EQ(z, 0.0f);
    ASSERT_TRUE(mask.GetPathNode(n - 1, x, y, z));
    EXPECT_EQ(x, 19.0f);
    EXPECT_EQ(y, 25.0f);
    for (int i = 0; i + 1 < n; ++i) {
        float x1, y1, x2, y2;
        mask.GetPathNode(i, x1, y1, z);
        mask.GetPathNode(i + 1, x2, y2, z);
        EXPECT_TRUE(SegmentWalkable(mask, x1, y1, x2, y2)) << "segment " << i;
    }
    EXPECT_FALSE(mask.GetPathNode(n, x, y, z));
    EXPECT_FALSE(mask.GetPathNode(-1, x, y, z));

    // Two blocked cells touching at a corner leave no diagonal way between them.
    MaskHolder corner(LoadDrawing({ 0, 0, 1, { ".#", "#." } }));
    EXPECT_EQ(corner.mask->FindPath(0.5f, 0.5f, 1.5f, 1.5f), 0);
}

TEST(MaskData, PathCountsForTheSpecialCases)
{
    MaskHolder held(LoadDrawing({ 0, 0, 1, { "...#.", "...#.", "...#." } }));
    IMaskData& mask = *held.mask;
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        // A path counts its start, its bends and its end; within one cell only the end remains,
        // and 0 means no path.
        int nodes;
    } cases[] = {
        { "one cell", 0.2f, 0.2f, 0.8f, 0.7f, 1 },
        { "straight run", 0.5f, 0.5f, 2.5f, 0.5f, 2 },
        { "end blocked", 0.5f, 0.5f, 3.5f, 0.5f, 0 },
        { "end walled off", 0.5f, 0.5f, 4.5f, 0.5f, 0 },
        { "start off the grid", -1.0f, 0.5f, 0.5f, 0.5f, 0 },
        { "end off the grid", 0.5f, 0.5f, 0.5f, 7.0f, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mask.FindPath(c.x1, c.y1, c.x2, c.y2), c.nodes) << c.name;
    float x, y, z;
    // Searched again because the table's last row failed and left no nodes to read.
    mask.FindPath(0.2f, 0.2f, 0.8f, 0.7f);
    ASSERT_TRUE(mask.GetPathNode(0, x, y, z));
    EXPECT_EQ(x, 0.8f);
    EXPECT_EQ(y, 0.7f);
    // A failed search leaves no nodes behind.
    mask.FindPath(0.5f, 0.5f, 4.5f, 0.5f);
    EXPECT_FALSE(mask.GetPathNode(0, x, y, z));
}

}  // namespace
