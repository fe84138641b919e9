/*
 * Moves the camera and scene nodes a little each frame. The manager holds a reference to each
 * motion added to it, passes the elapsed milliseconds to each in turn, and drops those that report
 * themselves finished. One kind of motion drives the camera by velocity and acceleration; the
 * other brings a node towards a target node and reports its end through a callback.
 */
#include "zeph_motion.h"

#include <algorithm>

#include "zeph_camera.h"

namespace zeph {

void DriveMotion::setBounds(const Vector3& minimum, const Vector3& maximum)
{
    m_vMin = minimum;
    m_vMax = maximum;
}

void DriveMotion::update(unsigned int elapsedMs)
{
    if (!m_pCamera || hasOption(DRIVE_OPTION_HOLD)) return;
    const float seconds = static_cast<float>(elapsedMs) / 1000.0f;
    // The position uses the velocity from before this frame's acceleration. With velocity 2,
    // acceleration 4 and 500 ms, the camera moves 1 unit and the velocity then becomes 4.
    Vector3 pos = m_pCamera->GetPosition() + m_vVelocity * seconds;
    m_vVelocity += m_vAcceleration * seconds;
    // Only the position is held inside the bounds; the velocity keeps growing at the edge.
    if (hasOption(DRIVE_OPTION_BOUNDS)) {
        pos.x = std::max(m_vMin.x, std::min(pos.x, m_vMax.x));
        pos.y = std::max(m_vMin.y, std::min(pos.y, m_vMax.y));
        pos.z = std::max(m_vMin.z, std::min(pos.z, m_vMax.z));
    }
    m_pCamera->SetPosition(pos);
}

ref_ptr<DriveMotion> CreateDriveMotion() { return ref_ptr<DriveMotion>(new DriveMotion()); }

// A motion already in the list is not added again, so it is updated once per frame.
void MotionMgr::addMotion(Motion* motion)
{
    if (!motion) return;
    for (const ref_ptr<Motion>& m : m_vMotions)
        if (m.get() == motion) return;
    m_vMotions.emplace_back(motion);
}

bool MotionMgr::removeMotion(Motion* motion)
{
    auto it = std::find_if(m_vMotions.begin(), m_vMotions.end(), [motion](const ref_ptr<Motion>& m) { return m.get() == motion; });
    if (it == m_vMotions.end()) return false;
    m_vMotions.erase(it);
    return true;
}

void MotionMgr::update(unsigned int elapsedMs)
{
    // The loop runs over a copy because a motion may add or remove motions while it updates. The
    // copy also keeps each motion alive through the loop, and one added during it waits for the
    // next frame.
    const std::vector<ref_ptr<Motion>> motions = m_vMotions;
    for (const ref_ptr<Motion>& m : motions) {
        const bool held = std::any_of(m_vMotions.begin(), m_vMotions.end(), [&m](const ref_ptr<Motion>& h) { return h.get() == m.get(); });
        if (!held) continue;  // removed by an earlier motion this frame
        m->update(elapsedMs);
    }
    m_vMotions.erase(std::remove_if(m_vMotions.begin(), m_vMotions.end(), [](const ref_ptr<Motion>& m) { return m->isFinished(); }),
                     m_vMotions.end());
}

MotionMgr* GetMotionMgr()
{
    static MotionMgr manager;
    return &manager;
}

}  // namespace zeph

namespace zeph {

void TrackMotion::finish()
{
    // The flag is set before the callback runs, so a callback that leads back here returns at once
    // and the end is reported once.
    if (m_bFinished) return;
    m_bFinished = true;
    // The node is held until the callback is done with it: it may take it out of the scene.
    const ref_ptr<CNode> moving = m_pMoving;
    if (m_pCallback) m_pCallback->OnMoveMotionEnd(moving.get());
    m_pMoving = nullptr;
    m_pTarget = nullptr;
}

void TrackMotion::update(unsigned int elapsedMs)
{
    if (m_bFinished) return;
    if (!m_pMoving || !m_pTarget || !(m_fSpeed > 0.0f)) {
        finish();
        return;
    }
    const Vector3 from = m_pMoving->GetWorldPos();
    const Vector3 to = m_pTarget->GetWorldPos();
    const Vector3 path = to - from;
    const float distance = path.length();
    // Speed is in units per second: speed 10 over 50 ms gives a step of 0.5.
    const float step = m_fSpeed * static_cast<float>(elapsedMs) / 1000.0f;
    if (hasOption(TRACK_OPTION_FACE) && distance > 0.0f) m_pMoving->SetRotate(m_vForward.getRotationTo(path));
    // A distance of zero ends up here as well, since the step is never negative, so the division
    // below never meets zero. Without the end-on-arrival option the motion stays active and
    // follows the target if it moves on.
    if (step >= distance) {
        m_pMoving->SetPos(to);
        if (hasOption(TRACK_OPTION_END_ON_ARRIVAL)) finish();
        return;
    }
    m_pMoving->SetPos(from + path * (step / distance));
}

ref_ptr<TrackMotion> CreateTrackMotion(CNode* target)
{
    ref_ptr<TrackMotion> motion(new TrackMotion());
    motion->setTarget(target);
    return motion;
}

}  // namespace zeph
