#pragma once
// Moves the main camera over the battle map through an engine drive motion: each frame it
// keeps the camera over a followed node, or scrolls it while the cursor rests in a 10-pixel
// band at an edge of the game window. Height and angle are left alone. Main thread only.
#include <cstdint>

#include "core/ScriptEventIds.h"
#include "types/MathTypes.h"
#include "types/Referenced.h"
#include "windows.h"
#include "zeph.h"

class CCameraCtrl {
public:
    // Option bits of the drive motion.
    static constexpr uint32_t kOptionHold = zeph::DriveMotion::DRIVE_OPTION_HOLD;      // following, or no scrolling
    static constexpr uint32_t kOptionBounds = zeph::DriveMotion::DRIVE_OPTION_BOUNDS;  // the bounds apply
    // Width of the scrolling band at each window edge, in pixels.
    static constexpr int kEdgeBand = 10;
    // Script event fired when the cursor enters a new edge zone.
    static constexpr int kEdgeScrollEvent = ::kEdgeScrollEvent;

    CCameraCtrl() = default;
    CCameraCtrl(const CCameraCtrl&) = delete;
    CCameraCtrl& operator=(const CCameraCtrl&) = delete;

    // Creates the drive motion (an earlier one is released and removed from the motion
    // manager), gives it the main camera and registers it with the motion manager.
    void CreateDriveMotion();
    void Update();
    void SetMoveBounds(const zeph::Vector3& minimum, const zeph::Vector3& maximum);
    void SetFollowNode(zeph::CNode* node);
    // The script switch: 1 pauses, anything else resumes.
    void SetPause(int value) { m_bPaused = (value == 1) ? 1 : 0; }

    zeph::DriveMotion* GetDriveMotion() const { return m_pDriveMotion.get(); }
    zeph::CNode* GetFollowNode() const { return m_pFollowNode.get(); }
    const zeph::Vector3& GetBoundsMin() const { return m_vBoundsMin; }
    const zeph::Vector3& GetBoundsMax() const { return m_vBoundsMax; }
    bool IsPaused() const { return m_bPaused != 0; }
    int GetZoneCode() const { return m_nZoneCode; }
    bool IsScrolling() const { return m_bScrolling != 0; }

    float m_fMin = 100.0f;         // [Camera] Min of the settings; nothing reads it
    float m_fMax = 1000000.0f;     // [Camera] Max of the settings; nothing reads it
    uint8_t m_bEdgeScroll = 1;     // edge scrolling allowed (the window's hold on the mouse)

private:
    bool FollowNode();
    void EdgeScroll(HWND window);

    ref_ptr<zeph::DriveMotion> m_pDriveMotion;
    ref_ptr<zeph::CNode> m_pFollowNode;
    zeph::Vector3 m_vBoundsMin{-9999, -9999, -9999};
    zeph::Vector3 m_vBoundsMax{9999, 9999, 9999};
    uint8_t m_bPaused = 0;

    // Edge-scroll state of the last update.
    int m_nZoneCode = 0;
    uint8_t m_bScrolling = 0;
    POINT m_LastCursor{0, 0};
};

// The controller, created on first use; deleted at shutdown.
CCameraCtrl* GetCameraCtrl();
bool CameraCtrlExists();
void DestroyCameraCtrl();
