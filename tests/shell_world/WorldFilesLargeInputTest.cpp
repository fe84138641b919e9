// A map's files in their worst shapes, at 10 MB: scene objects and mesh XML nested far past
// their limits are refused with their line, flat ones of many elements or one long text are read
// and taken down again; a terrain or a navigation mask whose counts no map has is refused, one of
// the largest grid they take is read. The tests' timeout bounds a hang.
#include <string>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/NodeResCallback.h"
#include "Ludrack/map/ObjNodeRes.h"
#include "Ludrack/map/RigidBodyXml.h"
#include "WorldFixture.h"
#include "support/LargeInput.h"
#include "zeph_log.h"
#include "zeph_mesh.h"
#include "zeph_terrain.h"

namespace worldtest {
namespace {

using gctest::kLargeInputBytes;
using gctest::Repeated;

// Starts the engine on loose files with the map's resource callback installed, so that scene
// objects and their children load here by the code a map load uses. Each test writes its own
// oversized files into the fresh work folder.
class WorldFilesLargeInput : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        StartEngine(true);
        // The callback is handed to the running system, so the engine has to be started first.
        zeph::GetSystem()->SetResourceCallback(GetResourceCallbackInstance());
        // The tests search the engine log for refusals; clearing it keeps messages of the start-up
        // out of those searches.
        zeph::ClearEngineLog();
    }
    void TearDown() override
    {
        // The base TearDown shuts the engine down, so the callback and the world are taken down
        // while it still runs.
        DestroyNodeResCallback();
        CGameObj::Destroy();
        WorldTest::TearDown();
    }
    // The scene-object file loaded as the map load loads one; its node, whose tree is built
    // when the load succeeded.
    ref_ptr<CObjNodeRes> LoadObjects(const std::string& text)
    {
        WriteFile(Work("map/objects.xml"), text);
        ref_ptr<CObjNodeRes> node(new CObjNodeRes());
        // A true result doesn't mean that the file was accepted: the refused cases pass this check
        // too. Whether a file was read shows later, in the engine log and the node's child count.
        EXPECT_TRUE(node->load("map/objects.xml", 2, nullptr, false));
        zeph::GetSystem()->Process(0);
        zeph::GetSystem()->Process(0);
        return node;
    }
};

// One input with its expected outcome. The line field also picks the branch of checks: a text
// means that the file must be refused with it, null that its content must be there.
struct XmlCase {
    const char* name;
    std::string text;
    const char* line;  // the refusal's line; null: the file is read
};

}  // namespace

TEST_F(WorldFilesLargeInput, SceneObjectsNestedTooDeeplyAreRefusedAndFlatOnesAreRead)
{
    const std::string node = "<node pos=\"1 2 3\"/>";
    // Both nested cases consist of opening tags only, so they are also never closed; the log line
    // proves that the depth was what stopped the read. The document type case nests just as
    // deeply, yet must be refused for its declaration.
    const XmlCase cases[] = {
        {"opening tags only", "<scene>" + Repeated("<node>"), "is nested too deeply"},
        {"deep after a declaration", "<?xml version=\"1.0\"?><scene>" + Repeated("<node>"), "is nested too deeply"},
        {"a document type in front", "<!DOCTYPE s [<!ENTITY e \"x\">]><scene>" + Repeated("<node>"),
         "holds a document type declaration"},
        {"many nodes side by side", "<scene>" + Repeated(node) + "</scene>", nullptr},
        {"one attribute of 10 MB", "<scene><node pos=\"1 2 3\" note=\"" + std::string(kLargeInputBytes, 'n') + "\"/></scene>",
         nullptr},
    };
    for (const XmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a refusal logged by an earlier case would satisfy the search of a later
        // one, or fail a case that is read.
        zeph::ClearEngineLog();
        ref_ptr<CObjNodeRes> objects = LoadObjects(c.text);
        if (c.line) {
            EXPECT_TRUE(zeph::EngineLogContains(c.line));
            EXPECT_EQ(objects->GetChildCount(), 0);
        } else {
            EXPECT_FALSE(zeph::EngineLogContains("scene-object file refused"));
            EXPECT_GE(objects->GetChildCount(), 1);
        }
    }
    // The number of whole nodes in the text, 19 bytes each. The loop above asks for at least one
    // child; this asks for exactly one child per element, so a read that stops partway fails.
    const size_t count = Repeated(node).size() / node.size();
    ref_ptr<CObjNodeRes> flat = LoadObjects("<scene>" + Repeated(node) + "</scene>");
    EXPECT_EQ(static_cast<size_t>(flat->GetChildCount()), count);
}

TEST_F(WorldFilesLargeInput, MeshXmlNestedTooDeeplyIsRefusedAndItsBodiesReadFromAFlatOne)
{
    // The body stands behind the large part of the file, so finding it proves that the reader got
    // through everything before it.
    const std::string capsule =
        "<RigidBodies1><RigidBody0 type=\"ShapeCapsule\" Vertex0=\"0,0,1,0\" Vertex1=\"0,0,9,0\" Radius=\"2.5\"/>"
        "</RigidBodies1>";
    const XmlCase cases[] = {
        {"opening tags only", "<mesh>" + Repeated("<a>"), "is nested too deeply"},
        {"a document type in front", "<!DOCTYPE m><mesh>" + Repeated("<a>"), "holds a document type declaration"},
        {"the body behind many empty elements", "<mesh>" + Repeated("<Other x=\"1\"/>") + capsule + "</mesh>", nullptr},
        {"the body behind a text of 10 MB", "<mesh><Text>" + std::string(kLargeInputBytes, 't') + "</Text>" + capsule + "</mesh>",
         nullptr},
    };
    int file = 0;
    for (const XmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        zeph::ClearEngineLog();
        // Every case gets a file name of its own, mesh/large0.xml, mesh/large1.xml and so on, so
        // no mesh can be answered from an earlier case's file.
        const std::string name = "mesh/large" + std::to_string(file++) + ".xml";
        WriteFile(Work("data/engine/" + name), c.text);
        ref_ptr<zeph::CMesh> mesh(new zeph::CMesh(name.c_str()));
        mesh->loadXml();
        // The record is looked up by mesh and is null when the mesh has no bodies, which is how a
        // refused file shows here.
        const RigidBodyRecord* bodies = GetRigidBodyRecord(mesh.get());
        if (c.line) {
            EXPECT_TRUE(zeph::EngineLogContains(c.line));
            EXPECT_EQ(bodies, nullptr);
        } else {
            // Asserted rather than expected, as the lines below read through these pointers.
            ASSERT_NE(bodies, nullptr);
            ASSERT_NE(bodies->m_pSecond, nullptr);
            EXPECT_EQ(bodies->m_pSecond->m_nKind, RigidBodyEntry::KIND_CAPSULE);
        }
    }
}

TEST_F(WorldFilesLargeInput, TerrainsAndMasksOfCountsNoMapHasAreRefusedAndTheLargestGridIsRead)
{
    // A row of 3000 cells takes 3001 bytes with its line end, so the grid of 3000 rows is
    // 9,003,000 bytes. The case of 3000 by 2 gets over 3000 such rows where its header allows two.
    const std::string row(3000, '.');
    const struct {
        const char* name;
        std::string text;
        bool loads;
    } terrains[] = {
        {"a grid past the largest", "map 100000 100000 1 0 0 0\n" + Repeated(row + "\n"), false},
        {"one row of 10 MB", "map 4 3 1 0 0 0\n" + std::string(kLargeInputBytes, '.') + "\n", false},
        {"more rows than the grid holds", "map 3000 2 1 0 0 0\n" + Repeated(row + "\n"), false},
        {"a grid of 3000 rows of 3000", "map 3000 3000 1 0 0 0\n" + Repeated(row + "\n", 3000 * (row.size() + 1)), true},
    };
    for (const auto& t : terrains) {
        SCOPED_TRACE(t.name);
        zeph::ClearEngineLog();
        WriteFile(Work("map/terrain.map"), t.text);
        ref_ptr<zeph::CTerrain> terrain = zeph::CreateTerrain("map/terrain.map", 0, nullptr);
        // A refused terrain is still an object: CreateTerrain returns one in all four cases, and
        // IsReady with the log line tells the outcomes apart.
        ASSERT_TRUE(terrain);
        EXPECT_EQ(terrain->IsReady(), t.loads);
        EXPECT_EQ(zeph::EngineLogContains("terrain not loaded: map/terrain.map"), !t.loads);
    }

    // The nodes of a square grid as large as the input's size allows, one a line.
    int side = 1;
    while ((side + 1) * (side + 1) * 10 < static_cast<int>(kLargeInputBytes)) ++side;
    // A line is "column row 1". With three-digit coordinates, as in "123 456 1", it takes ten
    // bytes with its line end, which is the 10 in the loop that sets the side.
    std::string nodes;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) nodes += std::to_string(c) + " " + std::to_string(r) + " 1\n";
    // The header's last two numbers are the grid's sides, here the same side that the node lines
    // were made for, so the nodes fill the grid exactly.
    const std::string square = "0 0 1 " + std::to_string(side) + " " + std::to_string(side) + "\n";
    const struct {
        const char* name;
        std::string text;
        bool loads;
    } masks[] = {
        {"a grid of a billion cells a side", "0 0 1 1000000000 1000000000\n" + nodes, false},
        {"more nodes than cells", "0 0 1 2 2\n" + nodes, false},
        {"one line of 10 MB", "0 0 1 2 2\n" + std::string(kLargeInputBytes, '1') + "\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n", true},
        {"a square grid of the input's size", square + nodes, true},
    };
    // In the case with one long line, the four nodes after it fill the 2 by 2 grid, so the mask
    // loads although that line is no node. The case of too many nodes has the same header, but far
    // more than four nodes.
    CGameObj* world = CGameObj::Instance();
    world->m_strMaskPath = "map/navgrid.mask";
    for (const auto& m : masks) {
        SCOPED_TRACE(m.name);
        WriteFile(Work("map/navgrid.mask"), m.text);
        world->RtsMapInit();
        EXPECT_EQ(world->m_pMaskData != nullptr, m.loads);
        // The mask is taken down after each case, so the pointer checked in the next round comes
        // from that round's file.
        world->RtsMapDestroy();
    }
}

}  // namespace worldtest
