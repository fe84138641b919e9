#pragma once
// Per-role-type constants of "ini/RoleInfo.ini": fog ranges by day and night, line-of-sight
// height, health-bar height, run-speed divisor, effect scales and the model loading weight.
// Distances are kept in game units and scaled by the world's unit scale when read.
#include <cstdint>
#include <map>

class CRoleInfoMgr {
public:
    CRoleInfoMgr() = default;
    CRoleInfoMgr(const CRoleInfoMgr&) = delete;
    CRoleInfoMgr& operator=(const CRoleInfoMgr&) = delete;

    // (Re)reads "ini/RoleInfo.ini"; a missing file leaves the table as it was (false).
    bool Load();

    // The script switch: 1 = day, anything else night.
    void SetDayTimeFlag(int value) { m_bDay = (value == 1) ? 1 : 0; }
    bool IsDay() const { return m_bDay != 0; }

    float GetWarFogOpenRange(int64_t roleType) const;
    float GetCanSeeHeight(int64_t roleType) const;
    float GetBloodBarHeight(int64_t roleType) const;     // 100 game units when absent
    int GetMoveFrameLength(int64_t roleType) const;      // 300 when absent or not above 0
    float GetSelectEffectScale(int64_t roleType) const;  // 1.0 when absent
    float GetCommonEffectScale(int64_t roleType) const;  // 1.0 when absent
    float GetFileSize(int64_t roleType) const;           // 0 when absent
    int GetMoveAllFrame(int64_t roleType) const;

private:
    uint8_t m_bDay = 1;
    std::map<int64_t, int> m_mapBloodBarHeight;
    std::map<int64_t, int> m_mapWarFogOpenRange;
    std::map<int64_t, int> m_mapWarFogOpenRange2;
    std::map<int64_t, int> m_mapCanSeeHeight;
    std::map<int64_t, int> m_mapMoveAllFrame;
    std::map<int64_t, int> m_mapMoveFrameLength;
    std::map<int64_t, float> m_mapSelectEffectScale;
    std::map<int64_t, float> m_mapFileSize;
    std::map<int64_t, float> m_mapCommonEffectScale;
};

// The shared table, created on first use; the world object's destructor deletes it.
CRoleInfoMgr* GetRoleInfoMgr();
void DestroyRoleInfoMgr();
