#include "network/BattleHandshake.h"

#include <cstdio>

#include "core/Log.h"
#include "network/BattleSink.h"
#include "network/FixedRecords.h"
#include "network/NetworkManager.h"

BattleConnectOutcome ConnectBattleServer(NetworkManager& manager, const char* address, uint16_t port,
                                         uint32_t userId, uint32_t loginValue, bool logFailure)
{
    if (!address || *address == '\0')
        return BATTLE_NO_SERVER;
    if (!manager.Connect(address, port) && !manager.Connect(address, port)) {
        if (logFailure) LogPrintf(LOG_MAIN, LOG_ERR, "connect to game server error");
        return BATTLE_SERVER_FAILED;
    }

    manager.m_bScrambling.store(true, std::memory_order_release);
    char version[CMsgConnect::kVersionSize];
    std::snprintf(version, sizeof(version), "%u", kBattleClientVersion);
    CMsgConnect record;
    if (!record.Create(version, userId, MakeConnectCheckValue(userId, loginValue)))
        return BATTLE_OTHER_ERROR;
    // The player's units are told apart from the others by this id from now on.
    if (IBattleSink* sink = GetBattleSink()) sink->SetBattleUserId(userId);
    // A record not sent whole has closed the link. The server re-keys only after a whole
    // record, so the send tables stay as they are for the next connect, and no thread is
    // started to read a closed link.
    if (!manager.Send(record.GetData(), CMsgConnect::kSize))
        return BATTLE_OTHER_ERROR;
    manager.RekeySendScrambler(MakeRekeyValue(userId, loginValue, manager.Settings().rekeyConstant));
    manager.Start();
    return BATTLE_CONNECTED;
}
