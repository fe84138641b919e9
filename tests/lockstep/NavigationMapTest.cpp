// The world's navigation map: the mask file read from disk or from the map pack, refused masks,
// and the release of the map with its two mask data.
#include <fstream>
#include <iterator>
#include <string>

#include "LockstepFixture.h"
#include "core/LooseFiles.h"
#include "Ludrack/world/GameObj.h"
#include "types/EngineString.h"
#include "support/TestFiles.h"

namespace lockstep {
namespace {

class NavigationMapTest : public LockstepTest {
protected:
    CGameObj* World() { return CGameObj::Instance(); }
    // True when the map and both mask data exist. Also fails the running test when only some of
    // the three are there, so each call checks that creation and release treat them as one unit.
    bool HasMap() const
    {
        const CGameObj* world = CGameObj::Instance();
        const bool all = world->m_pRtsMap && world->m_pMaskData && world->m_pMaskData2;
        const bool none = !world->m_pRtsMap && !world->m_pMaskData && !world->m_pMaskData2;
        EXPECT_TRUE(all || none);
        return all;
    }
};

// No path is set beforehand: the initialisation fills in the mask and pack paths itself. The grid
// of 4 by 3 is deliberately not square, so swapped columns and rows would be noticed.
TEST_F(NavigationMapTest, TheDefaultMaskIsReadFromDiskAndTheMapReleasedWithBothMasks)
{
    WriteMask("data/maps/kmrv/navgrid.mask", 4, 3);
    World()->RtsMapInit();
    ASSERT_TRUE(HasMap());
    EXPECT_STREQ(World()->m_strMaskPath.c_str(), "data/maps/kmrv/navgrid.mask");
    EXPECT_STREQ(World()->m_strMapPackPath.c_str(), "data/maps/kmrv.q7p");
    unsigned columns = 0, rows = 0;
    float cell = 0;
    World()->m_pMaskData2->GetGrid(columns, rows, cell);
    EXPECT_EQ(columns, 4u);
    EXPECT_EQ(rows, 3u);
    // Two separate objects, so each has to be released on its own.
    EXPECT_NE(World()->m_pMaskData, World()->m_pMaskData2);

    IRtsMap* first = World()->m_pRtsMap;
    World()->RtsMapInit();  // already there: kept
    EXPECT_EQ(World()->m_pRtsMap, first);

    World()->RtsMapDestroy();
    EXPECT_FALSE(HasMap());
    World()->RtsMapDestroy();  // twice is harmless
}

// Of the given path only the file name counts, in lower case: "Maps/Arena/NavGrid.MASK" becomes
// navgrid.mask, and the folder comes from the pack, arena.q7p.
TEST_F(NavigationMapTest, InPackModeTheMaskIsTheMapPacksMemberByItsLowerCaseFileName)
{
    // The engine's loose-files reading finds the pack's member beside the pack's name.
    WriteMask("data/maps/arena/navgrid.mask", 2, 2);
    CGameObj::Instance();  // made up front, as in the running module
    g_bLooseFiles = false;
    World()->m_strMaskPath = "Maps/Arena/NavGrid.MASK";
    World()->SetMapPackPath("data/maps/arena.q7p");
    World()->RtsMapInit();
    EXPECT_TRUE(HasMap());
}

TEST_F(NavigationMapTest, AMaskPathThatLeavesTheWorkFolderIsRefused)
{
    WriteMask("data/maps/kmrv/navgrid.mask", 2, 2);
    // The bytes of a good mask, so that the copy outside is refused for its place and not for its
    // content.
    const std::string good = [this] {
        std::ifstream in(m_strWork + "data/maps/kmrv/navgrid.mask", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    const std::string outside = gctest::WriteBesideFolder(m_strWork, "outside.mask", good);
    // Tried both as a relative path and behind the work folder's own name; a check of the prefix
    // alone would let the second one through.
    for (const std::string& path : {outside, m_strWork + outside}) {
        World()->m_strMaskPath = path.c_str();
        World()->RtsMapInit();
        EXPECT_FALSE(HasMap()) << path;
    }
    EXPECT_NE(m_pLog->Text().find("mask path refused: " + outside), std::string::npos) << m_pLog->Text();
    // A ".." is fine as long as the resolved path stays inside: x/../kmrv comes down to kmrv, and
    // the test makes no folder x.
    World()->m_strMaskPath = (m_strWork + "data/maps/x/../kmrv/navgrid.mask").c_str();
    World()->RtsMapInit();
    EXPECT_TRUE(HasMap());
    World()->RtsMapDestroy();
}

TEST_F(NavigationMapTest, MissingOrMalformedMasksLeaveTheWorldWithoutAMap)
{
    struct MaskCase {
        const char* name;
        const char* text;  // nullptr: no file
    };
    // A good file has a header of five numbers and then a line of column, row and walkable flag
    // for each cell; the rows each break one part of that. "No file" has to stay first, because
    // the later rows write the default mask and leave it on disk.
    const MaskCase cases[] = {
        {"no file", nullptr},
        {"empty file", ""},
        {"four parameters", "0 0 1 2\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n"},
        {"words first", "origin 0 1 2 2\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n"},
        {"a cell missing", "0 0 1 2 2\n0 0 1\n1 0 1\n0 1 1\n"},
        {"a cell out of the grid", "0 0 1 2 2\n0 0 1\n1 0 1\n0 1 1\n5 5 1\n"},
        {"no cells", "0 0 1 2 2\n"},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        World()->m_strMaskPath = String();
        if (c.text) WriteFile("data/maps/kmrv/navgrid.mask", c.text);
        World()->RtsMapInit();
        EXPECT_FALSE(HasMap());
    }
}

// The blank line, the note and the two-number line are passed over, yet the four cells of the 2 by
// 2 grid must still be found, or the mask would be refused as incomplete. That makes the line
// ending in \r\n and the last line without a line end count as cells.
TEST_F(NavigationMapTest, LinesThatAreNotCellsAreSkipped)
{
    WriteFile("data/maps/kmrv/navgrid.mask",
              "0 0 1 2 2\n"
              "\n"
              "0 0 1\n"
              "a note\n"
              "1 0\n"
              "1 0 1\r\n"
              "0 1 0\n"
              "1 1 1");
    World()->RtsMapInit();
    ASSERT_TRUE(HasMap());
    // Cell 0,1 is listed with flag 0: present, but not walkable.
    EXPECT_FALSE(World()->m_pMaskData->IsWalkableCell(0, 1));
    EXPECT_TRUE(World()->m_pMaskData->IsWalkableCell(1, 1));
}

}  // namespace
}  // namespace lockstep
