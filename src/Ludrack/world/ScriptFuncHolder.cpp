/*
 * Keeps a single ScriptFunc behind a file-local pointer that all three functions share.
 */
#include "Ludrack/world/ScriptFuncHolder.h"

namespace {
ScriptFunc* s_pScriptFunc = nullptr;
}

ScriptFunc* GetScriptFuncHolder()
{
    if (!s_pScriptFunc) s_pScriptFunc = new ScriptFunc();
    return s_pScriptFunc;
}

bool HasScriptFuncHolder() { return s_pScriptFunc != nullptr; }

void DestroyScriptFuncHolder()
{
    delete s_pScriptFunc;
    // Nulled so that a later get creates a fresh holder.
    s_pScriptFunc = nullptr;
}
