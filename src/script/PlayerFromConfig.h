#pragma once
// Units made from the role-configuration table, whose model packs and sounds the world's model
// tables name.
#include "types/Referenced.h"

class CPlayer;

// A new unit from the role-configuration table, not registered; null when the id is not listed.
// Outside loose-files mode the unit's model pack is preloaded and held for the unit, and its
// model sound is loaded.
ref_ptr<CPlayer> CreatePlayerByConfigData(int configId);
