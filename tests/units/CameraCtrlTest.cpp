/*
 * Checks the camera controller by placing the cursor over a game window, calling Update() and
 * reading back the zone code, the drive motion and the camera position. Following a node places
 * the camera within Update(), while edge scrolling sets a velocity that the motion manager's
 * update then applies, so the scrolling test calls both per frame. Edge events are counted in a
 * global that the fixture resets for each test.
 */
#include "Ludrack/view/CameraCtrl.h"
#include "UnitsFixture.h"
#include "core/SystemEventMgr.h"
#include "Ludrack/shell/GameShell.h"
#include "windows.h"

namespace unitstest {
namespace {

int g_nEdgeEvents = 0;
// The native handler is a plain function pointer without captures, hence the global counter.
void CountEdgeEvent(int, int, int, const NativeEventArg*) { ++g_nEdgeEvents; }

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A 1024 x 600 game window at the screen's corner and a controller whose drive motion moves the
// main camera.
class Camera : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "UnitsCameraTest";
        RegisterClassExA(&wc);
        m_hWnd = CreateWindowExA(0, "UnitsCameraTest", "game", WS_VISIBLE, 0, 0, 1024, 600, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        g_hGameWnd = m_hWnd;
        g_nEdgeEvents = 0;
        SystemEventMgr::Instance()->RegisterNativeHandler(1, CCameraCtrl::kEdgeScrollEvent, -1, &CountEdgeEvent);
        // The camera looks along +y and downwards from height 50, which the expected positions
        // below rely on.
        zeph::GetCamera()->SetPosition(zeph::Vector3(0, 0, 50));
        zeph::GetCamera()->SetDirection(zeph::Vector3(0, 1, -1));
        m_pCtrl = GetCameraCtrl();
        m_pCtrl->CreateDriveMotion();
        ASSERT_NE(m_pCtrl->GetDriveMotion(), nullptr);
    }
    void TearDown() override
    {
        // The window goes before its class, since a class with a live window cannot be
        // unregistered. Clearing the motion manager keeps this test's drive motion from running on
        // in the next one.
        DestroyWindow(m_hWnd);
        UnregisterClassA("UnitsCameraTest", nullptr);
        zeph::GetMotionMgr()->clear();
        UnitsTest::TearDown();
    }
    // Puts the cursor at a client point of the game window.
    void Cursor(int x, int y)
    {
        // SetCursorPos takes screen coordinates, so the client point is converted first.
        POINT p{x, y};
        ClientToScreen(m_hWnd, &p);
        SetCursorPos(p.x, p.y);
    }
    zeph::Vector3 Velocity() const { return m_pCtrl->GetDriveMotion()->getVelocity(); }

    HWND m_hWnd = nullptr;
    CCameraCtrl* m_pCtrl = nullptr;
};

TEST_F(Camera, ReplacedDriveMotionLeavesTheMotionManager)
{
    // SetUp has already made one drive motion, so a second creation must swap it and leave the
    // count unchanged.
    const int held = zeph::GetMotionMgr()->getMotionCount();
    m_pCtrl->CreateDriveMotion();
    EXPECT_EQ(zeph::GetMotionMgr()->getMotionCount(), held);
}

TEST_F(Camera, EdgeBandsGiveZoneCodesAndVelocities)
{
    const zeph::Vector3 right = zeph::GetCamera()->GetRightVector();
    // Up crossed with right gives the heading flattened to the ground: right (1, 0, 0) yields (0,
    // 1, 0).
    const zeph::Vector3 forward = zeph::Vector3(0, 0, 1).crossProduct(right);
    // The x values straddle the band borders: 9 scrolls and 10 does not, while 1013 does not and
    // 1014 = 1024 - 10 does. Corners combine both axes.
    const struct {
        int x, y, zone;
    } cases[] = {{9, 300, -1}, {10, 300, 0}, {1013, 300, 0}, {1014, 300, 1}, {500, 5, -3},
                 {500, 590, 3}, {1020, 595, 4}, {0, 0, -4}, {512, 300, 0}};
    for (const auto& c : cases) {
        Cursor(c.x, c.y);
        m_pCtrl->Update();
        EXPECT_EQ(m_pCtrl->GetZoneCode(), c.zone) << c.x << ", " << c.y;
        // A zone code is dx + 3 * dy, each from -1 to 1, and adding 4 keeps the remainder
        // non-negative. Zone -3 gives dx = 1 % 3 - 1 = 0 and dy = -1; zone 4 gives dx = 8 % 3 - 1
        // = 1 and dy = 1.
        const int dx = (c.zone + 4) % 3 - 1;
        const int dy = (c.zone - dx) / 3;
        // Screen y grows downwards, so dy is subtracted: the top edge (dy = -1) moves the camera
        // forward.
        const zeph::Vector3 expected = right * (40.0f * dx) - forward * (40.0f * dy);
        EXPECT_NEAR(Velocity().x, expected.x, 1e-4f) << c.zone;
        EXPECT_NEAR(Velocity().y, expected.y, 1e-4f) << c.zone;
        EXPECT_FALSE(m_pCtrl->GetDriveMotion()->hasOption(CCameraCtrl::kOptionHold));
    }
}

TEST_F(Camera, NewEdgeZonesFireTheScriptEventAndTheCentreStops)
{
    Cursor(5, 300);
    m_pCtrl->Update();
    m_pCtrl->Update();  // same place, still scrolling: nothing new
    EXPECT_EQ(g_nEdgeEvents, 1);
    // Going from the left edge to the corner changes the zone from -1 to -4, which counts as a new
    // event though scrolling never stopped.
    Cursor(5, 5);
    m_pCtrl->Update();
    EXPECT_EQ(g_nEdgeEvents, 2);
    Cursor(500, 300);
    m_pCtrl->Update();
    EXPECT_EQ(g_nEdgeEvents, 2);
    EXPECT_FALSE(m_pCtrl->IsScrolling());
    EXPECT_EQ(Velocity(), zeph::Vector3(0, 0, 0));

    // Paused: no following, no scrolling, the velocity stays as it was.
    Cursor(5, 300);
    // Re-entering the left edge from the centre fires the third event and gives a non-zero
    // velocity, so the pause check below can tell "kept" from "stopped".
    m_pCtrl->Update();
    const zeph::Vector3 left = Velocity();
    m_pCtrl->SetPause(1);
    Cursor(500, 300);
    m_pCtrl->Update();
    EXPECT_EQ(Velocity(), left);
    m_pCtrl->SetPause(2);  // anything but 1 resumes
    m_pCtrl->Update();
    EXPECT_EQ(Velocity(), zeph::Vector3(0, 0, 0));

    // Without the window's hold on the mouse the drive motion is held.
    m_pCtrl->m_bEdgeScroll = 0;
    Cursor(5, 300);
    m_pCtrl->Update();
    EXPECT_TRUE(m_pCtrl->GetDriveMotion()->hasOption(CCameraCtrl::kOptionHold));
    // The third event came before the pause; with m_bEdgeScroll at 0 the same edge adds none.
    EXPECT_EQ(g_nEdgeEvents, 3);
}

TEST_F(Camera, TheCameraStaysInsideTheBoundsWhileFollowingAndScrolling)
{
    zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();
    ref_ptr<zeph::CNode> hero = zeph::CreateNode();
    hero->SetPos(20000, -30, 0);
    m_pCtrl->SetFollowNode(hero.get());
    // The hold is set by SetFollowNode itself, before any Update().
    EXPECT_TRUE(m_pCtrl->GetDriveMotion()->hasOption(CCameraCtrl::kOptionHold));

    // Not in the scene: falls through to edge scrolling.
    Cursor(500, 300);
    m_pCtrl->Update();
    EXPECT_FALSE(m_pCtrl->GetDriveMotion()->hasOption(CCameraCtrl::kOptionHold));
    EXPECT_EQ(zeph::GetCamera()->GetPosition(), zeph::Vector3(0, 0, 50));

    root->AddChild(hero.get());
    m_pCtrl->Update();
    // The hero's x of 20000 is cut to the bound in force before SetMoveBounds, 9999. The y lies 4
    // past the hero's (-30 + 4 = -26), and the camera's height stays 50.
    EXPECT_EQ(zeph::GetCamera()->GetPosition(), zeph::Vector3(9999, -26, 50));
    m_pCtrl->SetMoveBounds(zeph::Vector3(-100, -100, 0), zeph::Vector3(100, 100, 100));
    EXPECT_TRUE(m_pCtrl->GetDriveMotion()->hasOption(CCameraCtrl::kOptionBounds));
    hero->SetPos(-500, 98, 0);
    m_pCtrl->Update();
    // Both axes are clamped: x from -500 to -100, and y from 98 + 4 = 102 to 100.
    EXPECT_EQ(zeph::GetCamera()->GetPosition(), zeph::Vector3(-100, 100, 50));

    // Scrolling right for many frames ends at the bound.
    m_pCtrl->SetFollowNode(nullptr);
    EXPECT_FALSE(m_pCtrl->GetDriveMotion()->hasOption(CCameraCtrl::kOptionHold));
    Cursor(1020, 300);
    // The camera starts at x = -100, where following left it, and has to cross the whole range.
    // Checking each frame also catches an overshoot that a later frame would correct.
    for (int frame = 0; frame < 200; ++frame) {
        m_pCtrl->Update();
        zeph::GetMotionMgr()->update(50);
        const zeph::Vector3 pos = zeph::GetCamera()->GetPosition();
        ASSERT_LE(pos.x, 100.0f);
        ASSERT_GE(pos.x, -100.0f);
        ASSERT_LE(pos.y, 100.0f);
        ASSERT_GE(pos.y, -100.0f);
    }
    EXPECT_NEAR(zeph::GetCamera()->GetPosition().x, 100.0f, 1e-3f);
}

}  // namespace
}  // namespace unitstest
