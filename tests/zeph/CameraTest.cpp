/*
 * Checks the engine's camera: projecting points to the screen, casting rays back through it, its
 * axes, its frustum and its refusal of bad settings. The fixture gives each test a new 800 by 600
 * camera at (0, 0, 10) looking along +y, so the expected numbers can be worked out by hand. The
 * last test also starts the engine, to see the global camera follow its nodes during the system
 * update.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "zeph.h"

using namespace zeph;

namespace {
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tangent of half this angle is 1, which makes the visible half height equal to the
        // depth.
        cam.SetWindow(800, 600, 1.0f, 1000.0f, 1.5707963f);  // 90 degrees vertically
        cam.SetPosition(Vector3(0, 0, 10));
        cam.SetDirection(Vector3(0, 1, 0));  // looking along +y, z up
    }
    CCamera cam;
};
}  // namespace

TEST_F(CameraTest, WorldToScreenPlacesPointsByTheViewAndTheFieldOfView)
{
    struct Case {
        Vector3 world;
        // Pixels counted from the top left corner, and the distance along the viewing direction.
        float sx, sy, depth;
    };
    // 90 degrees vertically: at depth d the screen's half height spans d, its half width d * 4/3.
    const Case cases[] = {
        {{0, 100, 10}, 400, 300, 100},        // straight ahead: the centre
        {{0, 100, 110}, 400, 0, 100},         // top edge
        {{0, 100, -90}, 400, 600, 100},       // bottom edge
        {{133.33333f, 100, 10}, 800, 300, 100},  // right edge: +x is to the right looking along +y
        {{-66.666667f, 50, 35}, 0, 150, 50},  // left edge, a quarter down from the top
    };
    for (const Case& c : cases) {
        // For the last row the depth is 50, so the half height is 50 and the half width 66.67. The
        // point lies 25 above the eye, half of the half height, which gives 300 - 150 = 150 pixels
        // from the top.
        const Vector3 s = cam.WorldToScreen(c.world);
        EXPECT_NEAR(s.x, c.sx, 0.01f);
        EXPECT_NEAR(s.y, c.sy, 0.01f);
        EXPECT_NEAR(s.z, c.depth, 0.001f);
    }
    EXPECT_LE(cam.WorldToScreen(Vector3(0, -5, 10)).z, 0) << "a point behind the camera has no depth";
}

// The camera keeps its view-projection until it changes: after every kind of change it projects
// as a camera that never projected before.
TEST_F(CameraTest, EveryChangeReachesTheProjection)
{
    // Applied one after another to the same camera, so the order counts: perspective follows
    // orthographic to switch back, and Reset comes last because it would wipe out the earlier
    // changes.
    std::vector<std::function<void(CCamera&)>> changes = {
        [](CCamera& c) { c.SetPosition(Vector3(3, -7, 40)); },
        [](CCamera& c) { c.SetDirection(Vector3(1, 2, -1)); },
        [](CCamera& c) { c.LookAt(Vector3(10, 20, 0)); },
        [](CCamera& c) { c.SetWindow(1024, 768, 0.5f, 2000.0f, 1.0f); },
        [](CCamera& c) { c.SetProjectionType(PT_ORTHOGRAPHIC); },
        [](CCamera& c) { c.SetProjectionType(PT_PERSPECTIVE); },
        [](CCamera& c) {
            // Moving the node goes around the camera's setters; Process is what takes the new
            // position.
            c.GetEyeNode()->SetPos(Vector3(-4, -30, 25));
            c.Process();
        },
        [](CCamera& c) { c.Reset(); },
    };
    const Vector3 points[] = {{5, 60, 3}, {-20, 35, 12}, {0, 100, 10}};
    // Round 0 makes no change but lets cam project once, so a projection is already kept when the
    // first change arrives.
    for (size_t n = 0; n <= changes.size(); ++n) {
        if (n > 0) changes[n - 1](cam);
        // Replays the setup and the first n changes without projecting in between, so it has no
        // older projection to reuse.
        CCamera fresh;
        fresh.SetWindow(800, 600, 1.0f, 1000.0f, 1.5707963f);
        fresh.SetPosition(Vector3(0, 0, 10));
        fresh.SetDirection(Vector3(0, 1, 0));
        for (size_t k = 0; k < n; ++k) changes[k](fresh);
        for (const Vector3& p : points) {
            const Vector3 a = cam.WorldToScreen(p), b = fresh.WorldToScreen(p);
            // Exact comparison is intended: both cameras go through the same settings in the same
            // order, and a tolerance could hide a slightly outdated matrix.
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "after change " << n;
        }
    }
}

TEST_F(CameraTest, RaysFromTheViewportHitThePointsThatProjectThere)
{
    cam.SetPosition(Vector3(3, -7, 40));
    // Has to follow SetPosition, since the direction is taken from the current position to the
    // target.
    ASSERT_TRUE(cam.LookAt(Vector3(10, 20, 0)));
    const Vector3 points[] = {{10, 20, 0}, {0, 0, 0}, {25, 30, 5}, {12, 40, -3}};
    for (const Vector3& p : points) {
        const Vector3 s = cam.WorldToScreen(p);
        ASSERT_GT(s.z, 0);
        // The ray takes fractions of the viewport, so pixels are divided by the window size.
        const Ray ray = cam.MakeRayFromViewport(s.x / 800.0f, s.y / 600.0f);
        EXPECT_NEAR(ray.direction.length(), 1.0f, 1e-5f);
        const Vector3 toPoint = p - ray.origin;
        // With a unit direction the dot product is the distance along the ray to the point nearest
        // p, and what remains between the two is the miss.
        const float t = toPoint.dotProduct(ray.direction);
        EXPECT_NEAR((ray.getPoint(t) - p).length(), 0.0f, 1e-2f) << p.x << "," << p.y << "," << p.z;
    }
}

TEST_F(CameraTest, AxesAreRightHandedWithUpTowardsPositiveZ)
{
    cam.SetDirection(Vector3(0, 1, -1));
    const Vector3 r = cam.GetRightVector();
    const Vector3 u = cam.GetUpVector();
    EXPECT_NEAR(r.x, 1, 1e-5f);
    EXPECT_GT(u.z, 0);
    EXPECT_NEAR(r.dotProduct(u), 0, 1e-5f);
    EXPECT_NEAR(u.dotProduct(cam.GetDirection()), 0, 1e-5f);
    // Straight down is allowed: another axis stands in for up.
    ASSERT_TRUE(cam.SetDirection(Vector3(0, 0, -1)));
    // Looking along z, a cross product with the z axis would be zero; a length of 1 shows that the
    // other axis was used.
    EXPECT_NEAR(cam.GetRightVector().length(), 1, 1e-5f);
}

TEST_F(CameraTest, FrustumTestsPointsAndBoxes)
{
    const CFrustum& f = cam.GetFrustum();
    EXPECT_TRUE(f.isVisible(Vector3(0, 100, 10)));
    EXPECT_FALSE(f.isVisible(Vector3(0, -1, 10))) << "behind";
    EXPECT_FALSE(f.isVisible(Vector3(0, 0.5f, 10))) << "before the near plane";
    EXPECT_FALSE(f.isVisible(Vector3(0, 1001, 10))) << "beyond the far plane";
    // At depth 100 the view reaches 133.33 to each side.
    EXPECT_FALSE(f.isVisible(Vector3(200, 100, 10))) << "right of the view";

    struct Case {
        AxisAlignedBox box;
        bool visible;
    };
    // At the boxes' far face, y = 101, the half width is 134.67: a box from x = 130 crosses that
    // edge, one from x = 140 lies beyond it.
    const Case cases[] = {
        {AxisAlignedBox(Vector3(-1, 99, 9), Vector3(1, 101, 11)), true},
        {AxisAlignedBox(Vector3(130, 99, 9), Vector3(140, 101, 11)), true},   // straddles the right edge
        {AxisAlignedBox(Vector3(140, 99, 9), Vector3(150, 101, 11)), false},  // just outside it
        {AxisAlignedBox(Vector3(-5, -20, 0), Vector3(5, -10, 20)), false},    // behind
        {AxisAlignedBox(), false},
        {AxisAlignedBox(AxisAlignedBox::EXTENT_INFINITE), true},
    };
    for (const Case& c : cases) EXPECT_EQ(f.isVisible(c.box), c.visible);
}

TEST_F(CameraTest, BadSettingsAreRefusedAndChangeNothing)
{
    EXPECT_FALSE(cam.SetWindow(0, 600, 1, 100, 1));
    EXPECT_FALSE(cam.SetWindow(800, 600, 0, 100, 1));
    EXPECT_FALSE(cam.SetWindow(800, 600, 10, 5, 1));
    EXPECT_FALSE(cam.SetWindow(800, 600, 1, 100, NAN));
    EXPECT_FALSE(cam.SetDirection(Vector3(0, 0, 0)));
    // Looking at its own position would give a direction of zero length.
    EXPECT_FALSE(cam.LookAt(cam.GetPosition()));
    EXPECT_EQ(cam.GetWidth(), 800);
    EXPECT_EQ(cam.GetNear(), 1.0f);
    EXPECT_EQ(cam.GetDirection(), Vector3(0, 1, 0));
}

// Nodes placed by a script give the view: a later move keeps the direction they give, and the
// engine's update takes them even when nothing moves the camera.
TEST_F(CameraTest, PlacedEyeAndLookAtNodesAreTakenByTheNextMoveAndByTheUpdate)
{
    // From eye to target is (0, -4, -30) with length sqrt(16 + 900) = sqrt(916); moving the camera
    // by 1 along x must keep that direction.
    cam.GetEyeNode()->SetPos(20, 24, 30);
    cam.GetAtNode()->SetPos(20, 20, 0);
    cam.SetPosition(Vector3(21, 24, 30));
    EXPECT_EQ(cam.GetPosition(), Vector3(21, 24, 30));
    EXPECT_NEAR(cam.GetDirection().y, -4.0f / std::sqrt(916.0f), 1e-6f);
    EXPECT_NEAR(cam.GetDirection().z, -30.0f / std::sqrt(916.0f), 1e-6f);

    ASSERT_TRUE(system_init(nullptr, 64, 64, false, nullptr, 1, String(""), "engine", nullptr, true, false, 0));
    CCamera* main = GetCamera();
    main->GetEyeNode()->SetPos(0, 0, 50);
    main->GetAtNode()->SetPos(0, 10, 0);
    // No setter was called on this camera, so the update alone has to read the nodes.
    GetSystem()->Process(16);
    EXPECT_EQ(main->GetPosition(), Vector3(0, 0, 50));
    // The direction (0, 10, -50) has a normalised z of about -0.98.
    EXPECT_LT(main->GetDirection().z, -0.9f);
    system_uninit();
}
