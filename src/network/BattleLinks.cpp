/*
 * Hands out one shared BattleLinks object by reference.
 */
#include "network/BattleLinks.h"

BattleLinks& GetBattleLinks()
{
    // Built on the first call, with both links null.
    static BattleLinks links;
    return links;
}
