#pragma once
// A unit that pierces through others while it moves: a trail of effects laid behind it at a
// fixed step, and a thin hit box on the newest one. Only the owner's own client reports the
// units of other camps the box touches (script event 10030). The world keeps one per moving
// unit and feeds it the unit's ground position every frame. Main thread only.
#include <cstdint>

#include "types/EngineString.h"
#include "types/MathTypes.h"
#include "types/Referenced.h"

namespace zeph {
class CNode;
}

class CPunctureHittedProces : public CReferenced {
public:
    // At most this many trail effects a frame: a unit that jumps far with a small step catches
    // up over the next frames instead of laying thousands at once.
    static constexpr int kMaxStepsPerFrame = 64;

    CPunctureHittedProces() = default;

    // False (with a log line, nothing stored) for a step that is not above 0. Otherwise stores
    // the values, marks the owner (attribute 2202 = 1) and takes its camp when it exists.
    bool Init(uint64_t ownerId, int tag1, int tag2, const String& effectName, float step, float boxHalfWidth,
              const zeph::Vector3& start);
    // One frame toward the owner's ground position; always false.
    bool Update(float x, float y, float z);

    const zeph::Vector3& GetLastPoint() const { return m_vLastPoint; }
    const zeph::Vector3& GetLastEffectPos() const { return m_vLastEffectPos; }
    zeph::CNode* GetHitNode() const { return m_pHitNode.get(); }

protected:
    ~CPunctureHittedProces() override;

private:
    void LayEffect(const zeph::Vector3& at);
    void HitTest();

    uint64_t m_nOwnerId = 0;
    zeph::Vector3 m_vStart{0, 0, 0};
    zeph::Vector3 m_vLastPoint{0, 0, 0};
    zeph::Vector3 m_vLastEffectPos{0, 0, 0};
    int m_nTag1 = 0;
    int m_nTag2 = 0;
    float m_fBoxHalfWidth = 0.0f;
    float m_fStep = 0.0f;
    float m_fHalfStep = 0.0f;
    String m_strEffectName;
    ref_ptr<zeph::CNode> m_pHitNode;
    int m_nLaid = 0;
    int m_nCamp = 2;
    int m_nCampFilter = 2;
    uint8_t m_bActive = 1;
};
