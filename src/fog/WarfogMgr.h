#pragma once
// The main-thread half of the fog of war: which units, projectiles and effects give vision to the
// local camp, the requests posted to the fog worker once per blend period, the result taken into
// the display, and every unit shown or hidden by the fog and its stealth. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "core/DropBurstLog.h"
#include "core/Log.h"
#include "types/MathTypes.h"
#include "types/Referenced.h"
#include "fog/WarfogRequest.h"

namespace zeph {
class CNode;
class CTerrain;
}
class CPlayer;

// What the vision collection reads of the world above it; the world installs these at start-up.
// A null link reads as its neutral value (flag 0, game mode 1, range 0, no terrain).
struct WarfogVisionLinks {
    int (*observerFlag)() = nullptr;
    int (*gameMode)() = nullptr;
    float (*openRange)(int64_t roleType) = nullptr;
    float (*canSeeHeight)(int64_t roleType) = nullptr;
    zeph::CTerrain* (*terrain)() = nullptr;
    bool (*snapToGround)(zeph::Vector3& point) = nullptr;
};
WarfogVisionLinks& GetWarfogVisionLinks();

// Durations given by the scripts are kept within 0 and this: a negative one would otherwise
// read as about 49.7 days.
inline constexpr uint32_t kMaxVisionDurationMs = 3600000;

struct BulletVisionSource {
    ref_ptr<zeph::CNode> node;
    uint32_t duration = 0;
    int camp = 0;
    float targetX = 0, targetY = 0, targetZ = 0;
    uint32_t arrivalTime = 0;
    float extra1 = 0, extra2 = 0;
    std::map<uint32_t, zeph::Vector3> trail;
    DropBurstLog trailDrops{LOG_MAIN, "bullet vision trail points", "the oldest points are dropped"};
};

struct EffectVisionSource {
    ref_ptr<zeph::CNode> node;
    uint32_t duration = 0;
    int camp = 0;
    uint32_t startTime = 0;
    float radius = 0;
};

class CWarfogMgr {
public:
    static CWarfogMgr* GetInstance();
    // Deletes the manager (the world object's destructor); the next GetInstance makes a new one.
    static void DestroyInstance();

    void Clear();
    // duration: ms, kept within 0 and kMaxVisionDurationMs.
    int SetBulletVisionSource(int camp, int duration, float x, float y, float z, float extra1, float extra2,
                              zeph::CNode* node);
    int SetEffectVisionSource(zeph::CNode* node, int camp, int duration, float radius);

    // The per-frame collection steps for the bullet and effect sources.
    void CollectBullets(bool observer, int localCamp);
    void CollectEffects(bool observer, int localCamp);
    void SpawnRunningWater(CPlayer* unit);

    size_t BulletSourceCount() const { return m_mapBullets.size(); }
    size_t EffectSourceCount() const { return m_mapEffects.size(); }

    // A setting: the points one bullet's trail keeps, the newest (a frame rate or a blend period
    // the duration does not foresee cannot grow it without end).
    size_t m_nMaxTrailPoints = kDefaultOutsideBound;

private:
    std::map<zeph::CNode*, BulletVisionSource> m_mapBullets;
    std::map<zeph::CNode*, EffectVisionSource> m_mapEffects;
    std::map<uint64_t, zeph::Vector3> m_mapWaterWake;
};

// The per-frame step, called by the world update.
void UpdateWarfogVision();
void AddVisionCircle(const WarfogRequest& request);
// The requests of the current frame (what the last post copied to the worker).
const std::vector<WarfogRequest>& GetFrameRequests();
// Forgets the revealed units; called when a map's fog goes, so that an id the next battle
// reuses starts its own 2000 ms.
void ClearRevealedUnits();
