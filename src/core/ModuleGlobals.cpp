#include "core/ModuleGlobals.h"

#include "core/ScriptControl.h"

// Definition order is construction order at load; unload destroys in reverse. The slots of later
// subsystems take their places below as those subsystems arrive:
//   1. the script manager slot, ref_ptr<ScriptControl>, null (first made, so last released);
//   2. the static engine callbacks: the system callback (CSysCB), the effect node callback
//      (CEffectCB) and the projectile-arrival callback (CMoveMotionCB);
//   3. the navigator text (below);
//   4. the account-login thread object (LoginThread), constructed idle;
//   5. the loaded map pack slot (ref_ptr, null) and the map cache (map id -> cached entries);
//   6. the path buffer (below);
//   7. g_pTerrain, ref_ptr<zeph::CTerrain>, null;
//   8. the locks (below), after the work folder;
//   9. last, the physics operations object (ref_ptr<CPhysOper>, created with an empty shape map
//      and referenced once), so that it is the first released at unload.

ref_ptr<ScriptControl> g_pScriptControl;

std::string g_strNavigator;

std::vector<zeph::Vector3> g_vecPathBuffer;

ModuleLock::ModuleLock() { InitializeCriticalSection(&m_cs); }

ModuleLock::~ModuleLock() { DeleteCriticalSection(&m_cs); }

ModuleLock g_NetworkLock;
ModuleLock g_FogLock;
