#pragma once
// The projectile-arrival callback of the simple-skill projectiles: when a projectile's track
// motion ends, a damage effect appears at the target it carried ("target" user value) and the
// projectile leaves the scene. One module-lifetime object serves every projectile motion.
// Main thread only (the engine update calls it).
#include "zeph_motion.h"

class CMoveMotionCB : public zeph::IMoveMotionCallback {
public:
    void OnMoveMotionEnd(zeph::CNode* node) override;
};

CMoveMotionCB* GetMoveMotionCB();
