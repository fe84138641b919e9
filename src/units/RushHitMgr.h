#pragma once
// Rush hits: while the local hero dashes, the scripts register a rush record for it, and every
// frame each unit that the hero's body touches within the rush range and in front of the hero
// (less than 60 degrees off its facing) is told to the scripts, until one frame's hits reach the
// record's limit. Only the hero's own client tests. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "types/MathTypes.h"

// The angle in radians between a and b; 0 and pi at the ends, whatever rounding gives.
float AngleBetween(const zeph::Vector3& a, const zeph::Vector3& b);

struct RushRecord {
    uint64_t m_nUnitId = 0;
    int m_nActive = 0;
    int m_nRange = 0;
    int m_nHitLimit = 0;
    int m_nCampFilter = 0;
    int m_nTag = 0;
    zeph::Vector3 m_vOrigin;
};

class CRushHitMgr {
public:
    // Created on first use; the world deletes it when it goes.
    static CRushHitMgr* GetInstance();
    static void DestroyInstance();

    // Behind the scripts' "RushHittedSkillSetValue". Removes the unit's records; then, when active
    // is not 0, the hit limit above 0 and a unit has the id, adds a record from the unit's
    // current world position and returns 1; otherwise 0. A limit of 0 or less would never end
    // the rush, so it only removes.
    int Register(uint32_t unitId, int active, int range, int hitLimit, int campFilter, int tag);
    // Once per frame from the world's render step.
    void Update();

    const std::map<uint64_t, std::vector<RushRecord>>& GetRecords() const { return m_mapRecords; }

private:
    // Tests the record against the units; true when the record's hit limit was reached.
    static bool TestRecord(const RushRecord& record);

    std::map<uint64_t, std::vector<RushRecord>> m_mapRecords;
};
