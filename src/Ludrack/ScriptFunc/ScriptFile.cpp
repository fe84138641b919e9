/*
 * Runs a script between setting up and removing the manager's error handler, and logs a missing
 * manager or a failed run.
 */
#include "Ludrack/ScriptFunc/ScriptFile.h"

#include "core/Log.h"
#include "core/ModuleGlobals.h"
#include "core/ScriptControl.h"
#include "luaex.h"

bool RunScriptFile(const char* file)
{
    ScriptControl* manager = g_pScriptControl.get();
    if (!manager || !manager->getLuaState()) {
        LogPrintf(LOG_SCRIPT, LOG_ERR, "script %s not run: no script manager", file);
        return false;
    }
    const int errFunc = manager->initErrorHandlerFunc();
    const bool ok = manager->executeScriptFile_impl(file, "", errFunc, luaex_gettop(manager->getLuaState()));
    // Comes before the result is looked at, so the handler is also removed after a failure.
    manager->cleanupErrorHandlerFunc();
    if (!ok) LogPrintf(LOG_SCRIPT, LOG_ERR, "script %s failed: %s", file, manager->getLastError().c_str());
    return ok;
}
