#pragma once
// One queued unit action. Every caller that plays actions on a unit hands CPlayer::DoAction a
// list of these.

// The idle action.
constexpr int kIdleAction = 100;

struct ActionQueueItem {
    int m_nActionId = 0;
    // Above 0: that many times; 0: for ever; below 0: the animation's own setting.
    int m_nLoops = 0;
    // Carried and never read; producers write -1.0.
    float m_fReserved = -1.0f;
    // Playback speed, 1.0 = normal.
    float m_fSpeed = 1.0f;
};
