// Scene-object files built into node trees, the rigid bodies a mesh XML carries, and the physics
// nodes that loaded models of a map get.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/NodeResCallback.h"
#include "Ludrack/map/ObjNodeRes.h"
#include "Ludrack/map/RigidBodyXml.h"
#include "WorldFixture.h"
#include "physics/PhysOper.h"
#include "zeph_xml.h"

namespace worldtest {
namespace {

// A physics operator that records each request and hands back a bare physics node.
class RecordingPhysOper : public zeph::CPhysOper {
public:
    // Values are copied out of the request, so a test can look at them after the load without
    // relying on the rigid body entry still being there.
    struct Call {
        uint64_t id;
        int kind;
        zeph::Vector3 scale;
        int group;
    };
    // No body is built here. The answer is a real, non-null node, because the tests tell from a
    // model's child count whether a physics node was hung under it.
    ref_ptr<zeph::CPhysNode> CreatePhysNodeFromMesh(uint64_t id, const RigidBodyEntry* entry, zeph::Vector3 scale,
                                                    int group) override
    {
        // A null entry is recorded as kind -1 instead of being dereferenced.
        m_vCalls.push_back({id, entry ? entry->m_nKind : -1, scale, group});
        return ref_ptr<zeph::CPhysNode>(new zeph::CPhysNode());
    }
    std::vector<Call> m_vCalls;
};

// Writes two lowercase digits per byte, high half first, in memory order. Ninety-six bytes give
// 192 digits in six lines; the length attributes in the mesh XML count the bytes, not the digits.
std::string Hex(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
        // The break comes after bytes 15, 31 and so on, so the text of a RawData element holds
        // line ends that its reader has to skip.
        if (i % 16 == 15) text += "\n";
    }
    return text;
}

// There is a RigidBodies1 element and no RigidBodies, so a record read from this has a second body
// and a null first one.
const char* kCapsuleBody =
    "<RigidBodies1><RigidBody0 type=\"ShapeCapsule\" Vertex0=\"0,0,1,0\" Vertex1=\"0,0,9,0\" Radius=\"2.5\"/>"
    "</RigidBodies1>";

// Four models cover the cases: box and box2 have a first rigid body, only1 has just a second one,
// and plain names no mesh at all.
class SceneObjects : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        StartEngine(true);
        zeph::GetSystem()->SetResourceCallback(GetResourceCallbackInstance());
        // A 2 x 2 x 2 box of eight corners, twelve triangles, as a model mesh's convex body.
        const float v[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        const uint16_t t[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
        // The lengths are written by hand and must follow the arrays: 8 corners * 3 floats * 4
        // bytes = 96, and 36 indices * 2 bytes = 72. Stride 12 is one corner and size 2 is one
        // index. A vertex length that does not fit its data makes the reader refuse the body.
        WriteFile(Work("data/engine/mesh/box.xml"),
                  "<mesh><RigidBodies><RigidBody0 type=\"ShapeConvexVertices\">"
                  "<Vertices stride=\"12\"><RawData length=\"96\">" + Hex(v, sizeof v) + "</RawData></Vertices>"
                  "<Indices size=\"2\"><RawData length=\"72\">" + Hex(t, sizeof t) + "</RawData></Indices>"
                  "</RigidBody0></RigidBodies></mesh>");
        WriteFile(Work("data/engine/mesh/only1.xml"), std::string("<mesh>") + kCapsuleBody + "</mesh>");
        for (const char* name : {"box", "box2", "only1"}) {
            // The model box2 names another mesh file with the same content as that of box, so the
            // physics test can tell numbering by file from numbering by content.
            const std::string mesh = std::string(name) == "box2" ? "box_copy" : name;
            WriteFile(Work("data/engine/model/" + std::string(name) + ".mdl"),
                      "[model]\nbox = -1 -1 -1 1 1 1\nmesh = mesh/" + mesh + ".xml\n");
        }
        // The copy is read back from disk, so it has to come after box.xml is written.
        WriteFile(Work("data/engine/mesh/box_copy.xml"), ReadFile(Work("data/engine/mesh/box.xml")));
        WriteFile(Work("data/engine/model/plain.mdl"), "[model]\nbox = -1 -1 -1 1 1 1\n");
        WriteFile(Work("data/engine/node/holder.node"), "[node]\nbox = 0 0 0 1 1 1\n");
    }
    // One test destroys the resource callback in its own body, so the destroy call here has to
    // bear being the second one. The world goes next, and with it the world's reference to a
    // recording operator.
    void TearDown() override
    {
        DestroyNodeResCallback();
        CGameObj::Destroy();
        WorldTest::TearDown();
    }

    // Loads the file as the map load does and lets the engine finish the load.
    ref_ptr<CObjNodeRes> Load(const std::string& text)
    {
        // Each call overwrites the same file, so an earlier load has to be over by now; the two
        // frames below see to that.
        WriteFile(Work("map/objects.xml"), text);
        ref_ptr<CObjNodeRes> node(new CObjNodeRes());
        // An ASSERT cannot be used in a function that returns a value, so a refused load is noted
        // and the frames still run.
        EXPECT_TRUE(node->load("map/objects.xml", 2, nullptr, false));
        zeph::GetSystem()->Process(0);  // reads the file and builds the tree
        zeph::GetSystem()->Process(0);  // the models' loads report
        return node;
    }

    // The world's reference owns the operator. The returned pointer is good only until the world
    // is destroyed or gets another operator. Call this before loading, since the requests are made
    // while models load.
    RecordingPhysOper* UsePhysics()
    {
        auto* physics = new RecordingPhysOper();
        CGameObj::Instance()->m_pPhysOper = physics;
        return physics;
    }
};

// The marker stands for a missing key as well as for a value that is no string, and so differs
// from a stored empty string.
std::string UserText(const zeph::CNode* node, const char* key)
{
    const zeph::Any* value = node->GetUserData(key);
    return value && value->isString() ? value->getString() : "<none>";
}

// The tolerance is absolute, which suits the small numbers used here; the largest compared is 30.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-5f; }

struct TreeCase {
    const char* name;
    const char* xml;
    // A failed ASSERT inside the function leaves only that function, so the cases after it still
    // run.
    std::function<void(CObjNodeRes*)> check;
};

// Each case writes its XML, loads it into a fresh node and checks the tree. The checks assert the
// child count before they take a child by index.
TEST_F(SceneObjects, FilesBuildTheTreesTheyDescribe)
{
    const TreeCase cases[] = {
        {"top element moves the node itself", "<scene pos=\"1 2 3\" path=\"a.xml\" note=\"x\"/>",
         [](CObjNodeRes* n) {
             // The attributes of the top element go to the loading node and no child is made for
             // it. Its path is kept as text.
             EXPECT_TRUE(Near(n->GetPos().x, 1) && Near(n->GetPos().y, 2) && Near(n->GetPos().z, 3));
             EXPECT_EQ(UserText(n, "path"), "a.xml");
             EXPECT_EQ(UserText(n, "note"), "x");
             EXPECT_EQ(n->GetChildCount(), 0);
         }},
        {"a node without path keeps transforms and children",
         "<scene><node pos=\"4 5 6\" scale=\"2 2 2\" tag=\"t\"><node/><node path=\"node/holder.node\"/></node></scene>",
         [](CObjNodeRes* n) {
             ASSERT_EQ(n->GetChildCount(), 1);
             zeph::CNode* c = n->GetChild(0);
             // Transforms are applied to the child, while an attribute such as tag is kept as user
             // text.
             EXPECT_TRUE(Near(c->GetPos().x, 4) && Near(c->GetScale().y, 2));
             EXPECT_EQ(UserText(c, "tag"), "t");
             ASSERT_EQ(c->GetChildCount(), 2);
             // Children keep the order of the file, so index 1 is the one with the path. The value
             // 1 is the box in its own space; the parent's scale of 2 is not in it.
             EXPECT_TRUE(Near(c->GetChild(1)->GetBoundingBox().getMaximum().x, 1)) << "the node file's box";
         }},
        {"rotate 0 90 0 is a quarter turn about y", "<scene><node rotate=\"0 90 0\" scale=\"1 2\"/></scene>",
         [](CObjNodeRes* n) {
             ASSERT_EQ(n->GetChildCount(), 1);
             const zeph::Quaternion q = n->GetChild(0)->GetRotate();
             // A turn by 90 degrees has a half angle of 45, whose cosine and sine are both
             // sqrt(0.5), about 0.7071. They land in w and y; x and z stay 0.
             const float h = std::sqrt(0.5f);
             EXPECT_TRUE(Near(q.w, h) && Near(q.x, 0) && Near(q.y, h) && Near(q.z, 0));
             // The text was \"1 2\", so a y of 1 and not 2 shows that a short value is dropped
             // whole and not used in part.
             EXPECT_TRUE(Near(n->GetChild(0)->GetScale().y, 1)) << "two numbers give the default scale";
         }},
        {"an unknown element is skipped with its children",
         "<scene><thing><node/></thing><node probeMask=\"-1\" color=\"0.5 0.5 0.5\"/></scene>",
         [](CObjNodeRes* n) {
             // The node inside the unknown element is not moved up to the scene: the one child is
             // the second element.
             ASSERT_EQ(n->GetChildCount(), 1);
             EXPECT_EQ(n->GetChild(0)->GetChildCount(), 0);
             // The text -1 ends up as an unsigned number with all 32 bits set, 4294967295.
             EXPECT_EQ(n->GetChild(0)->GetProbeMask(), 4294967295u);
             // Three numbers were given, so the alpha comes from the default of 1.
             EXPECT_TRUE(Near(n->GetChild(0)->GetColor().a, 1));
         }},
        {"lights: three colour numbers get alpha 1, two give black",
         "<scene><light DiffuseColour=\"0.2 0.4 0.6\" Radius=\"30\"/><light DiffuseColour=\"1 1\"/></scene>",
         [](CObjNodeRes* n) {
             ASSERT_EQ(n->GetChildCount(), 2);
             auto* a = dynamic_cast<zeph::CLight*>(n->GetChild(0));
             auto* b = dynamic_cast<zeph::CLight*>(n->GetChild(1));
             ASSERT_TRUE(a && b);
             EXPECT_EQ(a->GetType(), zeph::LIGHT_POINT);
             EXPECT_TRUE(Near(a->GetDiffuseColour().b, 0.6f) && Near(a->GetDiffuseColour().a, 1));
             // The radius becomes the attenuation range. The constant, linear and quadratic parts
             // were not in the file, and read 0, 1 and 1.
             EXPECT_TRUE(Near(a->GetAttenuationRange(), 30) && Near(a->GetAttenuationConstant(), 0) &&
                         Near(a->GetAttenuationLinear(), 1) && Near(a->GetAttenuationQuadratic(), 1));
             // The file gives 1 for red, yet red is 0: with two numbers the whole colour falls
             // back to black with alpha 1.
             EXPECT_TRUE(Near(b->GetDiffuseColour().r, 0) && Near(b->GetDiffuseColour().a, 1));
             EXPECT_EQ(UserText(a, "Radius"), "30");
         }},
        {"models and effects take their performance level; a missing one leaves no node",
         "<scene><model path=\"model/plain.mdl\" PerfLevel=\"3\"><node/></model>"
         "<model path=\"model/none.mdl\"><node/></model>"
         "<effect path=\"effect/none.eff\"/></scene>",
         [](CObjNodeRes* n) {
             // Three elements leave one child. The missing model takes its inner node with it, and
             // the missing effect leaves no placeholder.
             ASSERT_EQ(n->GetChildCount(), 1);
             auto* model = dynamic_cast<zeph::CEntity*>(n->GetChild(0));
             ASSERT_TRUE(model);
             // The level is applied to the entity and also stays readable as user text.
             EXPECT_EQ(model->GetPerfLevel(), 3);
             EXPECT_EQ(UserText(model, "PerfLevel"), "3");
             EXPECT_EQ(model->GetChildCount(), 1);
         }},
        {"a malformed file builds nothing", "<scene><node></scene>",
         [](CObjNodeRes* n) { EXPECT_EQ(n->GetChildCount(), 0); }},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ref_ptr<CObjNodeRes> node = Load(c.xml);
        // This holds for the malformed file too: ready says that the load is over, not that a tree
        // was built.
        EXPECT_TRUE(node->isReady());
        EXPECT_EQ(node->getResData().get(), nullptr) << "the bytes go once the tree is built";
        c.check(node.get());
    }

    // The text is well formed and 201 levels deep with the scene element. Without a depth limit
    // the scene would have one child, so a count of 0 can only come from the nesting.
    std::string deep = "<scene>";
    for (int i = 0; i < 200; ++i) deep += "<node>";
    for (int i = 0; i < 200; ++i) deep += "</node>";
    deep += "</scene>";
    EXPECT_EQ(Load(deep)->GetChildCount(), 0) << "nesting beyond the limit is refused before parsing";
}

TEST_F(SceneObjects, ReadyIsSetByTheFirstProcessAfterTheLoad)
{
    WriteFile(Work("map/objects.xml"), "<scene/>");
    ref_ptr<CObjNodeRes> node(new CObjNodeRes());
    // The node is put under the scene root before its load, unlike in the helper above, which
    // leaves it without a parent.
    zeph::GetSceneManager(0)->GetRootNode()->AddChild(node.get());
    ASSERT_TRUE(node->load("map/objects.xml", 2, nullptr, false));
    // The load call has already returned true here, which means only that the request was taken;
    // the file is read in the next frame.
    EXPECT_FALSE(node->IsResReady());
    zeph::GetSystem()->Process(0);
    EXPECT_TRUE(node->IsResReady());
    EXPECT_FALSE(CreateSceneObjNode(String(), nullptr).get()) << "an empty name loads nothing";
}

// The bytes of a RawData value as the mesh loader hands them over, then the rigid bodies read.
RigidBodyRecord* ReadXml(std::string text)
{
    // Both of these end with this function, and the document's strings are not copies of their
    // own. The callers look at the bodies afterwards, so the record must hold its own data.
    std::vector<char> buffer;
    rapidxml::xml_document<char> doc;
    // A text that does not parse gives null, the same answer as a text without a usable body.
    if (!zeph::ParseXmlText(text.data(), text.size(), 16, "test", "t", buffer, doc)) return nullptr;
    // The top element is passed on whatever its name; the tests use both mesh and m.
    return ReadRigidBodies(doc.first_node());
}

// The vertex text is exactly 12 bytes and the index text 6. The lengths come in as text so that a
// caller can claim something else, including negative or huge numbers.
std::string Convex(const char* vertexLength, const char* indexLength)
{
    return std::string("<mesh><RigidBodies><RigidBody0 type=\"ShapeConvexVertices\"><Vertices stride=\"12\">"
                       "<RawData length=\"") + vertexLength + "\">ABCDEFGHIJKL</RawData></Vertices><Indices size=\"2\">"
                       "<RawData length=\"" + indexLength + "\">abcdef</RawData></Indices></RigidBody0></RigidBodies></mesh>";
}

// A returned record belongs to the caller and is freed only after the last look at its bodies. A
// null result leaves nothing to free.
TEST_F(SceneObjects, RigidBodiesAreReadExactlyOrNotAtAll)
{
    RigidBodyRecord* convex = ReadXml(Convex("12", "6"));
    ASSERT_TRUE(convex && convex->m_pFirst);
    EXPECT_EQ(convex->m_pFirst->m_nKind, RigidBodyEntry::KIND_CONVEX);
    // The resource is held by a general type, so the kind decides which cast is right.
    const auto* c = static_cast<const zeph::RigidConvex*>(convex->m_pFirst->m_pRes.get());
    EXPECT_EQ(c->m_nStride, 12);
    // The comparison goes by the stored length, as the bytes carry no terminator to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c->m_pVertices), c->m_nVertexLength), "ABCDEFGHIJKL");
    EXPECT_EQ(c->m_nIndexSize, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c->m_pIndices), c->m_nIndexLength), "abcdef");
    EXPECT_EQ(convex->m_pSecond, nullptr);
    FreeRigidBodyRecord(convex);

    // One byte more than the 12 there are, a negative length, and the largest 32-bit int. The
    // index length is right each time, so the vertex length alone causes the refusal.
    for (const char* bad : {"13", "-1", "2147483647"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ReadXml(Convex(bad, "6")), nullptr) << "no entry, and nothing read past the value";
    }

    RigidBodyRecord* only1 = ReadXml(std::string("<mesh>") + kCapsuleBody + "</mesh>");
    ASSERT_TRUE(only1);
    // A record can exist with a null first body, so code that wants the first one has to check for
    // it.
    EXPECT_EQ(only1->m_pFirst, nullptr);
    ASSERT_TRUE(only1->m_pSecond);
    const auto* cap = static_cast<const zeph::RigidCapsule*>(only1->m_pSecond->m_pRes.get());
    EXPECT_TRUE(Near(cap->m_vPoint0[2], 1) && Near(cap->m_vPoint1[2], 9) && Near(cap->m_fRadius, 2.5f));
    FreeRigidBodyRecord(only1);

    // Missing numbers of a point count as 0: \"1,2\" becomes 1, 2, 0, 0 and an empty text becomes
    // all zeros. The body is still made, unlike one with a wrong data length.
    RigidBodyRecord* shortPoints = ReadXml(
        "<m><RigidBodies><RigidBody0 type=\"ShapeCapsule\" Vertex0=\"1,2\" Vertex1=\"\" Radius=\"1\"/></RigidBodies></m>");
    ASSERT_TRUE(shortPoints && shortPoints->m_pFirst);
    const auto* sp = static_cast<const zeph::RigidCapsule*>(shortPoints->m_pFirst->m_pRes.get());
    EXPECT_TRUE(Near(sp->m_vPoint0[0], 1) && Near(sp->m_vPoint0[1], 2) && Near(sp->m_vPoint0[2], 0) &&
                Near(sp->m_vPoint0[3], 0) && Near(sp->m_vPoint1[0], 0));
    FreeRigidBodyRecord(shortPoints);

    EXPECT_EQ(ReadXml("<m><RigidBodies><RigidBody0 type=\"shapecapsule\" Vertex0=\"\" Vertex1=\"\" Radius=\"1\"/>"
                      "</RigidBodies></m>"),
              nullptr)
        << "the shape name is matched case-sensitively";
}

TEST_F(SceneObjects, LoadedModelsOfAMapGetPhysicsNodes)
{
    RecordingPhysOper* physics = UsePhysics();
    // The map id is taken into account while the models load, so it has to be set before the load
    // and not just before the release.
    GetNodeResCallback()->m_nCurMapId = 7;
    ref_ptr<CObjNodeRes> map7 = Load(
        "<scene><model path=\"model/box.mdl\" scale=\"2 3 4\"/><model path=\"model/box2.mdl\"/>"
        "<model path=\"model/box.mdl\"/><model path=\"model/only1.mdl\"/><model path=\"model/plain.mdl\"/></scene>");
    ASSERT_EQ(map7->GetChildCount(), 5);
    // The five models give requests for box, box2 and box again, in the order of the file; only1
    // and plain give none.
    ASSERT_EQ(physics->m_vCalls.size(), 3u) << "only meshes with a first rigid body";
    // The first number is taken as it comes, and the checks below rest only on its relation to the
    // others.
    const int first = static_cast<int>(physics->m_vCalls[0].id);
    EXPECT_EQ(physics->m_vCalls[1].id, static_cast<uint64_t>(first + 1)) << "a new mesh file, the next number";
    EXPECT_EQ(physics->m_vCalls[2].id, static_cast<uint64_t>(first)) << "the same mesh file, the same number";
    // The model's scale reaches the operator divided by 100: 2 becomes 0.02 and 4 becomes 0.04.
    EXPECT_TRUE(Near(physics->m_vCalls[0].scale.x, 0.02f) && Near(physics->m_vCalls[0].scale.z, 0.04f));
    EXPECT_EQ(physics->m_vCalls[0].group, 1);
    EXPECT_EQ(physics->m_vCalls[0].kind, RigidBodyEntry::KIND_CONVEX);
    // The one child is the bare node handed back by the recording operator.
    EXPECT_EQ(map7->GetChild(0)->GetChildCount(), 1);
    EXPECT_EQ(map7->GetChild(3)->GetChildCount(), 0) << "only RigidBodies1: no physics node";

    GetNodeResCallback()->m_nCurMapId = 0;
    ref_ptr<CObjNodeRes> loose = Load("<scene><model path=\"model/box.mdl\"/></scene>");
    GetNodeResCallback()->m_nCurMapId = 8;
    ref_ptr<CObjNodeRes> map8 = Load("<scene><model path=\"model/box.mdl\"/></scene>");

    // The release goes by the current map id, so it is set back to 7 first. With 8 still in place,
    // the nodes of map 7 would not be the ones to go.
    GetNodeResCallback()->m_nCurMapId = 7;
    GetNodeResCallback()->ReleasePhysNodes();
    EXPECT_EQ(map7->GetChild(0)->GetChildCount(), 0);
    EXPECT_EQ(map7->GetChild(1)->GetChildCount(), 0);
    EXPECT_EQ(loose->GetChild(0)->GetChildCount(), 1) << "map id 0 is not recorded";
    EXPECT_EQ(map8->GetChild(0)->GetChildCount(), 1) << "another map's nodes stay";
    // The record ends up empty although the node of map 8 is still on its model.
    EXPECT_TRUE(GetNodeResCallback()->m_mapPhysNodes.empty());
}

TEST_F(SceneObjects, WithoutAPhysicsOperatorModelsGetNoPhysicsNode)
{
    CGameObj::Instance()->m_pPhysOper = nullptr;
    ref_ptr<CObjNodeRes> node = Load("<scene><model path=\"model/box.mdl\"/></scene>");
    ASSERT_EQ(node->GetChildCount(), 1);
    // With an operator this model would get one child, as its mesh has a first rigid body, so the
    // missing operator is what makes the count 0.
    EXPECT_EQ(node->GetChild(0)->GetChildCount(), 0);
}

TEST_F(SceneObjects, ALoadPendingWhenTheCallbackGoesReportsToNobody)
{
    RecordingPhysOper* physics = UsePhysics();
    WriteFile(Work("map/objects.xml"), "<scene><model path=\"model/box.mdl\"/></scene>");
    // The load is spelled out because the helper runs both frames at once, and the callback has to
    // go between them.
    ref_ptr<CObjNodeRes> node(new CObjNodeRes());
    ASSERT_TRUE(node->load("map/objects.xml", 2, nullptr, false));
    zeph::GetSystem()->Process(0);  // the model is read; its report waits for the next frame
    DestroyNodeResCallback();
    zeph::GetSystem()->Process(0);
    EXPECT_TRUE(physics->m_vCalls.empty());
    ASSERT_EQ(node->GetChildCount(), 1);
    // Only the report is dropped; the model itself still finishes loading.
    EXPECT_TRUE(static_cast<zeph::CEntity*>(node->GetChild(0))->isReady());
}

}  // namespace
}  // namespace worldtest
