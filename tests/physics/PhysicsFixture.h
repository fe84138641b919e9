#pragma once
// A fresh physics world per test on a driven clock.
#include <gtest/gtest.h>

#include "engine/src/phyXBullet/vq_BulletPhysics.h"
#include "win32_time.h"

namespace phystest {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Win32SetTestClock([this] { return m_nClock; });
        m_pWorld = static_cast<zeph::VqBulletPhysics*>(zeph::CreateVqBulletPhysics());
        ASSERT_NE(m_pWorld, nullptr);
    }
    void TearDown() override
    {
        m_pWorld->Release();
        Win32SetTestClock(nullptr);
    }
    // One world step: the clock moves by ms and the world simulates.
    void Step(DWORD ms = 17)
    {
        m_nClock += ms;
        m_pWorld->Simulate(0);
    }
    zeph::HPHYXACTOR Box(float x, float y, float z, float size, int group)
    {
        zeph::PhyxActorDesc desc;
        desc.mesh = m_pWorld->CreateBoxMesh(size, size, size);
        desc.position[0] = x;
        desc.position[1] = y;
        desc.position[2] = z;
        desc.group = group;
        return m_pWorld->CreatePhyxActor(desc);
    }

    DWORD m_nClock = 1000;
    zeph::VqBulletPhysics* m_pWorld = nullptr;
};

}  // namespace phystest
