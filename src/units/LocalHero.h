#pragma once
// The local hero and the control unit: the units whose ids the scripts named; and the hovered
// unit. The ids live for
// the whole process and keep their last non-zero values across battles. Main thread only.
#include <cstdint>

#include "types/Referenced.h"

class CPlayer;

// A non-zero id becomes the local hero's id; 0 is ignored.
void SetLocalHeroId(uint32_t id);
uint32_t GetLocalHeroId();
// A non-zero id becomes the control unit's id; 0 is ignored.
void SetControlPlayerId(uint32_t id);
uint32_t GetControlPlayerId();

// The registered unit of the stored id (widened with a zero upper half), or null when no id was
// stored or no unit has it.
ref_ptr<CPlayer> GetHeroPlayer();
ref_ptr<CPlayer> GetControlPlayer();

// The unit under the mouse, 0 for none: written by the cursor controller's hover, read by the
// units' edge flash.
void SetHoveredUnitId(uint64_t id);
uint64_t GetHoveredUnitId();
