#pragma once
// The selection circle a unit gets, and the table effects put under a unit at its role type's
// scale.
#include <cstdint>

class CPlayer;

// "Choose_Circle01" for friendly units, else "Common_choose02".
const char* GetSelectCircleEffectName(uint64_t unitId);
// A table effect under the unit, scaled by its role type's common effect scale.
void AttachSelectEffect(CPlayer* unit, const char* effectName);
