/*
 * Each frame Update either writes the camera's position straight from a followed node or, failing
 * that, lets the cursor at a window edge set the drive motion's velocity. The hold option ties the
 * two together: following a node or barred scrolling sets it, and EdgeScroll clears it.
 * CreateDriveMotion has to run before SetMoveBounds for the motion itself to receive the bounds.
 */
#include "Ludrack/view/CameraCtrl.h"

#include <algorithm>

#include "Ludrack/view/ViewWindow.h"
#include "core/SystemEventMgr.h"

namespace {

CCameraCtrl* g_pCameraCtrl = nullptr;

constexpr float kFollowHeightOffset = 4.0f;
constexpr float kScrollSpeed = 40.0f;

float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

// -1 inside the low band (or beyond it), +1 inside the high band, 0 between them; a window
// too small for two bands scrolls nowhere on that axis.
int AxisDirection(int position, int size)
{
    // With a band of 10, a window 800 wide gives -1 below 10, 0 from 10 to 789 and 1 from 790 on.
    if (size < 2 * CCameraCtrl::kEdgeBand) return 0;
    if (position < CCameraCtrl::kEdgeBand) return -1;
    if (position >= size - CCameraCtrl::kEdgeBand) return 1;
    return 0;
}

}  // namespace

CCameraCtrl* GetCameraCtrl()
{
    if (!g_pCameraCtrl) g_pCameraCtrl = new CCameraCtrl();
    return g_pCameraCtrl;
}

bool CameraCtrlExists() { return g_pCameraCtrl != nullptr; }

void DestroyCameraCtrl()
{
    delete g_pCameraCtrl;
    g_pCameraCtrl = nullptr;
}

void CCameraCtrl::CreateDriveMotion()
{
    // The motion manager holds its own reference: a replaced motion left there would go on
    // moving the camera beside the new one.
    if (m_pDriveMotion) zeph::GetMotionMgr()->removeMotion(m_pDriveMotion.get());
    m_pDriveMotion = zeph::CreateDriveMotion();
    if (!m_pDriveMotion) return;
    zeph::CSystem* system = zeph::GetSystem();
    m_pDriveMotion->setCamera(system ? system->GetMainCamera() : zeph::GetCamera());
    zeph::GetMotionMgr()->addMotion(m_pDriveMotion.get());
}

void CCameraCtrl::SetMoveBounds(const zeph::Vector3& minimum, const zeph::Vector3& maximum)
{
    if (m_pDriveMotion) {
        m_pDriveMotion->setOption(kOptionBounds);
        m_pDriveMotion->setBounds(minimum, maximum);
    }
    m_vBoundsMin = minimum;
    m_vBoundsMax = maximum;
}

void CCameraCtrl::SetFollowNode(zeph::CNode* node)
{
    if (node != m_pFollowNode.get()) m_pFollowNode = node;
    // The option is written even for an unchanged node, so a repeated call also sets it on a newly
    // created motion.
    if (!m_pDriveMotion) return;
    if (m_pFollowNode)
        m_pDriveMotion->setOption(kOptionHold);
    else
        m_pDriveMotion->clearOption(kOptionHold);
}

void CCameraCtrl::Update()
{
    if (m_bPaused) return;
    if (FollowNode()) return;
    HWND window = g_hGameWnd;
    if (!window || !IsWindowEnabled(window) || !m_bEdgeScroll) {
        if (m_pDriveMotion) m_pDriveMotion->setOption(kOptionHold);
        return;
    }
    EdgeScroll(window);
}

bool CCameraCtrl::FollowNode()
{
    // A node without a parent is not followed, and Update goes on to edge scrolling.
    if (!m_pFollowNode || !m_pFollowNode->GetParent()) return false;
    zeph::CCamera* camera = zeph::GetCamera();
    if (!camera) return false;
    const zeph::Vector3 cameraPos = camera->GetPosition();
    const zeph::Vector3 nodePos = m_pFollowNode->GetPos();
    // The offset comes before the clamp: with the default bounds a node at y 9998 asks for 10002
    // and gets 9999.
    camera->SetPosition(zeph::Vector3(Clamp(nodePos.x, m_vBoundsMin.x, m_vBoundsMax.x),
                                      Clamp(nodePos.y + kFollowHeightOffset, m_vBoundsMin.y, m_vBoundsMax.y),
                                      cameraPos.z));
    return true;
}

void CCameraCtrl::EdgeScroll(HWND window)
{
    if (m_pDriveMotion) m_pDriveMotion->clearOption(kOptionHold);
    POINT cursor{0, 0};
    if (!GetCursorPos(&cursor)) return;
    // A resting cursor is skipped only while nothing scrolls; during a scroll the zone is worked
    // out again, so a resized window can still end it.
    if (cursor.x == m_LastCursor.x && cursor.y == m_LastCursor.y && !m_bScrolling) return;
    m_LastCursor = cursor;

    POINT client = cursor;
    ScreenToClient(window, &client);
    RECT rect{0, 0, 0, 0};
    GetClientRect(window, &rect);
    const int dx = AxisDirection(client.x, rect.right - rect.left);
    const int dy = AxisDirection(client.y, rect.bottom - rect.top);

    // Each pair of directions has its own code from -4 to 4: left and bottom give -1 + 3 = 2, and
    // 0 means no edge. While the code stays the same, the velocity already set is left in force.
    const int zone = dx + 3 * dy;
    if (zone == m_nZoneCode) return;
    m_nZoneCode = zone;

    if (zone == 0) {
        if (m_pDriveMotion) {
            m_pDriveMotion->setVelocity(zeph::Vector3(0, 0, 0));
            m_pDriveMotion->setAcceleration(zeph::Vector3(0, 0, 0));
        }
        m_bScrolling = 0;
        return;
    }
    const zeph::Vector3 right = zeph::GetCamera()->GetRightVector();
    // Crossing the z axis with right gives a horizontal direction: right (1, 0, 0) makes forward
    // (0, 1, 0). At the top edge dy is -1, so the minus sign below turns it into +40 along
    // forward.
    const zeph::Vector3 forward = zeph::Vector3(0, 0, 1).crossProduct(right);
    const zeph::Vector3 velocity = right * (kScrollSpeed * static_cast<float>(dx)) - forward * (kScrollSpeed * static_cast<float>(dy));
    if (m_pDriveMotion) m_pDriveMotion->setVelocity(velocity);
    m_bScrolling = 1;
    SystemEventMgr::Instance()->FireEvent(kScriptCategory, kEdgeScrollEvent, kEverySubId);
}
