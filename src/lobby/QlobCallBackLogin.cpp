// Results of the lobby login, the game applications and the role state.
#include "core/TextUtil.h"
#include "lobby/LobbyEventIds.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyState.h"
#include "lobby/QlobCallBack.h"

using namespace lobbyevent;

// Returns an owned string, so the text stays usable after the library's pointer is gone.
std::string LobbyText(const char16_t* text) { return text ? WideToAnsi(text) : std::string(); }

void CQlobCallBack::OnLogin(int32_t result, uint32_t /*value*/)
{
    CLobbyState& state = CLobbyState::Instance();
    switch (result) {
    case 0:
        // Starts the chain that leads to OnRoleState; result 1 below does not ask for the games
        // and fires kRestorable instead.
        state.QueryValidGames();
        Int(0);
        Fire(kLogin);
        break;
    case 1:
        Int(0);
        Fire(kLogin);
        Fire(kRestorable);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        Int(result);
        Fire(kLogin);
        // A timed-out login's social object is done; released once this pump returns.
        if (result == 4) state.ReleaseSocial();
        break;
    default:
        Int(6);
        Fire(kLogin);
        break;
    }
}

void CQlobCallBack::OnOffline() { Fire(m_uResetUser ? kOfflineReset : kOffline); }

void CQlobCallBack::OnNotifyResetUser() { m_uResetUser = 1; }

void CQlobCallBack::OnValidGameApps(const qlob::SGameAppInfo* records, int32_t count)
{
    CLobbyState& state = CLobbyState::Instance();
    // A null array or a negative count is treated as no applications, which keeps the loop within
    // records and sends 0.
    if (!records || count < 0) count = 0;
    Int(count);
    state.m_gameApps.clear();
    for (int32_t i = 0; i < count; ++i) {
        SLobbyGameApp app;
        std::copy(std::begin(records[i].id.bytes), std::end(records[i].id.bytes), app.m_bytes);
        state.m_gameApps.push_back(app);
        Text(LobbyText(records[i].name));
        // Positions count from 1, so the second application arrives as its name and 2.
        Int(i + 1);
    }
    // Requested after m_gameApps has been refilled, and also when the list came back empty.
    state.LoginGameApp();
    Fire(kGameApps);
}

void CQlobCallBack::OnLoginGameApp(int32_t result)
{
    if (result == 0) CLobbyState::Instance().GetRoleState();
    Int(result);
    Fire(kLoginGameApp);
}

void CQlobCallBack::OnRequerySelf() { CLobbyState::Instance().QuerySelfInfo(); }

void CQlobCallBack::OnChangeNickName(int32_t result)
{
    if (result == 0) {
        // The result carries no name, so the one held as pending in the state is sent.
        Text(CLobbyState::Instance().m_strPendingNickName);
        Fire(kNickName);
        return;
    }
    Text("修改昵称");
    Text(result == 1 ? "你已经离线" : "修改失败");
    Int(1);
    Fire(kMessage);
}

void CQlobCallBack::OnRoleState(int32_t state, uint32_t roleId)
{
    CLobbyState& lobby = CLobbyState::Instance();
    // Other states leave both ids as they were and ask for nothing.
    if (state == 0 || state == 3) {
        lobby.m_uLocalRoleId = roleId;
        lobby.m_uUserId = roleId;
        lobby.QuerySelfInfo();
    }
    // Sent for every state, while kRoleState is limited to 0 to 3: state 5 fires kLoginStage
    // alone, and state 3 fires three events.
    Int(2);
    Fire(kLoginStage);
    if (state >= 0 && state <= 3) {
        Int(state);
        Fire(kRoleState);
        if (state == 3) Fire(kRestorable);
    }
}
