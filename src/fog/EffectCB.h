#pragma once
// The fog-aware drawing hook of skill and projectile effects: an effect of another camp standing
// in fog is hidden for the time of its drawing, and its own visibility is put back afterwards,
// so the code that owns the effect never sees the change. Main thread only (the engine draws on
// it, one node at a time).
#include <cstdint>

#include "zeph_node.h"

class CEffectCB : public zeph::CNode::CCallback {
public:
    void OnNodeBeginShow(zeph::CNode* node) override;
    void OnNodeEndShow(zeph::CNode* node) override;

private:
    uint8_t m_bRestorePending = 0;
    bool m_bSavedVisible = false;
};

// The one instance every fog-aware effect node points to. The code that makes skill and
// projectile effects with the user value "camp" installs it (SetCallBack) on their nodes: the
// projectile and continuous effects, the piercing projectiles, the simple-skill presentation, the
// hit sweeps and the script interface, as each becomes part of the module.
CEffectCB* GetEffectCB();
