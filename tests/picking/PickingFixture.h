#pragma once
// The engine started on a fresh work folder with a 640 x 480 client area and the main camera at
// the origin looking along +y, the game window on the module's own procedure, units drawn by a
// real render, the script events recorded by a native listener, and a physics operator that
// can be made to hit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/PhysOper.h"
#include "windows.h"
#include "units/Player.h"
#include "zeph.h"

namespace pickingtest {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One fired event with its integer arguments.
struct FiredEvent {
    int eventId;
    std::vector<int> ints;
};

// A physics operator that hits at a fixed point when armed and records each cast.
class StandInPhysOper : public zeph::CPhysOper {
public:
    struct Cast {
        zeph::Vector3 from, to;
        uint32_t mask;
    };
    bool RaycastClosest(const zeph::Vector3* from, const zeph::Vector3* to, zeph::PhysNodeHit* result,
                        uint32_t mask) override;
    bool m_bHit = false;
    zeph::Vector3 m_vHit;
    std::vector<Cast> m_vCasts;
};

class PickingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A registered unit at the world point, with life, camp and kind; a box 2 high.
    ref_ptr<CPlayer> AddUnit(uint64_t id, const zeph::Vector3& pos, int kind = 2, int camp = 1, int life = 100);
    // One render, so that the scene's skin list holds what is drawn now.
    static void Render();
    // Delivers the posted window messages.
    static void Pump();
    // Writes a file under the work folder.
    void WriteWorkFile(const std::string& name, const std::string& text = "cursor") const;
    // Installs the stand-in as the module's physics operator.
    StandInPhysOper* UseStandInPhysics();
    // The effect table with the two selection circles.
    void LoadSelectCircles();
    // Where the camera shows a world point.
    static zeph::Vector3 Screen(const zeph::Vector3& world);

    std::string m_strWork;
    HWND m_hWnd = nullptr;
    ref_ptr<zeph::CPhysOper> m_pSavedPhys;
};

// Events fired since SetUp, in order.
std::vector<FiredEvent>& Fired();

}  // namespace pickingtest
