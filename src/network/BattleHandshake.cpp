#include "network/BattleHandshake.h"

#include <cstdio>

#include "network/FixedRecords.h"
#include "network/NetworkManager.h"

BattleConnectOutcome ConnectBattleServer(NetworkManager& manager, const char* address, uint16_t port,
                                         uint32_t userId, uint32_t loginValue, uint32_t rekeyConstant)
{
    if (!address || *address == '\0')
        return BATTLE_NO_SERVER;
    if (!manager.Connect(address, port) && !manager.Connect(address, port))
        return BATTLE_SERVER_FAILED;

    manager.m_bScrambling.store(true, std::memory_order_release);
    char version[CMsgConnect::kVersionSize];
    std::snprintf(version, sizeof(version), "%u", kBattleClientVersion);
    CMsgConnect record;
    if (!record.Create(version, userId, MakeConnectCheckValue(userId, loginValue)))
        return BATTLE_OTHER_ERROR;
    const bool sent = manager.Send(record.GetData(), CMsgConnect::kSize);
    manager.RekeySendScrambler(MakeRekeyValue(userId, loginValue, rekeyConstant));
    // Started even after a failed send, so that the loop sees the broken link and clears the
    // alive flag the scripts poll.
    manager.Start();
    return sent ? BATTLE_CONNECTED : BATTLE_OTHER_ERROR;
}
