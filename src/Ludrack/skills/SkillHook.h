#pragma once
// The hook: a head model that flies from a unit's weapon toward a target point laying a chain
// of links behind it, tells the scripts once it has reached its full length, then pulls its
// links back in and disappears. The world keeps the hooks per owner, turns them back for the
// scripts and updates them once per frame; an update that returns true ends the hook.
// Main thread only.
#include <cstdint>
#include <vector>

#include "core/DropBurstLog.h"
#include "core/Log.h"
#include "types/MathTypes.h"
#include "types/Referenced.h"

namespace zeph {
class CNode;
class CEntity;
}

// The model files of the hook's head and of one link.
inline constexpr const char* kHookHeadModel = "zorv/character/hero/hero_31/hook/body.xml";
inline constexpr const char* kHookLinkModel = "zorv/character/hero/hero_31/hook/body_1.xml";
// Links per unit of length (1 / 0.32).
inline constexpr float kHookLinkSpacing = 0.32f;

class CSkillHook : public CReferenced {
public:
    // Links one update lays at most; a script's speed could otherwise ask for millions in one
    // frame. The rest wait for later updates while the hook flies out.
    static constexpr int kMaxLinksPerUpdate = 256;

    CSkillHook() = default;

    // False (nothing left in the scene) when the head model cannot be made, and, with a log
    // line, when the hook could never reach its length or come back: an extend or retract speed
    // not above 0, or a target on its own start in the ground plane.
    bool Start(const zeph::Vector3& target, const zeph::Vector3& start, float extendSpeed, float maxLength,
               uint64_t ownerId, float retractSpeed);
    // elapsedMs: the frame time. True when the hook is over.
    bool Update(double elapsedMs);
    // Stops flying out and pulls the links back from now on, three link-times later than after
    // a turn at full length; reports nothing.
    void GoBack();

    // Read by tests and the world.
    int GetLinkCount() const { return static_cast<int>(m_vLinks.size()); }
    bool IsExtending() const { return m_bExtending != 0; }
    zeph::CEntity* GetHead() const { return m_pHead.get(); }
    zeph::CNode* GetHitNode() const { return m_pHitNode.get(); }
    int GetCamp() const { return m_nCamp; }

protected:
    ~CSkillHook() override;

private:
    void Clear();
    // Detaches the head and its hit node from the scene and lets both go.
    void ReleaseHead();
    void AddLink();
    void RemoveLink();
    void ApplyVisibility();

    float m_fExtendSpeed = 0.0f;
    float m_fRetractSpeed = 0.0f;
    float m_fMaxLength = 0.0f;
    float m_fSpacing = kHookLinkSpacing;
    float m_fHeightAboveGround = 0.0f;
    int m_nCamp = 0;
    uint64_t m_nOwnerId = 0;
    double m_dElapsed = 0.0;
    int m_nLinksAtTurn = 0;
    uint8_t m_bExtending = 0;
    zeph::Vector3 m_vCurPos;
    zeph::Vector3 m_vDirection;
    zeph::Vector3 m_vStart;
    zeph::Vector3 m_vTarget;
    zeph::Quaternion m_qStartRotate;
    ref_ptr<zeph::CEntity> m_pHead;
    std::vector<ref_ptr<zeph::CEntity>> m_vLinks;
    ref_ptr<zeph::CNode> m_pHitNode;
    DropBurstLog m_cappedUpdates{LOG_MAIN, "hook links laid in one update", "the rest wait for later updates",
                                 "updates capped"};
};
