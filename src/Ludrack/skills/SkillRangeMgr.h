#pragma once
// Skill targeting: while the player aims a skill the scripts put the controller into a mode, and
// every frame it moves a ground indicator to where the skill would land (a circle at the aimed
// ground point, an arrow or a sector from the local hero toward it), tells the scripts the aimed
// point and tints the units the scripts list as affected. It also keeps a range circle under a
// unit. The hover pick's camp filter and the skill-cursor flag live in SkillCursorState. Main
// thread only: it runs from the world update and the render callback.
#include <cstdint>
#include <vector>

#include "types/Referenced.h"

namespace zeph {
class CEffect;
}

// Targeting modes.
constexpr int kTargetSelf = 1;
constexpr int kTargetPoint = 2;
constexpr int kTargetArrow = 4;
constexpr int kTargetSector5 = 5;
constexpr int kTargetSector6 = 6;

// The scale divisors of the indicators, in the order the scripts set them.
struct SkillRangeDivisors {
    float m_fCircle = 8.5f;       // range circle: scale = radius / divisor; box +-divisor
    float m_fPoint = 2.7f;        // point indicator: scale = range / divisor
    float m_fArrowLength = 11.0f;
    float m_fArrowWidth = 0.0042f;
    float m_fSectorLength = 7.0f;
    float m_fSector5Width = 0.035f;
    float m_fSector6Width = 0.035f;
};

class CSkillRangeMgr {
public:
    static CSkillRangeMgr* GetInstance();
    // Deleted by the world object's destructor; the next GetInstance makes a fresh one.
    static void DestroyInstance();

    CSkillRangeMgr(const CSkillRangeMgr&) = delete;
    CSkillRangeMgr& operator=(const CSkillRangeMgr&) = delete;

    // The script globals of skill targeting ("StartSkill", "EndSkillRangeShow",
    // "GetInSkillPlayer", "DrawSkillRangeCircle", "StopDrawSkillRangeCircle",
    // "SetSkillRangeCircleParam", "SetSkillCursorParam") call these once they are bound.

    // Targeting starts. Units a previous targeting tinted get their colours back first, since
    // the new mode may drop the list without restoring it.
    void StartSkillRange(int mode, float range, int keptValue, float keptFloat, int campFilter);
    void EndSkillRange();
    // When a unit has the id, lists it with its current colour.
    void AddTintedUnit(uint64_t id);
    // The listed units that exist get their saved colours back, with their own current alpha.
    void RestoreTintedColours();
    void ClearTintedUnits();
    // ClearTintedUnits, then every id that names a unit is listed.
    void SetTintedUnits(const std::vector<uint64_t>& ids);
    void SetRangeCircle(uint64_t unitId, int campFilter, int circleMode, float radius1, float radius2);
    // A divisor that is not above 0 (or not finite) is refused with a log line and the old one
    // kept, so that no indicator is ever scaled to infinity.
    void SetDivisors(const float values[7]);
    // The world's return to the lobby ("BackToPlatformClearData" calls this once bound): the
    // indicator node leaves the scene and is released.
    void ReleaseIndicator();

    // At the world's settings load.
    void CreateRangeCircleNodes();
    // Once per frame from the world update, while the terrain is ready.
    void UpdateSkillRange();
    // Once per frame from the render callback.
    void UpdateRangeCircle();

    const SkillRangeDivisors& GetDivisors() const { return m_Divisors; }
    bool IsActive() const { return m_nActive != 0; }
    int GetMode() const { return m_nMode; }
    const std::vector<uint64_t>& GetTintedIds() const { return m_vTintedIds; }
    zeph::CEffect* GetIndicator() const { return m_pIndicator.get(); }
    zeph::CEffect* GetRangeCircle() const { return m_pRangeCircle.get(); }

private:
    CSkillRangeMgr() = default;
    ~CSkillRangeMgr();

    // Position, scale and box of the range circle at the point.
    void PlaceRangeCircle(float x, float y, float z);
    void DropTintLists();

    SkillRangeDivisors m_Divisors;
    ref_ptr<zeph::CEffect> m_pRangeCircle;
    int m_nActive = 0;
    float m_fRange = 0.0f;
    int m_nMode = 0;
    int m_nKeptValue = 0;
    float m_fKeptFloat = 0.0f;
    std::vector<uint64_t> m_vTintedIds;
    std::vector<uint32_t> m_vSavedColours;  // 0xAARRGGBB, index by index with the ids
    int m_nCircleMode = 0;
    float m_fCircleRadius1 = 0.0f;
    float m_fCircleRadius2 = 0.0f;
    int m_nCircleUnitId = 0;
    ref_ptr<zeph::CEffect> m_pIndicator;
    int m_nIndicatorShown = 0;
};
