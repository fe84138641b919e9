#pragma once
// The battle link's calls into the simple-skill manager, which joins it later. The links are set
// by the manager once it is part of the module; while a link is null every skill message goes to
// the scripts. Main thread only.
#include <cstdint>

class MsgDamage;
class MsgMasterAction;

struct BattleLinks {
    // The simple-skill manager's presentations; they copy what they keep.
    void (*presentDamage)(const MsgDamage& message) = nullptr;
    void (*presentMasterAction)(const MsgMasterAction& message) = nullptr;
};

// The module's one set of links.
BattleLinks& GetBattleLinks();
