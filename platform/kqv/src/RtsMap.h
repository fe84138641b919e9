#pragma once
// The lock-step clock and the walking units behind IRtsMap.
#include "MaskData.h"
#include "kqv.h"
#include "kqv_frames.h"

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class CRtsMap final : public IRtsMap {
public:
    CRtsMap(CMaskData* walkMask, IRtsMapCallBack* callBack, KqvClock clock, KqvSettings settings);

    unsigned GetFrame() const override { return m_nPlayedFrame; }
    bool PushFrame(const unsigned char* frame, unsigned length) override;
    void Tick() override;
    void Release() override;
    unsigned GetDelay() const override;
    bool AddObject(uint64_t id, int type, float x, float y, float z, int reserved1, int reserved2, float a6, float a7,
        float a8, bool flag, int reserved3) override;
    void DelObject(uint64_t id) override;
    bool GetObjectPos(uint64_t id, float& x, float& y) const override;
    bool SeekToPoint(uint64_t id, float x, float y, float z, float speed, unsigned moveType) override;
    void LocalStep() override;

private:
    struct Unit {
        float x = 0, y = 0, direction = 0;
        bool walking = false;
        std::vector<KqvPoint> route;
        size_t next = 0;
        float speed = 0;
        unsigned moveType = 0;
        float goalX = 0, goalY = 0;
        uint32_t plan = 0;  // the route search it waits for, 0 for none; it stands meanwhile
    };
    struct PlanRequest {
        uint64_t id;
        uint32_t plan;
    };

    ~CRtsMap() = default;

    // Milliseconds since the map was made, from the wrapping 32-bit clock.
    uint64_t Now();
    uint64_t PeekNow() const;
    uint64_t LocalDueTime(uint32_t frame) const;
    // Searches the waiting routes in order, within what is left of this Tick's bound.
    void RunPlans();
    void Buffer(const kqv::Frame& frame);
    void Play(const kqv::Frame& frame);
    void PlayAnnounce(uint32_t frame);
    void StartWalk(uint64_t id, float fromX, float fromY, float toX, float toY, float speed, unsigned moveType);
    void StepWalkers();

    CMaskData* m_walkMask;
    IRtsMapCallBack* m_callBack;
    KqvClock m_clock;
    KqvSettings m_settings;
    unsigned m_nTickCells = 0;      // cells the searches of the running Tick expanded
    std::deque<PlanRequest> m_plans;  // walks waiting for their route, oldest first
    bool m_bPlanStarted = false;    // the front request's search is under way
    uint32_t m_nLastPlan = 0;
    bool m_bPlansWaiting = false;   // the last Tick ended with searches left (logged once)
    uint32_t m_nLastClock = 0;
    uint64_t m_nElapsed = 0;

    std::deque<kqv::Frame> m_frames;
    unsigned m_nBufferedAnnounces = 0;
    bool m_bAnyPushed = false;
    uint32_t m_nLastPushedFrame = 0;

    bool m_bPaced = false;    // the first announcement was played
    uint64_t m_nNextDue = 0;  // when the next announcement is due
    uint32_t m_nPlayedFrame = 0;

    // The numbering of a game without a server (LocalStep).
    bool m_bLocalAnchored = false;
    uint64_t m_nLocalAnchorTime = 0;
    uint32_t m_nLocalAnchorFrame = 0;

    std::map<uint64_t, Unit> m_units;  // by id, so that steps are reported in one fixed order
    bool m_bInTick = false;
    bool m_bReleasePending = false;
};
