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
    const bool sent = manager.Send(record.GetData(), CMsgConnect::kSize);
    manager.RekeySendScrambler(MakeRekeyValue(userId, loginValue, manager.Settings().rekeyConstant));
    // Started even after a failed send: the loop sees the closed link and ends at once, as
    // after any other end of the connection.
    manager.Start();
    return sent ? BATTLE_CONNECTED : BATTLE_OTHER_ERROR;
}
