#pragma once
// The engine up on a fresh work folder with a 640 x 480 window, the camera at the origin looking
// along +y, a driven clock, the bar imageset with known sizes, the fonts the display uses, the
// overlay initialised and the overhead display loaded. Frames are drawn and their overlay read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessaryn_gui.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "units/Player.h"
#include "windows.h"
#include "zeph.h"

namespace overheadtest {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kBarWidth = 106;  // BloodBlue, BloodRed, BloodWhite

// Items of that image ("imageset/image") or text, in drawing order.
std::vector<Tessaryn::OverlayItem> Named(const std::vector<Tessaryn::OverlayItem>& items, const std::string& name);

class OverheadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A registered, visible unit with a box 2 high.
    ref_ptr<CPlayer> AddUnit(uint64_t id, const zeph::Vector3& pos, int kind, int camp, int life, int maxLife);
    // Renders the scene (so that its skin list is this frame's) and takes the overlay the
    // overhead bars drew.
    std::vector<Tessaryn::OverlayItem> DrawBars();
    static std::vector<Tessaryn::OverlayItem> TakeOverlay() { return Tessaryn::System::getSingleton().takeOverlay(); }

    CHeadTopMgr* m_pHeadTops = nullptr;
    std::string m_strWork;
    HWND m_hWnd = nullptr;
    static DWORD s_uNow;
};

}  // namespace overheadtest
