#pragma once
// The small unit-relation tests several parts share: friendliness to the local player and
// ownership by the local hero. The local hero is the unit the scripts named as the hero
// (GetHeroPlayer).
#include <cstdint>

#include "types/Referenced.h"

class CPlayer;

// Camps equal (the local camp is 3 without a local hero; an unknown unit is camp 0), or the
// unit's camp is 2.
bool IsFriendlyToLocal(uint64_t unitId);
// The unit's look equals the look of its owner (attribute 1049); -1 stands for a missing owner.
bool IsSameGroupAsLinked(uint64_t unitId);
// The unit is the local hero or its attribute 1049 names the local hero.
bool IsLocalOrOwnedByLocal(CPlayer* unit);
