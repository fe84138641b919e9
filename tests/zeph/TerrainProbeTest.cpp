// Ray probes of the terrain: where they meet the ground, and that every probe ends with no hit
// when the ray never meets it, however long or steep the ray.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zeph_terrain.h"

namespace {

using zeph::Ray;
using zeph::Vector3;

// 8 x 8 cells of 2 units from (-8, -8); flat at height 1 with one corner raised to 5.
ref_ptr<zeph::CTerrain> MakeTerrain()
{
    ref_ptr<zeph::CHeightMap> map(new zeph::CHeightMap(8, 8, 2.0f, -8.0f, -8.0f));
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) map->SetCornerHeight(i, j, 1.0f);
    map->SetCornerHeight(8, 8, 5.0f);
    return ref_ptr<zeph::CTerrain>(new zeph::CTerrain(map.get()));
}

TEST(TerrainProbe, RaysMeetTheGroundOrEndWithoutAHit)
{
    const float kHuge = std::numeric_limits<float>::max();
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Vector3 origin, direction;
        float maxDistance;
        bool hits;
        Vector3 at;
    };
    const Case cases[] = {
        {"straight down", {1, 2, 10}, {0, 0, -1}, 100, true, {1, 2, 1}},
        {"straight down, endless", {1, 2, 10}, {0, 0, -1}, kInf, true, {1, 2, 1}},
        {"slanted", {-6, 0, 4}, {0.6f, 0, -0.8f}, 100, true, {-3.75f, 0, 1}},
        {"too short", {1, 2, 10}, {0, 0, -1}, 5, false, {}},
        {"straight up", {1, 2, 10}, {0, 0, 1}, kHuge, false, {}},
        {"level above the ground", {-8, 0, 6}, {1, 0, 0}, kHuge, false, {}},
        {"level, endless", {-8, 0, 6}, {1, 0, 0}, kInf, false, {}},
        {"barely rising", {-100, 0, 6}, {1, 0, 1e-30f}, kHuge, false, {}},
        {"from far away", {-1e6f, 0, 1e6f + 1}, {0.70710678f, 0, -0.70710678f}, kHuge, true, {0, 0, 1}},
        {"tiny direction", {1, 2, 10}, {0, 0, -1e-30f}, kHuge, true, {1, 2, 1}},
        {"beside the map", {100, 100, 10}, {0, 0, -1}, kHuge, false, {}},
        {"no direction", {1, 2, 10}, {0, 0, 0}, kHuge, false, {}},
        {"not finite", {NAN, 2, 10}, {0, 0, -1}, 100, false, {}},
    };
    ref_ptr<zeph::CTerrain> terrain = MakeTerrain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 hit(-99, -99, -99);
        EXPECT_EQ(terrain->Probe(Ray{c.origin, c.direction}, c.maxDistance, hit), c.hits);
        if (c.hits) {
            EXPECT_NEAR(hit.x, c.at.x, 1e-3f);
            EXPECT_NEAR(hit.y, c.at.y, 1e-3f);
            EXPECT_NEAR(hit.z, c.at.z, 1e-3f);
        } else {
            EXPECT_EQ(hit.x, -99.0f);  // untouched
        }
    }
}

TEST(TerrainProbe, TheRaisedCornerIsFoundOnALongLowRay)
{
    // Level at 4 over the flat ground at 1: only the slope up to the corner at (8, 8) reaches it.
    ref_ptr<zeph::CTerrain> terrain = MakeTerrain();
    Vector3 hit;
    ASSERT_TRUE(terrain->Probe(Ray{{-8, -8, 4}, {0.70710678f, 0.70710678f, 0}}, 1e6f, hit));
    EXPECT_NEAR(hit.z, 4.0f, 1e-3f);
    EXPECT_GT(hit.x, 6.0f);
}

TEST(TerrainProbe, AFlatMapIsFoundByASlantedRay)
{
    // Its whole height range is one value: rounding must not clip the ground away.
    ref_ptr<zeph::CHeightMap> map(new zeph::CHeightMap(20, 20, 100.0f, -1000.0f, -1000.0f));
    ref_ptr<zeph::CTerrain> terrain(new zeph::CTerrain(map.get()));
    Vector3 hit;
    ASSERT_TRUE(terrain->Probe(Ray{{0, 0, 100}, {0, 0.6f, -0.8f}}, 10000.0f, hit));
    EXPECT_NEAR(hit.y, 75.0f, 1e-3f);
    EXPECT_NEAR(hit.z, 0.0f, 1e-3f);
}

}  // namespace
