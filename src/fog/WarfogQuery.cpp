/*
 * Decides what the local player sees from the current fog state, trying a unit's relation and info
 * values before its position.
 */
#include "fog/WarfogQuery.h"

#include "fog/WarfogState.h"
#include "units/Player.h"
#include "units/UnitInfoKeys.h"
#include "units/UnitRelations.h"

namespace {

constexpr int kFogVisible = 2;

}  // namespace

int IsPointInWarfog(float x, float y)
{
    const WarfogState* state = GetWarfogState();
    return state ? state->Query(x, y) : 2;
}

bool IsRoleOutOfFog(CPlayer* unit)
{
    if (!unit) return false;
    if (IsFriendlyToLocal(unit->GetID())) return true;
    if (unit->GetInfoInt(kDetectedKey) == 1) return true;
    // Tested after detection, so a detected unit counts as seen even while stealthed.
    if (unit->GetInfoInt(kStealthKey) != 0) return false;
    const zeph::Vector3 pos = unit->GetWorldPos();
    return IsPointInWarfog(pos.x, pos.y) == kFogVisible;
}
