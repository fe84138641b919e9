#pragma once
// The process-wide script registration holder: made by whichever of the deferred
// initialisation and the settings load registers the script globals first, deleted by the
// engine shutdown.
#include "Ludrack/ScriptFunc/ScriptRegistry.h"

// Created on first use.
ScriptFunc* GetScriptFuncHolder();
// Whether it exists, without creating it.
bool HasScriptFuncHolder();
void DestroyScriptFuncHolder();
