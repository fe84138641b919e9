/*
 * Checks the engine's life from system_init to system_uninit and what happens in a frame between
 * them. Process advances the timer, the nodes and the registered time users; Show walks the
 * visible scene, calls the node callbacks, lets the GUI fire its event and publishes a draw
 * record. Small node and callback types write down what reaches them, and the tests compare those
 * notes with the draw record. Several tests change the scene from inside a walk or a callback,
 * where the order of steps and the lifetime of nodes matter most.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZephFixture.h"

using namespace zeph;

namespace {
// Has no set-up of its own that starts the engine, because the init tests need to begin without a
// system. The other tests call StartEngine themselves.
class SystemTest : public zephtest::EngineTest {};

// Looks up the system from inside the notification, which shows that it is already reachable then
// and not just after system_init has returned.
struct ReadyCallback : ISysCallback {
    int calls = 0;
    int notification = 0;
    bool systemExisted = false;
    void OnSystemNotify(int n) override
    {
        ++calls;
        notification = n;
        systemExisted = GetSystem() != nullptr;
    }
};

// A node kind that counts its processing, as the animated kinds will.
struct TickingNode : CNode {
    unsigned int total = 0;
    void Process(unsigned int ms) override
    {
        total += ms;
        CNode::Process(ms);
    }
};

struct TimeUser : ITimeUser {
    std::vector<unsigned int> steps;
    void OnTimeAdvance(unsigned int ms) override { steps.push_back(ms); }
};

// Hides a node for its drawing, restores it afterwards and logs the order of the calls.
struct HideForDrawing : CNode::CCallback {
    std::vector<std::string>* log;
    bool saved = false;
    explicit HideForDrawing(std::vector<std::string>* l) : log(l) {}
    void OnNodeBeginShow(CNode* n) override
    {
        log->push_back("begin");
        saved = n->IsVisible();
        // Hiding the node here has an effect on the same frame, so visibility has to be read again
        // after this call. The end call must still come for the hidden node, or it would stay
        // hidden.
        n->SetVisible(false);
    }
    void OnNodeEndShow(CNode* n) override
    {
        log->push_back("end");
        n->SetVisible(saved);
    }
};

struct Bracket : CNode::CCallback {
    std::vector<std::string>* log;
    std::string name;
    Bracket(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void OnNodeBeginShow(CNode*) override { log->push_back(name + "+"); }
    void OnNodeEndShow(CNode*) override { log->push_back(name + "-"); }
};

// Gives the nodes of the latest draw record in drawing order. The pointers do not keep the nodes
// alive, so after a walk that releases nodes they are good for comparing, not for use.
std::vector<CNode*> Drawn()
{
    std::vector<CNode*> nodes;
    for (const DrawItem& item : GetSystem()->GetDrawRecord().items) nodes.push_back(item.node);
    return nodes;
}
}  // namespace

TEST_F(SystemTest, InitCallsTheSystemCallbackOnceWithTheSystemUp)
{
    ReadyCallback cb;
    EXPECT_EQ(GetSystem(), nullptr);
    // The window handle is an arbitrary number that the test only expects to find again in the
    // settings.
    ASSERT_TRUE(system_init(reinterpret_cast<void*>(0x1234), 1024, 768, false, &cb, 1, String(m_strWork.c_str()),
                            "engine text", nullptr, true, false, 0));
    EXPECT_EQ(cb.calls, 1);
    EXPECT_EQ(cb.notification, SYS_NOTIFY_READY);
    EXPECT_TRUE(cb.systemExisted);
    const CSystem::Settings& s = GetSystem()->GetSettings();
    EXPECT_EQ(s.window, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(s.engineText, "engine text");
    EXPECT_EQ(s.syncType, 1);
    EXPECT_TRUE(s.looseFiles);
    EXPECT_EQ(GetCamera()->GetWidth(), 1024);
    // The GUI takes its display size from the same start call as the camera.
    EXPECT_EQ(Tessaryn::System::getSingleton().getDisplayWidth(), 1024.0f);

    // A second start without an end is refused and does not call back again.
    EXPECT_FALSE(system_init(nullptr, 800, 600, false, &cb, 1, String(m_strWork.c_str()), "", nullptr, false,
                             false, 0));
    EXPECT_EQ(cb.calls, 1);
    system_uninit();
    EXPECT_EQ(GetSystem(), nullptr);
    system_uninit();  // harmless twice
}

TEST_F(SystemTest, InitRefusesAnEmptyWindowSize)
{
    ReadyCallback cb;
    EXPECT_FALSE(system_init(nullptr, 0, 600, false, &cb, 1, String(""), "", nullptr, false, false, 0));
    EXPECT_EQ(GetSystem(), nullptr);
    EXPECT_EQ(cb.calls, 0);
}

TEST_F(SystemTest, ProcessAdvancesTimerNodesAndTimeUsers)
{
    StartEngine();
    ref_ptr<TickingNode> shown(new TickingNode), hidden(new TickingNode), child(new TickingNode);
    CNode* root = GetSceneManager()->GetRootNode();
    root->AddChild(shown.get());
    root->AddChild(hidden.get());
    hidden->SetVisible(false);
    // The child is visible itself but sits under a hidden parent, so its total shows that time
    // passes through hidden nodes to what is below them.
    hidden->AddChild(child.get());
    TimeUser a, b;
    GetSystem()->AddTimeUser(&a);
    GetSystem()->AddTimeUser(&a);  // once only
    GetSystem()->AddTimeUser(&b);

    // A step of 0 ms still counts as a frame and still reaches the time users.
    GetSystem()->Process(0);
    GetSystem()->Process(16);
    // Removed after two frames, so this user misses the step of 34 that the other one gets.
    GetSystem()->RemoveTimeUser(&b);
    GetSystem()->Process(34);

    EXPECT_EQ(GetSystem()->GetFrameCount(), 3u);
    // The steps 0, 16 and 34 add up to 50, which the timer and both counted nodes must agree on.
    EXPECT_DOUBLE_EQ(GetTimer()->getMilliseconds(), 50.0);
    EXPECT_EQ(shown->total, 50u);
    EXPECT_EQ(child->total, 50u) << "hidden nodes still advance";
    EXPECT_EQ(a.steps, (std::vector<unsigned int>{0, 16, 34}));
    EXPECT_EQ(b.steps, (std::vector<unsigned int>{0, 16}));
}

// Removes the scene's other nodes (and with them their last references) while it is processed
// or shown, the way a script handler may during a frame.
struct ClearingNode : CNode {
    std::vector<ref_ptr<CNode>>* held = nullptr;
    // Works once: the list pointer is null afterwards, so later frames pass through. Each node
    // leaves its parent first, and clearing the list then drops the references the test had handed
    // over.
    void Detach()
    {
        if (!held) return;
        for (ref_ptr<CNode>& node : *held)
            if (node->GetParent()) node->GetParent()->RemoveChild(node.get());
        held->clear();
        held = nullptr;
    }
    void Process(unsigned int ms) override
    {
        // Detaching happens on entry, while the walk over the siblings is still under way.
        Detach();
        CNode::Process(ms);
    }
};
struct ClearOnShow : CNode::CCallback {
    // The cast holds only for a ClearingNode, so this callback must not be set on other kinds of
    // nodes.
    void OnNodeBeginShow(CNode* n) override { static_cast<ClearingNode*>(n)->Detach(); }
};
// Counts its processing in a counter that outlives it.
struct CountingNode : CNode {
    // Points to an int in the test, since the node may be gone by the time the count is read.
    int* count = nullptr;
    void Process(unsigned int ms) override
    {
        ++*count;
        CNode::Process(ms);
    }
};

TEST_F(SystemTest, NodesDetachedAndReleasedDuringAWalkAreStillWalkedThatFrame)
{
    StartEngine();
    CNode* root = GetSceneManager()->GetRootNode();
    ClearOnShow clearOnShow;
    for (const bool show : {false, true}) {
        SCOPED_TRACE(show ? "show" : "process");
        // A first branch whose deep, wide subtree grows the walk's storage, then the clearing
        // node, then later siblings and a subtree of theirs that it lets go of.
        std::vector<ref_ptr<CNode>> held;
        ref_ptr<CNode> wide = CreateNode();
        root->AddChild(wide.get());
        // Makes 64 children with 8 children each, 64 * 9 = 576 nodes below the wide one.
        for (int i = 0; i < 64; ++i) {
            ref_ptr<CNode> child = CreateNode();
            wide->AddChild(child.get());
            for (int k = 0; k < 8; ++k) child->AddChild(CreateNode().get());
        }
        ref_ptr<ClearingNode> clearing(new ClearingNode);
        // In the show round the callback does the clearing; in the other round the node's own
        // Process does.
        if (show) clearing->SetCallBack(&clearOnShow);
        root->AddChild(clearing.get());
        int processed = 0;
        ref_ptr<CountingNode> later(new CountingNode), laterChild(new CountingNode);
        later->count = laterChild->count = &processed;
        root->AddChild(later.get());
        later->AddChild(laterChild.get());
        // The list shares ownership of both branches. Once the local references are released
        // below, clearing the list leaves none on the test's side.
        held = {wide, later};
        clearing->held = &held;
        // The plain addresses are kept to recognise the nodes in the draw record after they were
        // let go; they are compared and not followed.
        CNode* const laterNode = later.get();
        CNode* const laterChildNode = laterChild.get();
        wide.release();
        later.release();
        laterChild.release();

        if (show) {
            GetSystem()->Show();
            const std::vector<CNode*> drawn = Drawn();
            // The wide node, its 576 descendants, then the clearing node, the later sibling and
            // its child: 580 in all, as if nothing had been detached.
            ASSERT_EQ(drawn.size(), 1u + 64u * 9u + 3u);
            EXPECT_EQ(drawn[drawn.size() - 2], laterNode) << "copied before the clearing node ran";
            EXPECT_EQ(drawn.back(), laterChildNode);
        } else {
            GetSystem()->Process(16);
            // The later sibling and its child each count once, although both had left the scene
            // before their turn came.
            EXPECT_EQ(processed, 2) << "copied before the clearing node ran";
        }
        EXPECT_EQ(root->GetChildCount(), 1) << "only the clearing node is left";
        // Empties the root again, so that the second round starts with the same scene as the
        // first.
        root->RemoveChild(clearing.get());
    }
}

TEST_F(SystemTest, ShowDrawsTheVisibleSceneParentsFirstAndSkipsHiddenSubtrees)
{
    StartEngine();
    CNode* root = GetSceneManager()->GetRootNode();
    ref_ptr<CNode> a = CreateNode(), a1 = CreateNode(), b = CreateNode(), b1 = CreateNode();
    ref_ptr<CLight> light = CreateLight(LIGHT_POINT);
    root->AddChild(a.get());
    a->AddChild(a1.get());
    root->AddChild(b.get());
    b->AddChild(b1.get());
    root->AddChild(light.get());
    a->SetPos(1, 2, 3);
    a1->SetPos(1, 0, 0);
    b->SetVisible(false);

    GetSystem()->Show();
    // The order is depth first: a parent, then its children, then the next sibling in the order of
    // adding. Hiding b leaves out b1 too, though b1 itself is visible.
    EXPECT_EQ(Drawn(), (std::vector<CNode*>{a.get(), a1.get(), light.get()}));
    const DrawRecord& record = GetSystem()->GetDrawRecord();
    EXPECT_EQ(record.frame, 1u);
    // The recorded position is the world one: a at (1, 2, 3) plus a1 at (1, 0, 0) gives (2, 2, 3).
    EXPECT_EQ(record.items[1].worldPos, Vector3(2, 2, 3));
    EXPECT_EQ(record.items[2].classType, NODE_CLASS_LIGHT);

    b->SetVisible(true);
    // The second frame must follow both changes, so the record is built anew from the scene and
    // not added to.
    a->RemoveChild(a1.get());
    GetSystem()->Show();
    EXPECT_EQ(GetSystem()->GetDrawRecord().frame, 2u);
    EXPECT_EQ(Drawn(), (std::vector<CNode*>{a.get(), b.get(), b1.get(), light.get()}));
}

TEST_F(SystemTest, CallbacksBracketEachDrawingWithoutNesting)
{
    StartEngine();
    std::vector<std::string> log;
    Bracket outer(&log, "p"), inner(&log, "c");
    HideForDrawing hider(&log);
    CNode* root = GetSceneManager()->GetRootNode();
    ref_ptr<CNode> parent = CreateNode(), child = CreateNode(), effect = CreateNode(), effectChild = CreateNode();
    parent->SetCallBack(&outer);
    child->SetCallBack(&inner);
    effect->SetCallBack(&hider);
    root->AddChild(parent.get());
    parent->AddChild(child.get());
    root->AddChild(effect.get());
    effect->AddChild(effectChild.get());
    // The same callback hangs on two nodes. This one was hidden beforehand, so it must not add a
    // second begin and end to the log, nor be made visible by them.
    ref_ptr<CNode> hiddenByOwner = CreateNode();
    hiddenByOwner->SetVisible(false);
    hiddenByOwner->SetCallBack(&hider);
    root->AddChild(hiddenByOwner.get());

    GetSystem()->Show();
    // The parent's pair closes before the child's opens, so a callback cannot count on being
    // active while the children are drawn.
    EXPECT_EQ(log, (std::vector<std::string>{"p+", "p-", "c+", "c-", "begin", "end"}))
        << "a node hidden by its owner is not offered to its callback";
    EXPECT_EQ(Drawn(), (std::vector<CNode*>{parent.get(), child.get()}))
        << "the node hidden for its drawing is not drawn, nor are its children";
    EXPECT_TRUE(effect->IsVisible()) << "its own visibility is back after the frame";
    EXPECT_FALSE(hiddenByOwner->IsVisible());
    system_uninit();  // the scene lets its nodes go while their callbacks still exist
}

TEST_F(SystemTest, ShowFiresTheGuiRenderStartedEventAfterTheScene)
{
    StartEngine();
    ref_ptr<CNode> n = CreateNode();
    GetSceneManager()->GetRootNode()->AddChild(n.get());
    size_t drawnWhenFired = 0;
    Tessaryn::RenderingSurface& surface = Tessaryn::System::getSingleton().getMainSurface();
    // Subscribed under another name to show that events are told apart by name; it fails the test
    // if it is ever called.
    surface.subscribeEvent("OtherEvent", [](const Tessaryn::EventArgs&) {
        ADD_FAILURE() << "another event's subscriber was called";
        return true;
    });
    const int id = surface.subscribeEvent(Tessaryn::RenderingSurface::EventRenderStarted,
                                          [&](const Tessaryn::EventArgs&) {
                                              // Reads the record while the GUI draws. This is the
                                              // first frame, so the record from before it is still
                                              // empty even though the scene has a node.
                                              drawnWhenFired = GetSystem()->GetDrawRecord().items.size();
                                              return true;
                                          });
    GetSystem()->Show();
    EXPECT_EQ(GetSystem()->GetDrawRecord().guiRenderStarted, 1);
    EXPECT_EQ(drawnWhenFired, 0u) << "the record of this frame is published after the GUI drew";
    EXPECT_TRUE(surface.unsubscribeEvent(id));
    GetSystem()->Show();
    // With its subscriber gone the count is 0, though the other event's subscriber is still there.
    // The count is also per frame and does not carry over the 1 from before.
    EXPECT_EQ(GetSystem()->GetDrawRecord().guiRenderStarted, 0);
}

TEST_F(SystemTest, ResetKeepsTheNewModeAndRefusesWithoutASystem)
{
    EXPECT_FALSE(system_reset(nullptr, 800, 600, false, false, 0));
    StartEngine();
    EXPECT_TRUE(system_reset(nullptr, 1280, 720, true, true, 0));
    // A height of 0 is refused as a whole: the settings below still show the size from the
    // accepted reset, and the reset count stays at 1.
    EXPECT_FALSE(system_reset(nullptr, 1280, 0, true, true, 0));
    const CSystem::Settings& s = GetSystem()->GetSettings();
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 720);
    EXPECT_TRUE(s.fullScreen);
    EXPECT_TRUE(s.verticalSync);
    EXPECT_EQ(GetSystem()->GetResetCount(), 1);
}

TEST_F(SystemTest, SceneSwitchesAndUninitClearsTheScene)
{
    StartEngine();
    // The pointer is used again after system_uninit further down, so this scene manager has to
    // outlive the system.
    CSceneManager* scene = GetSceneManager(0);
    // Index 0 is the one scene here; another index gives null and does not create a scene.
    EXPECT_EQ(GetSceneManager(1), nullptr);
    scene->m_AmbientColour = ColourValue(0.5451f, 0.6471f, 0.6294f, 0.7f);
    scene->m_SceneColour = ColourValue(0, 0, 0, 1);
    scene->SetDirectionalLight(ColourValue(0.493f, 0.65f, 0.95f, 2.1f), Vector3(-1.8f, 0.5f, -5.0f));
    scene->SetGlowEnabled(true);
    scene->SetGlow(0.7f, Vector3(0.5f, 0.5f, 0.5f), 1.0f);
    scene->SetShadowEnabled(true);
    scene->SetDecal(true);
    EXPECT_EQ(scene->GetAmbientColour(), ColourValue(0.5451f, 0.6471f, 0.6294f, 0.7f));
    EXPECT_EQ(scene->GetDirectionalLightDirection(), Vector3(-1.8f, 0.5f, -5.0f));
    EXPECT_EQ(scene->GetGlow().strength, 0.7f);
    EXPECT_TRUE(scene->GetShadowEnabled() && scene->GetDecal() && scene->GetGlowEnabled());
    EXPECT_EQ(GetSystem()->GetRenderSystemType(), RENDER_SYSTEM_HEADLESS);
    EXPECT_EQ(CGraphicPerformance().Run(), CGraphicPerformance::kFixedScore);

    ref_ptr<CNode> kept = CreateNode();
    scene->GetRootNode()->AddChild(kept.get());
    system_uninit();
    // Ending the system empties the scene and puts its switches back. The held node survives
    // through the reference here and must have no parent left, or it would still point into a
    // scene that has let it go.
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_FALSE(scene->GetShadowEnabled());
}
