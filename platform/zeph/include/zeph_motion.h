#pragma once
// Motions: things that move with the engine time. The motion manager advances every motion it
// holds from CSystem::Process, after the scene.
#include <cstdint>
#include <vector>

#include "types/Referenced.h"
#include "zeph_math_bridge.h"
#include "zeph_node.h"

namespace zeph {

class CCamera;

class Motion : public CReferenced {
public:
    virtual void update(unsigned int elapsedMs) = 0;
    // A finished motion is dropped by the manager.
    virtual bool isFinished() const { return false; }
};

// Drives the camera: each frame its position moves by the velocity (world units per second),
// and the velocity changes by the acceleration (per second). Option DRIVE_OPTION_HOLD stops
// all movement; with DRIVE_OPTION_BOUNDS the position is kept inside the bounds.
class DriveMotion : public Motion {
public:
    enum Option : uint32_t { DRIVE_OPTION_HOLD = 1, DRIVE_OPTION_BOUNDS = 8 };

    void setCamera(CCamera* camera) { m_pCamera = camera; }
    CCamera* getCamera() const { return m_pCamera; }
    void setOption(uint32_t bits) { m_nOptions |= bits; }
    void clearOption(uint32_t bits) { m_nOptions &= ~bits; }
    uint32_t getOptions() const { return m_nOptions; }
    bool hasOption(uint32_t bits) const { return (m_nOptions & bits) == bits; }
    void setVelocity(const Vector3& velocity) { m_vVelocity = velocity; }
    const Vector3& getVelocity() const { return m_vVelocity; }
    void setAcceleration(const Vector3& acceleration) { m_vAcceleration = acceleration; }
    const Vector3& getAcceleration() const { return m_vAcceleration; }
    void setBounds(const Vector3& minimum, const Vector3& maximum);
    const Vector3& getBoundsMin() const { return m_vMin; }
    const Vector3& getBoundsMax() const { return m_vMax; }

    void update(unsigned int elapsedMs) override;

private:
    CCamera* m_pCamera = nullptr;
    uint32_t m_nOptions = 0;
    Vector3 m_vVelocity{0, 0, 0};
    Vector3 m_vAcceleration{0, 0, 0};
    Vector3 m_vMin{-1e30f, -1e30f, -1e30f};
    Vector3 m_vMax{1e30f, 1e30f, 1e30f};
};
ref_ptr<DriveMotion> CreateDriveMotion();

// Told once, with the moving node, when a motion that moves a node ends.
class IMoveMotionCallback {
public:
    virtual void OnMoveMotionEnd(CNode* movingNode) = 0;

protected:
    ~IMoveMotionCallback() = default;
};

// Moves a node toward a target node at a speed (world units per second), following the target
// while it moves. The moving node should hang below the scene root: its position is set in
// world coordinates. Option TRACK_OPTION_FACE turns the moving node along its path, its
// forward axis toward the target; with TRACK_OPTION_END_ON_ARRIVAL the motion ends when the
// node reaches the target, else it keeps the node on the target. The motion also ends, at
// once, without a moving node, without a target, or at a speed of 0 or less (it would never
// arrive). The end callback hears of the end once, from inside the motion manager's update.
class TrackMotion : public Motion {
public:
    enum Option : uint32_t { TRACK_OPTION_FACE = 4, TRACK_OPTION_END_ON_ARRIVAL = 64 };

    void setMovingNode(CNode* node) { m_pMoving = node; }
    CNode* getMovingNode() const { return m_pMoving.get(); }
    void setTarget(CNode* node) { m_pTarget = node; }
    CNode* getTarget() const { return m_pTarget.get(); }
    void setSpeed(float speed) { m_fSpeed = speed; }
    float getSpeed() const { return m_fSpeed; }
    void setForwardAxis(const Vector3& axis) { m_vForward = axis; }
    const Vector3& getForwardAxis() const { return m_vForward; }
    void setOption(uint32_t bits) { m_nOptions |= bits; }
    uint32_t getOptions() const { return m_nOptions; }
    bool hasOption(uint32_t bits) const { return (m_nOptions & bits) == bits; }
    // Not owned: the callback object must outlive the motion.
    void setCallback(IMoveMotionCallback* callback) { m_pCallback = callback; }

    void update(unsigned int elapsedMs) override;
    bool isFinished() const override { return m_bFinished; }

private:
    void finish();

    ref_ptr<CNode> m_pMoving;
    ref_ptr<CNode> m_pTarget;
    float m_fSpeed = 0.0f;
    Vector3 m_vForward{0, -1, 0};
    uint32_t m_nOptions = 0;
    IMoveMotionCallback* m_pCallback = nullptr;
    bool m_bFinished = false;
};
// A motion toward the target node; the caller adds it to the motion manager.
ref_ptr<TrackMotion> CreateTrackMotion(CNode* target = nullptr);

class MotionMgr {
public:
    // A null motion or one already held is ignored.
    void addMotion(Motion* motion);
    bool removeMotion(Motion* motion);
    int getMotionCount() const { return static_cast<int>(m_vMotions.size()); }
    // Advances every motion, then drops the finished ones. A motion removed during the walk is
    // skipped; one added during it moves from the next frame.
    void update(unsigned int elapsedMs);
    void clear() { m_vMotions.clear(); }

private:
    std::vector<ref_ptr<Motion>> m_vMotions;
};
MotionMgr* GetMotionMgr();

}  // namespace zeph
