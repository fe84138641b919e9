/*
 * Holds the one sink pointer that the setter replaces and the getter returns.
 */
#include "network/BattleSink.h"

namespace {
IBattleSink* g_pBattleSink = nullptr;
}

// Only the address is kept, so pass null before the sink is destroyed.
void SetBattleSink(IBattleSink* sink) { g_pBattleSink = sink; }
IBattleSink* GetBattleSink() { return g_pBattleSink; }
