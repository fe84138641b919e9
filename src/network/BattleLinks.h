#pragma once
// The battle link's calls into subsystems that join it later: the unit registry with the role
// table, the simple-skill manager, the local hero and the replay manager. Each link is set by its
// subsystem once that subsystem is part of the module; while a link is null the battle link does
// what the subsystem's absence means (no unit is known, no hero exists, the game is live).
// Main thread only.
#include <cstdint>

class MsgDamage;
class MsgMasterAction;

struct BattleLinks {
    // Whether the unit of this id has its skills presented natively: it exists in the unit
    // registry, its kind (attribute 2101) is 2, its look number is 110 to 120, and it is not a
    // copy of the unit its attribute 1049 names.
    bool (*presentsSkillsNatively)(uint64_t unitId) = nullptr;
    // The simple-skill manager's presentations; they copy what they keep.
    void (*presentDamage)(const MsgDamage& message) = nullptr;
    void (*presentMasterAction)(const MsgMasterAction& message) = nullptr;
    // The local hero's unit id; false when no hero is set or no unit has its id.
    bool (*heroUnitId)(uint64_t* out) = nullptr;
    // The replay manager's game mode (1 at start, 2 while a replay plays).
    int (*gameMode)() = nullptr;
};

// The module's one set of links.
BattleLinks& GetBattleLinks();
