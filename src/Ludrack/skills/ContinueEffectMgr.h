#pragma once
// Repeating status effects on units (slow marks and the like): while a kind is switched on for
// a unit, the kind's effect is spawned at the unit every interval. The main tick updates it once
// per frame; the world empties it between battles and the shutdown empties it, so that no unit
// is held beyond the engine. Main thread only.
#include <cstdint>
#include <map>

#include "types/Referenced.h"
#include "units/PlayerMgr.h"

class CContinueEffectMgr {
public:
    struct Record {
        int m_nCount = 1;         // times switched on; dropped below 1
        uint32_t m_uLastSpawn = 0;  // timeGetTime of the last spawn
        bool m_bSpawned = false;  // whether m_uLastSpawn holds a spawn yet
        int m_nInterval = 0;      // ms between two spawns
        int m_nExtra = 0;         // kept
    };
    using KindMap = std::map<int, Record>;

    // The script global "AddContinueEffect" (unit id, kind, interval, extra, flag) calls this
    // once the effect globals are bound. Nothing without a unit of the id; a new kind starts
    // with count 1 whatever the flag; a known kind counts +1 for a true flag, -1 otherwise.
    void AddEffect(uint64_t unitId, int kind, int interval, int extra, bool on);
    // Once per frame from the main tick, before the engine's update.
    void Update();
    void Clear() { m_mapUnits.clear(); }

    const KindMap* FindKinds(uint64_t unitId) const;
    size_t UnitCount() const { return m_mapUnits.size(); }

private:
    std::map<ref_ptr<CPlayer>, KindMap, RefPtrLess> m_mapUnits;
};

// Created on first use.
CContinueEffectMgr* GetContinueEffectMgr();

// The effect a kind spawns: kind 1 one of four at random, 2 and 3 one each, others none (empty).
const char* ContinueEffectName(int kind);
