#pragma once
// The battle link's calls into subsystems that join it later: the simple-skill manager and the
// replay manager. Each link is set by its subsystem once that subsystem is part of the module;
// while a link is null the battle link does what the subsystem's absence means (every skill
// message goes to the scripts, the game is live). Main thread only.
#include <cstdint>

class MsgDamage;
class MsgMasterAction;

struct BattleLinks {
    // The simple-skill manager's presentations; they copy what they keep.
    void (*presentDamage)(const MsgDamage& message) = nullptr;
    void (*presentMasterAction)(const MsgMasterAction& message) = nullptr;
    // The replay manager's game mode (1 at start, 2 while a replay plays).
    int (*gameMode)() = nullptr;
};

// The module's one set of links.
BattleLinks& GetBattleLinks();
