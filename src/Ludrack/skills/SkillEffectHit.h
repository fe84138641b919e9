#pragma once
// The hit sweep: a wave of effect segments laid from a start point toward an end point at a
// given speed, one per segment length, carrying a hit box along. The local hero's own sweep
// tells the scripts every frame which units the box touches. The world starts sweeps for the
// scripts and updates them once per frame; an update that returns true ends the sweep.
// Main thread only.
#include <cstdint>
#include <vector>

#include "core/DropBurstLog.h"
#include "core/Log.h"
#include "types/EngineString.h"
#include "types/MathTypes.h"
#include "types/Referenced.h"

namespace zeph {
class CNode;
class CEffect;
}
class CPlayer;

class CSkillEffectHit : public CReferenced {
public:
    // Segments one update lays at most; a script's speed could otherwise ask for millions in one
    // frame. The rest wait for later updates while the run lasts.
    static constexpr int kMaxSegmentsPerUpdate = 256;

    CSkillEffectHit() = default;

    // False (a log line, nothing made) when the segment length or the speed is not above 0: such
    // a sweep could never lay its segments or end. Otherwise true.
    bool Start(const zeph::Vector3& start, const zeph::Vector3& end, float speed, float totalDistance, uint64_t ownerId,
               const char* effectName, float segmentLength, int tag, uint8_t visionFlag, int campFilter,
               float extraRadius);
    // elapsedMs: the frame time. True when the sweep is over.
    bool Update(double elapsedMs);

    // Read by tests and the world's drawing.
    int GetSegmentCount() const { return m_nSegmentCount; }
    const std::vector<ref_ptr<zeph::CEffect>>& GetSegments() const { return m_vSegments; }
    zeph::CNode* GetSweepNode() const { return m_pSweepNode.get(); }
    bool IsRunning() const { return m_bRunning != 0; }

protected:
    ~CSkillEffectHit() override;

private:
    void Clear();
    // Forgets the laid segments; they stay in the scene until their effects end.
    void DropSegments();
    void LaySegment();
    void HitTest();
    bool IsHit(const CPlayer& unit, int localCamp, const zeph::AxisAlignedBox& sweepBox) const;

    float m_fSpeed = 0.0f;
    float m_fTotalDistance = 0.0f;
    float m_fSegmentLength = 0.0f;
    float m_fHeightAboveGround = 0.0f;
    uint64_t m_nOwnerId = 0;
    String m_strEffectName;
    int m_nCampFilter = 0;
    uint8_t m_bVision = 0;
    int m_nOwnerCamp = 0;
    float m_fExtraRadius = 0.0f;
    double m_dElapsed = 0.0;
    int m_nSegmentCount = 0;
    uint8_t m_bRunning = 0;
    zeph::Vector3 m_vCurPos;
    zeph::Vector3 m_vDirection;
    zeph::Vector3 m_vStart;
    zeph::Vector3 m_vEnd;
    int m_nTag = 0;
    std::vector<ref_ptr<zeph::CEffect>> m_vSegments;
    ref_ptr<zeph::CNode> m_pSweepNode;
    DropBurstLog m_cappedUpdates{LOG_MAIN, "hit sweep segments laid in one update", "the rest wait for later updates",
                                 "updates capped"};
};
