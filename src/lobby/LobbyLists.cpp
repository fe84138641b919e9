/*
 * Writes one error line naming a list and its entry limit.
 */
#include "lobby/LobbyLists.h"

#include "core/Log.h"

void LogLobbyListCut(const char* list, size_t limit)
{
    LogPrintf(LOG_MAIN, LOG_ERR, "lobby %s holds at most %zu entries: the oldest were dropped", list, limit);
}
