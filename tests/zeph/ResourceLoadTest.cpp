// Loads that finish inside the engine update, group resources, detached callbacks, resource
// nodes that get their file's bytes, and the resource callback around a model's mesh XML.
#include <rapidxml/rapidxml.hpp>

#include <string>
#include <vector>

#include "ZephFixture.h"
#include "zeph.h"

namespace zephtest {
namespace {

using namespace zeph;

// Keeps each report as the resource's url and state, in the order of arrival. In the tests below 4
// is the state of a finished load and 5 that of a failed one.
struct Recorder : IResCallback {
    std::vector<std::pair<std::string, int>> heard;
    void OnResourceNotify(CResource* res, int state) override { heard.emplace_back(res->getUrl(), state); }
};

class ResourceLoad : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        StartEngine(nullptr, true);
        WriteFile(m_strWork + "res/a.txt", "alpha");
    }
};

TEST_F(ResourceLoad, LoadsFinishInTheUpdateWithTheirStatus)
{
    Recorder rec;
    ref_ptr<FileRes> a(new FileRes("res/a.txt", 2));
    ref_ptr<FileRes> missing(new FileRes("res/none.txt", 2));
    // Normalised, this name is ../a.txt, one level above the work folder. The next line puts a
    // real file there, so the failure comes from the name leaving the folder and not from an
    // absent file.
    ref_ptr<FileRes> outside(new FileRes("res/../../a.txt", 2));
    WriteFile(m_strWork + "../a.txt", "outside");
    a->load(&rec);
    missing->load(&rec);
    outside->load(&rec);
    EXPECT_EQ(a->getLoadPercent(), 0);
    EXPECT_TRUE(rec.heard.empty()) << "nothing is reported from inside load";
    a.release();  // the pending load holds the resource

    GetSystem()->Process(16);
    // The reports come in the order of the load calls. The refused name is reported as it was
    // asked for, not in its normalised form.
    EXPECT_EQ(rec.heard, (std::vector<std::pair<std::string, int>>{
                             {"res/a.txt", 4}, {"res/none.txt", 5}, {"res/../../a.txt", 5}}));
    // A failed load also ends at 100 percent, so the percentage tells that a load is over, not
    // that it succeeded.
    EXPECT_EQ(missing->getLoadPercent(), 100);
    EXPECT_EQ(GetPendingResourceLoadCount(), 0);
}

TEST_F(ResourceLoad, AGroupIsReadyOnceEveryChildIs)
{
    // A group is a resource with an empty url that is itself not loaded here; its readiness comes
    // from its children.
    ref_ptr<FileRes> group(new FileRes("", 2));
    ref_ptr<FileRes> a(new FileRes("res/a.txt", 2));
    ref_ptr<FileRes> bad(new FileRes("res/none.txt", 2));
    group->addRes(a.get());
    a->load(nullptr);
    EXPECT_FALSE(group->isReady());
    // Pending loads finish in an update even when no time passes in it.
    GetSystem()->Process(0);
    EXPECT_TRUE(group->isReady());
    EXPECT_EQ(std::string(a->getData()->Data(), 5), "alpha");

    group->addRes(bad.get());
    bad->load(nullptr);
    GetSystem()->Process(0);
    EXPECT_FALSE(group->isReady()) << "a failed child keeps the group unready";
    group->clearChile();
    EXPECT_EQ(group->getChildCount(), 0);
}

TEST_F(ResourceLoad, ADetachedLoadReportsNothing)
{
    Recorder kept, gone;
    // Both resources name the same file but have separate loads and callbacks, so detaching one
    // callback must leave the other's report alone.
    ref_ptr<FileRes> a(new FileRes("res/a.txt", 2));
    ref_ptr<FileRes> b(new FileRes("res/a.txt", 2));
    a->load(&gone);
    b->load(&kept);
    DetachResourceCallback(&gone);
    GetSystem()->Process(0);
    EXPECT_TRUE(gone.heard.empty());
    EXPECT_EQ(kept.heard.size(), 1u);
    // Detaching silences the callback but does not cancel the load.
    EXPECT_TRUE(a->isReady());

    // A callback that detaches another while both have loads finishing in the same update.
    struct Leaver : IResCallback {
        IResCallback* other = nullptr;
        void OnResourceNotify(CResource*, int) override { DetachResourceCallback(other); }
    } leaver;
    leaver.other = &gone;
    // The resource is loaded a second time here. Its load is queued ahead of the next one, so
    // leaver runs first and detaches gone while that report is still waiting in the same update.
    a->load(&leaver);
    b->load(&gone);
    GetSystem()->Process(0);
    EXPECT_TRUE(gone.heard.empty()) << "a load behind the detaching one in the same update";
}

// A resource node that keeps the bytes initRes was given.
class BytesNode : public CNode, public CResource {
public:
    std::string seen;

protected:
    // Takes the length from Size() and not from a terminating null, so bytes of any value are
    // kept. It returns false, and the test still expects the callback to hear one report.
    bool initRes() override
    {
        seen.assign(getResData()->Data(), static_cast<size_t>(getResData()->Size()));
        return false;
    }
};

TEST_F(ResourceLoad, AResourceNodeGetsItsFilesBytesBeforeTheCallbackHears)
{
    Recorder rec;
    ref_ptr<BytesNode> node(new BytesNode());
    ASSERT_TRUE(node->load("res/a.txt", 2, &rec, false));
    GetSystem()->Process(0);
    EXPECT_EQ(node->seen, "alpha");
    EXPECT_EQ(rec.heard.size(), 1u);
    // An empty name is refused at once by the return value, without waiting for an update.
    EXPECT_FALSE(node->load("", 2, &rec, false));
}

// Notes the mesh XML handed over on load and counts the releases. It needs a RawData child under
// the root, which each mesh file written for it has.
struct MeshWatcher : IResourceCallback {
    std::vector<std::string> xml;
    int released = 0;
    void OnResourceXml(CResource* res, rapidxml::xml_node<char>* root) override
    {
        rapidxml::xml_node<char>* raw = root->first_node("RawData");
        xml.push_back(res->getUrl() + ":" + root->name() + ":" + std::string(raw->value(), raw->value_size()));
    }
    void OnResourceRelease(CResource*) override { ++released; }
    void OnResourceOther(CResource*) override {}
};

TEST_F(ResourceLoad, AModelsMeshXmlReachesTheResourceCallbackOnLoadAndRelease)
{
    MeshWatcher watcher;
    GetSystem()->SetResourceCallback(&watcher);
    // The hex digits 41 42 43 decode to ABC; the blank and the line break between the pairs are
    // skipped. The watcher is expected to see the decoded text, not the digits.
    WriteFile(m_strWork + "data/engine/mesh/m.xml", "<mesh><RawData>41 42\n43</RawData></mesh>");
    WriteFile(m_strWork + "data/engine/mesh/odd.xml", "<mesh><RawData>414</RawData></mesh>");
    WriteFile(m_strWork + "data/engine/m.mdl", "[model]\nmesh = mesh/m.xml\n");
    WriteFile(m_strWork + "data/engine/odd.mdl", "[model]\nmesh = mesh/odd.xml\n");
    WriteFile(m_strWork + "data/engine/lost.mdl", "[model]\nmesh = mesh/none.xml\n");

    Recorder rec;
    ref_ptr<CEntity> model = CreateEntity("m.mdl", 2, &rec);
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->GetMesh());
    // The XML arrives while CreateEntity runs, whereas the model's own callback has to wait for
    // the next Process.
    EXPECT_EQ(watcher.xml, (std::vector<std::string>{"mesh/m.xml:mesh:ABC"}));
    EXPECT_TRUE(rec.heard.empty()) << "the model reports in the next update";
    GetSystem()->Process(0);
    EXPECT_EQ(rec.heard.size(), 1u);
    model.release();
    EXPECT_EQ(watcher.released, 1);

    EXPECT_FALSE(CreateEntity("odd.mdl", 2, nullptr)) << "an odd count of hex digits";
    EXPECT_FALSE(CreateEntity("lost.mdl", 2, nullptr));
    // The watcher lives on this test's stack, so the engine must let go of its pointer before the
    // test returns.
    GetSystem()->SetResourceCallback(nullptr);
}

// A mesh may nest 8 deep; a declaration in front must not hide deeper nesting from the check.
TEST_F(ResourceLoad, AMeshNestedTooDeeplyIsRefusedWhateverPrecedesIt)
{
    // The mesh element is level 1 and each added element goes one deeper: nested(8) is the mesh
    // with 7 elements inside one another, 8 levels, and nested(9) is the first to pass the limit.
    const auto nested = [](int depth) {
        std::string open = "<mesh><RawData>41</RawData>", close = "</mesh>";
        for (int i = 1; i < depth; ++i) {
            open += "<a>";
            close = "</a>" + close;
        }
        return open + close;
    };
    // The last case is only 2 deep and is refused all the same, so a declaration in front is
    // reason enough by itself.
    struct Case {
        std::string text;
        bool loads;
    } cases[] = {
        {nested(8), true},
        {nested(9), false},
        {"<!DOCTYPE[>" + nested(9), false},
        {"<!DOCTYPE mesh>" + nested(2), false},
    };
    for (const Case& c : cases) {
        WriteFile(m_strWork + "data/engine/mesh/deep.xml", c.text);
        WriteFile(m_strWork + "data/engine/deep.mdl", "[model]\nmesh = mesh/deep.xml\n");
        // Each case reuses the same file name, so a refusal logged in an earlier round would
        // otherwise satisfy the check below.
        ClearEngineLog();
        EXPECT_EQ(static_cast<bool>(CreateEntity("deep.mdl", 2, nullptr)), c.loads) << c.text;
        if (!c.loads) {
            EXPECT_TRUE(EngineLogContains("engine file refused: mesh/deep.xml")) << c.text;
        }
    }
}

TEST_F(ResourceLoad, NodesComeFromNodeFiles)
{
    WriteFile(m_strWork + "data/engine/n.node", "[node]\nbox = 0 0 0 2 2 2\n");
    // The file exists but has a model section where a node section is expected, which sets this
    // failure apart from the missing file below.
    WriteFile(m_strWork + "data/engine/bad.node", "[model]\n");
    ref_ptr<CNode> node = CreateNode("n.node");
    ASSERT_TRUE(node);
    // The box lists the minimum corner first and then the maximum, so y of the maximum is the
    // fifth number, 2.
    EXPECT_EQ(node->GetBoundingBox().getMaximum().y, 2.0f);
    EXPECT_FALSE(CreateNode("bad.node"));
    EXPECT_FALSE(CreateNode("none.node"));
}

}  // namespace
}  // namespace zephtest
