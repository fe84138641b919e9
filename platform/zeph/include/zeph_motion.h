#pragma once
// Motions: things that move with the engine time. The motion manager advances every motion it
// holds from CSystem::Process, after the scene.
#include <cstdint>
#include <vector>

#include "core/types/Referenced.h"
#include "zeph_math_bridge.h"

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

class MotionMgr {
public:
    // A null motion or one already held is ignored.
    void addMotion(Motion* motion);
    bool removeMotion(Motion* motion);
    int getMotionCount() const { return static_cast<int>(m_vMotions.size()); }
    // Advances every motion (a motion added or removed during the walk takes effect next frame).
    void update(unsigned int elapsedMs);
    void clear() { m_vMotions.clear(); }

private:
    std::vector<ref_ptr<Motion>> m_vMotions;
};
MotionMgr* GetMotionMgr();

}  // namespace zeph
