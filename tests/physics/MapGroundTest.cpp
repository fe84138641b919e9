// The map's ground in the physics layer while a map is loaded, and handles the layer does not
// know.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/src/phyXBullet/vq_BulletPhysics.h"
#include "physics/GamePhyX.h"
#include "physics/MapPhysics.h"
#include "win32_time.h"
#include "zeph_terrain.h"

namespace phystest {
namespace {

class MapGround : public ::testing::Test {
protected:
    void SetUp() override
    {
        Win32SetTestClock([this] { return m_nClock; });
        m_pLayer = zeph::GetGamePhyX();
        ASSERT_NE(m_pLayer->GetWorld(), nullptr);
        m_pLayer->Update(33);
    }
    void TearDown() override
    {
        SetPhysicsGround(nullptr);
        zeph::DeleteGamePhyX();
        Win32SetTestClock(nullptr);
    }
    // The ground's height under (x, y) through the world; NAN where there is none.
    float Ground(float x, float y) const
    {
        float h = 0;
        return static_cast<zeph::VqBulletPhysics*>(m_pLayer->GetWorld())->GetTerrainHeight(x, y, &h) ? h : NAN;
    }

    DWORD m_nClock = 5000;
    zeph::CGamePhyX* m_pLayer = nullptr;
};

}  // namespace

TEST_F(MapGround, EachMapBringsItsGroundAndUnloadingTakesItAway)
{
    ref_ptr<zeph::CHeightMap> first(new zeph::CHeightMap(4, 4, 1.0f, 0.0f, 0.0f));
    ref_ptr<zeph::CHeightMap> second(new zeph::CHeightMap(4, 4, 1.0f, 10.0f, 0.0f));
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            first->SetCornerHeight(i, j, 2.0f);
            second->SetCornerHeight(i, j, 5.0f);
        }
    struct Row {
        const zeph::CHeightMap* map;
        float onFirst, onSecond;  // the ground at (2, 2) and at (12, 2); NAN: none
    };
    const Row rows[] = {
        {first.get(), 2.0f, NAN}, {nullptr, NAN, NAN}, {second.get(), NAN, 5.0f},
        {first.get(), 2.0f, NAN},  // the second map's ground goes with it
        {nullptr, NAN, NAN},       {nullptr, NAN, NAN},
    };
    int step = 0;
    for (const Row& row : rows) {
        SetPhysicsGround(row.map);
        const float a = Ground(2, 2), b = Ground(12, 2);
        if (std::isnan(row.onFirst)) EXPECT_TRUE(std::isnan(a)) << step << ": " << a;
        else EXPECT_NEAR(a, row.onFirst, 1e-3f) << step;
        if (std::isnan(row.onSecond)) EXPECT_TRUE(std::isnan(b)) << step << ": " << b;
        else EXPECT_NEAR(b, row.onSecond, 1e-3f) << step;
        ++step;
    }
}

// Releasing a handle that names no actor, or one released before, leaves the others alone.
TEST_F(MapGround, ReleasingAnUnknownActorChangesNothing)
{
    int shape = 0, desc = 0;
    ASSERT_TRUE(m_pLayer->CreateBox(&shape, 1, 1, 1));
    ASSERT_TRUE(m_pLayer->CreateActorDesc(&desc, shape));
    m_pLayer->SetDescGroup(desc, 3);
    m_pLayer->SetDescPosition(desc, 0, 0, 0);
    ASSERT_TRUE(m_pLayer->CreateActor(desc));
    const zeph::Vector3 from(0, -5, 0), to(0, 5, 0);
    zeph::PhyxRayHit hit{};
    ASSERT_TRUE(m_pLayer->RaycastActor(desc, &from, &to, &hit));
    for (int unknown : {0, -1, desc + 1, 999999}) {
        m_pLayer->ReleaseActor(unknown);
        EXPECT_TRUE(m_pLayer->RaycastActor(desc, &from, &to, &hit)) << unknown;
    }
    m_pLayer->ReleaseActor(desc);
    EXPECT_FALSE(m_pLayer->RaycastActor(desc, &from, &to, &hit));
    m_pLayer->ReleaseActor(desc);  // again: nothing left to release
    EXPECT_FALSE(m_pLayer->RaycastActor(desc, &from, &to, &hit));
}

}  // namespace phystest
