// Results of the battle start and of the restore of a battle left running: both open the battle
// link to the server the lobby names.
#include "core/Log.h"
#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyState.h"
#include "lobby/LoginThread.h"
#include "lobby/QlobCallBack.h"
#include "network/BattleHandshake.h"
#include "network/NetworkManager.h"

using namespace lobbyevent;

namespace {
uint32_t LoginUin()
{
    uint32_t accountId = 0, uin = 0, port = 0, data = 0;
    std::string address;
    GetLoginResult(accountId, uin, address, port, data);
    return uin;
}
}  // namespace

void CQlobCallBack::OnNotifyZorvStartup(int32_t result, const char16_t* address, uint16_t port)
{
    if (result == 0) {
        const std::string server = LobbyText(address);
        LogPrintf(LOG_MAIN, LOG_ERR, "game server addr:%s, port:%d", server.c_str(), port);
        const BattleConnectOutcome outcome = ConnectBattleServer(
            *GetNetworkManager(), server.c_str(), port, CLobbyState::Instance().m_uUserId, LoginUin(), true);
        if (outcome == BATTLE_NO_SERVER || outcome == BATTLE_SERVER_FAILED) return;
        Int(outcome);
        Fire(kStartup);
        // A connect record that could not go out is a failed start-up like the library's own.
        if (outcome != BATTLE_CONNECTED) m_bStartupFailed = 1;
        return;
    }
    Int(result == 1 || result == 2 ? result : 3);
    Fire(kStartup);
    m_bStartupFailed = 1;
}

void CQlobCallBack::OnRestoreGame(int32_t result, uint32_t /*value*/, const qlob::SServerAddr* address)
{
    CLobbyState& state = CLobbyState::Instance();
    if (result == 0) {
        if (!address) return;
        const std::string server = LobbyText(address->address);
        const BattleConnectOutcome outcome = ConnectBattleServer(*GetNetworkManager(), server.c_str(), address->port,
                                                                 state.m_uUserId, LoginUin(), false);
        if (outcome == BATTLE_NO_SERVER || outcome == BATTLE_SERVER_FAILED) return;
        // Nothing was rejoined when the connect record could not go out.
        if (outcome == BATTLE_CONNECTED) state.QuerySelfInfo();
        Int(outcome);
        Fire(kRestore);
        return;
    }
    if (result == 1) state.QuerySelfInfo();
    Int(result == 1 || result == 2 ? result : 3);
    Fire(kRestore);
}
