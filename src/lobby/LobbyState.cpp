#include "lobby/LobbyState.h"

#include <algorithm>

#include "core/Log.h"
#include "core/TextUtil.h"
#include "lobby/LoginThread.h"
#include "lobby/QlobCallBack.h"

namespace {
CLobbyState* s_pLobbyState = nullptr;
}

CLobbyState& CLobbyState::Instance()
{
    if (!s_pLobbyState) s_pLobbyState = new CLobbyState();
    return *s_pLobbyState;
}

bool CLobbyState::Exists() { return s_pLobbyState != nullptr; }

void CLobbyState::Destroy()
{
    delete s_pLobbyState;
    s_pLobbyState = nullptr;
}

CLobbyState::~CLobbyState()
{
    // The library may still call the handler until it is shut down, so the handler goes last.
    if (m_pSocial) m_pSocial->Release();
    m_pSocial = nullptr;
    if (m_pReleaseAfterPump) m_pReleaseAfterPump->Release();
    m_pReleaseAfterPump = nullptr;
    if (m_pHandler) qlob::ShutdownQuorl(0);
    delete m_pHandler;
    m_pHandler = nullptr;
}

void CLobbyState::Init()
{
    if (m_pHandler) return;
    const std::u16string config = AnsiToWide("QlobData/Config/Client.xml");
    qlob::InitQuorl(config.c_str(), nullptr, 0);
    m_pHandler = new CQlobCallBack();
}

int CLobbyState::LoginLobby(uint32_t uin, const char* server, int32_t port, uint32_t data)
{
    // A port the library's 16 bits cannot hold would reach another server once cut.
    if (!server || port <= 0 || port > 65535 || !m_pHandler) {
        LogPrintf(LOG_MAIN, LOG_ERR, "login param error");
        return 0;
    }
    const std::u16string wideServer = AnsiToWide(server);
    // The uin and the data value are session secrets: the battle check and re-key derive from them.
    LogPrintf(LOG_MAIN, LOG_ERR, "Login lobby server %s port %d", server, port);
    qlob::CZorvUser* user = qlob::LoginZorvUser(wideServer.c_str(), static_cast<unsigned short>(port), data,
                                                qlob::ACCOUNT_TYPE_ZORV, uin, *m_pHandler, 0);
    LogPrintf(LOG_MAIN, LOG_ERR, "Login lobby server end");
    if (!user) {
        LogPrintf(LOG_MAIN, LOG_ERR, "Login to Lobby platform failed");
        PostLoginResult("登陆平台服务器错误", 1);
        return -1;
    }
    LogPrintf(LOG_MAIN, LOG_ERR, "Login to Lobby platform OK!");
    m_pUser = user;
    m_pSocial = user->m_pSocial;
    return 1;
}

void CLobbyState::PumpResults()
{
    if (!CanPump() || m_bInsidePump) return;
    qlob::IZorvSocial* social = m_pSocial;
    m_bInsidePump = true;
    social->Pump();
    m_bInsidePump = false;
    if (m_pReleaseAfterPump) {
        m_pReleaseAfterPump->Release();
        m_pReleaseAfterPump = nullptr;
    }
}

void CLobbyState::ReleaseSocial()
{
    if (!m_pSocial) return;
    if (m_bInsidePump) {
        // The object is still delivering; requests are refused from now on, the release waits.
        m_pReleaseAfterPump = m_pSocial;
    } else {
        m_pSocial->Release();
    }
    m_pSocial = nullptr;
}

_roomuserinfo* CLobbyState::FindRoomUser(uint32_t userId)
{
    const auto found = m_roomUserIndex.find(userId);
    return found != m_roomUserIndex.end() ? &m_roomUsers[found->second] : nullptr;
}

void CLobbyState::IndexRoomUsers()
{
    m_roomUserIndex.clear();
    for (size_t i = 0; i < m_roomUsers.size(); ++i) m_roomUserIndex.emplace(m_roomUsers[i].m_uUserId, i);
}

void CLobbyState::AddRoomUser(const _roomuserinfo& user)
{
    const size_t bound = std::max<size_t>(m_nMaxRoomUsers, 1);
    if (m_roomUsers.size() >= bound) {
        // A list from the server: its newest users are the ones that matter.
        while (m_roomUsers.size() >= bound) {
            RemoveRoomUser(m_roomUsers.front().m_uUserId);
            m_roomUserDrops.Drop(bound);
        }
    } else {
        m_roomUserDrops.EndBurst();
    }
    m_roomUsers.push_back(user);
    m_roomUserIndex.emplace(user.m_uUserId, m_roomUsers.size() - 1);
}

bool CLobbyState::RemoveRoomUser(uint32_t userId)
{
    const auto found = m_roomUserIndex.find(userId);
    if (found == m_roomUserIndex.end()) return false;
    const auto at = m_roomUsers.begin() + static_cast<std::ptrdiff_t>(found->second);
    const int32_t camp = at->m_nCamp;
    // A count already at 0 stays there: a notice out of step must not wrap it.
    if (camp >= 0 && camp <= 2 && m_campCounts[static_cast<size_t>(camp)] > 0) --m_campCounts[static_cast<size_t>(camp)];
    m_roomUsers.erase(at);
    IndexRoomUsers();
    return true;
}

void CLobbyState::ClearRoomUsers()
{
    m_roomUsers.clear();
    m_roomUserIndex.clear();
    m_roomUserDrops.EndBurst();
}

void CLobbyState::RecountCamps()
{
    m_campCounts = {0, 0, 0};
    for (const _roomuserinfo& user : m_roomUsers)
        if (user.m_nCamp >= 0 && user.m_nCamp <= 2) ++m_campCounts[static_cast<size_t>(user.m_nCamp)];
}
