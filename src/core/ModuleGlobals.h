#pragma once
// Objects that live as long as the module: made when the host loads it, before the first export
// call, and released when it unloads it, in reverse order. None of them starts a thread, opens a
// file or socket, calls the engine, or registers a command, factory, script function or handler.
//
// Kept elsewhere and only listed here:
// - the math constants PI, TWO_PI, DEG2RAD, RAD2DEG, POS_INFINITY (types/MathConstants.h):
//   constant-initialised, so they hold their values before any load-time code runs;
// - the work folder (GetWorkFolder / SetWorkFolder, types/EngineString.h), which starts as
//   the shared empty String.
#include <string>
#include <vector>

#include "types/MathTypes.h"
#include "types/Referenced.h"
#include "windows.h"

// A critical section that exists from load to unload. Recursive: handlers that run under the
// network lock may take it again.
class ModuleLock {
public:
    ModuleLock();
    ~ModuleLock();
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;

    CRITICAL_SECTION* Get() { return &m_cs; }

private:
    CRITICAL_SECTION m_cs;
};

// Taken around each write of a fog cell's flag.
extern ModuleLock g_FogLock;
// Guards the battle connection: connect, frame cutting on the receive thread, the per-frame
// dispatch, the ping, and the script query of whether the link is alive.
extern ModuleLock g_NetworkLock;

class ScriptControl;

// The script manager on the game's Lua state: made with the game window, released by the
// shutdown. The first object made at load, so the last released at unload.
extern ref_ptr<ScriptControl> g_pScriptControl;

// The host's navigator text, written by the export that sets it; empty until then.
extern std::string g_strNavigator;
// The local hero's current path as the scripts read it; nothing in the module adds to it.
extern std::vector<zeph::Vector3> g_vecPathBuffer;
