/*
 * Gives callers the one shared critical section, which they enter themselves.
 */
#include "network/NetworkLock.h"

#include "core/ModuleGlobals.h"

CRITICAL_SECTION* GetNetworkLock() { return g_NetworkLock.Get(); }
