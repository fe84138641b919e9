#pragma once
// The engine's system callback: the engine's cue, once it is up, to prepare the game data.
#include "zeph_system.h"

class CSysCB : public zeph::ISysCallback {
public:
    // Runs initGameData on the game-data object and closes the game window when the data can
    // never become ready; the notification itself is not looked at.
    void OnSystemNotify(int notification) override;
};

// The one static instance handed to system_init.
CSysCB* GetSysCB();
