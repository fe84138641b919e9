/*
 * Checks how shape table text and shape ini files turn into shapes of the physics layer. The table
 * parser is called directly on strings; shape files are written to a test folder, loaded, and
 * judged by the returned flag and by whether the handle is non-zero. Where the geometry matters,
 * the shape goes on through a description, a group and an actor, in that order, and rays are cast
 * at it. One test starts the engine system on a work folder of its own to see which paths the
 * table may name.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/src/phyXBullet/vq_BulletPhysics.h"
#include "physics/GamePhyX.h"
#include "physics/PhysShapeManager.h"
#include "support/TestFiles.h"
#include "zeph_system.h"

namespace phystest {
namespace {

using zeph::ParseShapeTable;

TEST(ShapeTable, LinesMapIdsToEverythingAfterTheFirstEquals)
{
    struct Case {
        const char* text;
        std::map<int64_t, std::string> expected;
    };
    // The text before the first equals sign is read as a number, so " 7 =a=b" gives 7 and "a=b",
    // and a key without digits gives 0. Lines without an equals sign are skipped, a repeated id
    // keeps its last value, a carriage return is cut off, and the last line counts without a
    // newline.
    const Case cases[] = {
        {"1001=a/b.ini\n", {{1001, "a/b.ini"}}},
        {" 7 =a=b", {{7, "a=b"}}},
        {"no equals here\n5=x\n", {{5, "x"}}},
        {"5=first\n5=second\n", {{5, "second"}}},
        {"9=shape.ini\r\n10=last.ini\r\n", {{9, "shape.ini"}, {10, "last.ini"}}},
        {"x=nodigits\n-3=neg", {{0, "nodigits"}, {-3, "neg"}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseShapeTable(c.text), c.expected) << c.text;
}

// The layer is deleted after each test, so handles and actors of one test do not reach the next.
class ShapeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strDir = gctest::FreshTestFolder(GC_BINARY_DIR "/physics_shapes");
        m_pLayer = zeph::GetGamePhyX();
    }
    void TearDown() override { zeph::DeleteGamePhyX(); }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_strDir + "/" + name;
        // Binary mode keeps the line ends exactly as given. The stream is a temporary that closes
        // at the end of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string m_strDir;
    zeph::CGamePhyX* m_pLayer = nullptr;
};

TEST_F(ShapeFile, EntriesAreTriedInOrderAndBadItemsSkipped)
{
    const zeph::Vector3 unit(1, 1, 1);
    struct Case {
        const char* name;
        const char* text;
        bool ok;
    };
    // One usable item is enough. The capsule loads after a Sphere entry that makes nothing, and
    // mesh.ini loads on t0 although t1 points far past its vertices. With three vertices the valid
    // indices are 0 to 2, so "0 1 3" leaves the last mesh without a triangle and the load fails,
    // as it does for a capsule point of three numbers instead of four.
    const Case cases[] = {
        {"capsule_after_unknown.ini",
         "[main]\ntotalnum=2\n[data0]\ntype=Sphere\n[data1]\ntype=ShapeCapsule\n0=0 0 0.5 1\n1=0 0 2 1\nr=0.5\n", true},
        {"capsule_three_numbers.ini", "[main]\ntotalnum=1\n[data0]\ntype=ShapeCapsule\n0=0 0 0.5\n1=0 0 2 1\nr=0.5\n",
         false},
        {"mesh.ini",
         "[main]\ntotalnum=1\n[data0]\ntype=ShapeConvexVertices\n[ShapeVertices0]\nv0=0 0 0\nv1=1 0 0\nv2=0 1 0\n"
         "v3=1  0 0\nv4=1 0\n[ShapeTriangles0]\nt0=0 1 2\nt1=0 1 70000\n",
         true},
        {"mesh_only_bad_triangles.ini",
         "[main]\ntotalnum=1\n[data0]\ntype=ShapeConvexVertices\n[ShapeVertices0]\nv0=0 0 0\nv1=1 0 0\nv2=0 1 0\n"
         "[ShapeTriangles0]\nt0=0 1 3\n",
         false},
        {"no_entries.ini", "[main]\ntotalnum=0\n", false},
        {"empty.ini", "", false},
    };
    for (const Case& c : cases) {
        // Starts at 0 for each case, so the second check sees that a failed load hands out no
        // handle.
        int shape = 0;
        EXPECT_EQ(m_pLayer->LoadShapeFile(&shape, Write(c.name, c.text).c_str(), &unit), c.ok) << c.name;
        EXPECT_EQ(shape != 0, c.ok) << c.name;
    }
    int shape = 0;
    EXPECT_FALSE(m_pLayer->LoadShapeFile(&shape, (m_strDir + "/missing.ini").c_str(), &unit));
}

// The entry count is read from the file: a huge one must cost no more than the sections the file
// holds, and an entry far down the count is still found when its section is there.
TEST_F(ShapeFile, AHugeEntryCountIsBoundedByTheSectionsPresent)
{
    const zeph::Vector3 unit(1, 1, 1);
    const std::string capsule = "type=ShapeCapsule\n0=0 0 0.5 1\n1=0 0 2 1\nr=0.5\n";
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    // Entries run from 0 to totalnum - 1: a count of 6 reaches data5 and a count of 5 does not,
    // and 2000000000 reaches data1999999999 but not data2000000000. 2147483647 is the largest
    // 32-bit int, where a counter stepping past the count would overflow. Section names match in
    // either case, as DATA5 shows.
    const Case cases[] = {
        {"no_sections.ini", "[main]\ntotalnum=2000000000\n", false},
        {"max_count.ini", "[main]\ntotalnum=2147483647\n[data0]\ntype=Sphere\n", false},
        {"last_entry.ini", "[main]\ntotalnum=2000000000\n[data1999999999]\n" + capsule, true},
        {"beyond_count.ini", "[main]\ntotalnum=2000000000\n[data2000000000]\n" + capsule, false},
        {"sparse.ini", "[main]\ntotalnum=6\n[DATA5]\n" + capsule, true},
        {"sparse_beyond.ini", "[main]\ntotalnum=5\n[data5]\n" + capsule, false},
        // Only the decimal form names an entry, as the section names are built.
        {"leading_zero.ini", "[main]\ntotalnum=6\n[data05]\n" + capsule, false},
        {"signed.ini", "[main]\ntotalnum=6\n[data+5]\n" + capsule, false},
        {"negative_count.ini", "[main]\ntotalnum=-1\n[data0]\n" + capsule, false},
    };
    for (const Case& c : cases) {
        int shape = 0;
        // No time is measured here; a loader that walked the whole count would show as a test that
        // hardly ends.
        EXPECT_EQ(m_pLayer->LoadShapeFile(&shape, Write(c.name, c.text).c_str(), &unit), c.ok) << c.name;
    }
}

// Every entry's sections are looked up among all of the file's sections: a file of many entries
// must cost what its sections do, not their number times itself (a megabyte of entries, every
// one but the last without a shape, took minutes).
TEST_F(ShapeFile, AFileOfManyEntriesIsReadInOnePass)
{
    const zeph::Vector3 unit(1, 1, 1);
    constexpr int kEntries = 100000;
    std::string text = "[main]\ntotalnum=" + std::to_string(kEntries) + "\n";
    // Entries 0 to 99998 are bare headers without a type, so the loader has to get past each of
    // them to reach 99999.
    for (int k = 0; k + 1 < kEntries; ++k) text += "[data" + std::to_string(k) + "]\n";
    // The last entry mixes the case of its section names, so a quick lookup must ignore case just
    // as a plain search would.
    text += "[DATA" + std::to_string(kEntries - 1) + "]\ntype=ShapeConvexVertices\n[shapevertices" +
            std::to_string(kEntries - 1) + "]\nv0=0 0 0\nv1=1 0 0\nv2=0 1 0\n[ShapeTriangles" +
            std::to_string(kEntries - 1) + "]\nt0=0 1 2\n";
    int shape = 0;
    ASSERT_TRUE(m_pLayer->LoadShapeFile(&shape, Write("many.ini", text).c_str(), &unit));
    int desc = 0;
    ASSERT_TRUE(m_pLayer->CreateActorDesc(&desc, shape));
    m_pLayer->SetDescGroup(desc, 1);
    ASSERT_TRUE(m_pLayer->CreateActor(desc));
    // The triangle is (0, 0), (1, 0), (0, 1). At (0.2, 0.2) the sum 0.4 is below 1, so the ray
    // passes inside it.
    const zeph::Vector3 from(0.2f, 0.2f, 5), to(0.2f, 0.2f, -5);
    zeph::PhyxRayHit hit;
    EXPECT_TRUE(m_pLayer->RaycastClosest(&from, &to, 2, &hit)) << "the last entry's triangle, its sections found";
}

// The shape table is a data file: the shape files it names are read only inside the work folder.
TEST_F(ShapeFile, TheShapeTableNamesNoFileOutsideTheWorkFolder)
{
    const std::string capsule = "[main]\ntotalnum=1\n[data0]\ntype=ShapeCapsule\n0=0 0 0.5 1\n1=0 0 2 1\nr=0.5\n";
    const std::string work = m_strDir + "work/";
    // The outside file holds the same valid capsule as the inside one, so a refusal can come from
    // its place and not from its content.
    const std::string outside = gctest::WriteBesideFolder(work, "outside.ini", capsule);
    gctest::WriteFile(work + "shapes/in.ini", capsule);
    // Ids 1 and 2 name the outside file, as returned and with the work folder put in front. Id 3
    // has a ".." that stays inside and comes out at shapes/in.ini, and id 4 gives that file by its
    // full path. The table is written before system_init so that it is there whenever it is first
    // read.
    gctest::WriteFile(work + "ini/EngineData/Phyx.ini", "1=" + outside + "\n2=" + work + outside +
                                                            "\n3=shapes/x/../in.ini\n4=" + work + "shapes/in.ini\n");
    ASSERT_TRUE(zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(work.c_str()), "engine", nullptr, true,
                                  false, 0));
    zeph::PhysShapeManager* shapes = zeph::GetPhysShapeManager();
    const zeph::Vector3 scale(2, 2, 2);
    EXPECT_EQ(shapes->LoadScaledShape(&scale, 1), 0);
    EXPECT_EQ(shapes->LoadScaledShape(&scale, 2), 0);
    // The refusal holds for the unscaled shape too, not just for the scaled load.
    EXPECT_EQ(shapes->GetShape(2), 0);
    EXPECT_NE(shapes->LoadScaledShape(&scale, 3), 0);
    EXPECT_NE(shapes->LoadScaledShape(&scale, 4), 0);
    EXPECT_NE(shapes->GetShape(4), 0);
    // The manager goes before the system it was used under; the layer follows in TearDown.
    zeph::DeletePhysShapeManager();
    zeph::system_uninit();
}

TEST_F(ShapeFile, AMeshEntryKeepsOnlyWellFormedVerticesAndTrianglesInRange)
{
    const zeph::Vector3 scale(2, 2, 2);
    // Three lines are malformed or out of range: v4 has two numbers, "1 1 1" has no equals sign,
    // and t1 uses index 70000. Even cut to 16 bits that index would be 4464, still far past the
    // last vertex.
    const std::string path = Write("mesh.ini",
                                   "[main]\ntotalnum=1\n[data0]\ntype=ShapeConvexVertices\n[ShapeVertices0]\n"
                                   "v0=0 0 0\nv1=1 0 0\nv2=0 1 0\nv3=1  0 0\nv4=1 0\n1 1 1\n"
                                   "[ShapeTriangles0]\nt0=0 1 2\nt1=0 1 70000\n");
    int shape = 0;
    ASSERT_TRUE(m_pLayer->LoadShapeFile(&shape, path.c_str(), &scale));
    int desc = 0;
    ASSERT_TRUE(m_pLayer->CreateActorDesc(&desc, shape));
    m_pLayer->SetDescGroup(desc, 1);
    ASSERT_TRUE(m_pLayer->CreateActor(desc));
    auto* world = static_cast<zeph::VqBulletPhysics*>(m_pLayer->GetWorld());
    // The single entry makes a single mesh; its dropped lines add none.
    EXPECT_EQ(world->GetMeshCount(), 1);
    const zeph::Vector3 from(0.5f, 0.5f, 5), to(0.5f, 0.5f, -5);
    zeph::PhyxRayHit hit;
    EXPECT_TRUE(m_pLayer->RaycastClosest(&from, &to, 2, &hit));  // the scaled triangle reaches (2, 0), (0, 2)
    // Scaled by 2, the long edge is x + y = 2. The first ray has the sum 1 and hits; this one has
    // 3 and must miss.
    const zeph::Vector3 beyond(1.5f, 1.5f, 5), beyondTo(1.5f, 1.5f, -5);
    EXPECT_FALSE(m_pLayer->RaycastClosest(&beyond, &beyondTo, 2, &hit));
}

}  // namespace
}  // namespace phystest

namespace phystest {
namespace {

TEST_F(ShapeFile, TheSampleTableAndItsShapesLoad)
{
    const std::string root = GC_SOURCE_DIR "/data/sample/";
    std::ifstream file(root + "ini/EngineData/Phyx.ini", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::map<int64_t, std::string> table = ParseShapeTable(text.str());
    // A file that cannot be opened gives empty text and an empty table; without this check the
    // loop below would then pass with nothing loaded.
    ASSERT_EQ(table.size(), 2u);
    const zeph::Vector3 unit(1, 1, 1);
    for (const auto& entry : table) {
        int shape = 0;
        // The table's paths are relative to the sample folder, so root is put in front.
        EXPECT_TRUE(m_pLayer->LoadShapeFile(&shape, (root + entry.second).c_str(), &unit)) << entry.second;
    }
}

}  // namespace
}  // namespace phystest
