#include "lobby/LoginThread.h"

#include <array>
#include <chrono>

#include "core/Log.h"
#include "lobby/AccountRecords.h"
#include "lobby/CEncryptClient.h"
#include "lobby/CRC5.h"

namespace {

void WipeString(std::string& s)
{
    volatile char* p = s.data();
    for (size_t n = 0; n < s.size(); ++n)
        p[n] = 0;
    s.clear();
}

void WipeBytes(uint8_t* p, size_t n)
{
    volatile uint8_t* v = p;
    while (n--)
        *v++ = 0;
}

}  // namespace

LoginThread::LoginThread(const LoginSettings& settings) : m_settings(settings) {}

LoginThread::~LoginThread() { WipeString(m_strPassword); }

LoginThread& LoginThread::Instance()
{
    static LoginThread s_login;
    return s_login;
}

void LoginThread::SelectAccountServer(const std::string& name)
{
    m_strAccountServer = name;
    LogPrintf(LOG_MAIN, LOG_ERR, "login select accound ip:%s", name.c_str());
}

void LoginThread::SetupNormalLogin(const std::string& account, const std::string& password, const std::string& server)
{
    m_strAccount = account;
    WipeString(m_strPassword);
    m_strPassword = password;
    m_strAccountServer = server;
    LogPrintf(LOG_MAIN, LOG_ERR, "normal login accound ip:%s", server.c_str());
}

void LoginThread::SetupWebLogin(const std::string& account, const std::string& webToken, const std::string& server)
{
    m_strAccount = account;
    m_strWebToken = webToken;
    m_strAccountServer = server;
    m_bWebLogin = true;
    LogPrintf(LOG_MAIN, LOG_ERR, "web login accound ip:%s", server.c_str());
}

void LoginThread::Stop()
{
    {
        // Shut down, not close: the login thread may be inside a receive on this socket.
        std::lock_guard<std::mutex> lock(m_socketMutex);
        if (m_activeSocket)
            shutdown(static_cast<int>(m_activeSocket), SD_BOTH);
    }
    ThreadIf::RequestStop();
    {
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_pauseWake.notify_all();
    }
    WaitAndClose();
    m_link.Close();
}

void LoginThread::Pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    m_pauseWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return IsStopRequested(); });
}

void LoginThread::PostLoginResult(const std::string& text, WPARAM wParam)
{
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        m_strResultText = text;
    }
    if (m_pfnPoster)
        m_pfnPoster(kLoginResultMessage, wParam, 0);
}

void LoginThread::GetLoginResult(uint32_t& accountId, uint32_t& uin, std::string& lobbyAddress, uint32_t& lobbyPort,
                                 uint32_t& dataValue) const
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    accountId = m_uAccountId;
    uin = m_uUin;
    lobbyAddress = m_strLobbyAddress;
    lobbyPort = m_uLobbyPort;
    dataValue = m_uDataValue;
}

std::string LoginThread::GetLoginResultText() const
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    return m_strResultText;
}

void LoginThread::DropConnection()
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    m_activeSocket = 0;
    m_link.Close();
}

bool LoginThread::ReadExact(CEncryptClient& enc, uint8_t* data, size_t length)
{
    const ref_ptr<Connection>& conn = m_link.GetConnection();
    if (!conn)
        return false;
    size_t got = 0;
    while (got < length) {
        if (!WaitReadable(*conn, m_settings.readTimeoutMs))
            return false;
        ssize_t n = recv(static_cast<int>(conn->m_socket), data + got, length - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    enc.DecryptRecv(data, length);
    return true;
}

bool LoginThread::SendScrambled(CEncryptClient& enc, uint8_t* data, size_t length, int timeoutMs)
{
    const ref_ptr<Connection>& conn = m_link.GetConnection();
    if (!conn)
        return false;
    enc.EncryptSend(data, length);
    return SendAll(static_cast<int>(length), *conn, data, timeoutMs) == static_cast<int>(length);
}

bool LoginThread::SendLogin(CEncryptClient& enc, uint32_t code)
{
    std::array<uint8_t, kAccountHeaderBytes> header;
    if (m_bWebLogin) {
        PackAccountHeader(header, kAccountHeaderBytes + kWebLoginBodyBytes, ACCOUNT_MSG_WEB_LOGIN);
        if (!SendScrambled(enc, header.data(), header.size(), -1))
            return false;
        std::array<uint8_t, kWebLoginBodyBytes> body;
        PackWebLoginRequest(body, m_strAccount, m_strWebToken, m_strAccountServer);
        bool sent = SendScrambled(enc, body.data(), body.size(), m_settings.webSendTimeoutMs);
        WipeBytes(body.data(), body.size());
        return sent;
    }
    CRC5 rc5;
    rc5.SetKeyFromSeed(code);
    PackAccountHeader(header, kAccountHeaderBytes + kNormalLoginBodyBytes, ACCOUNT_MSG_NORMAL_LOGIN);
    if (!SendScrambled(enc, header.data(), header.size(), -1))
        return false;
    std::array<uint8_t, kNormalLoginBodyBytes> body;
    bool sent = PackNormalLoginRequest(body, m_strAccount, m_strPassword, m_strAccountServer, rc5) &&
                SendScrambled(enc, body.data(), body.size(), -1);
    WipeBytes(body.data(), body.size());
    return sent;
}

void LoginThread::HandleReply(const uint8_t* body)
{
    AccountLoginReply reply;
    ParseLoginReply(std::span<const uint8_t>(body, kLoginReplyBodyBytes), reply);
    if (reply.accountId == 0) {
        LogPrintf(LOG_MAIN, LOG_ERR, "Login err: %s", reply.text.c_str());
        PostLoginResult(reply.text, 1);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        m_uAccountId = reply.accountId;
        m_uUin = reply.uin;
        m_strLobbyAddress = reply.text;
        m_uLobbyPort = reply.lobbyPort;
        // The reply's own address decides, so the first login is redirected too.
        ApplyLobbyAddressOverride(m_settings, m_strLobbyAddress, m_uLobbyPort);
        m_uDataValue = reply.dataValue;
    }
    LogPrintf(LOG_MAIN, LOG_ERR, "Login ok");
    PostLoginResult("登录成功", 0);
}

LoginThread::Step LoginThread::HandleOne(CEncryptClient& enc)
{
    uint8_t header[kAccountHeaderBytes];
    if (!ReadExact(enc, header, sizeof header)) {
        LogPrintf(LOG_NETWORK, LOG_ERR, "read msg hdr err");
        return Step::Failed;
    }
    AccountMsgHeader h;
    ParseAccountHeader(header, h);
    uint8_t body[kLoginReplyBodyBytes];
    switch (h.type) {
    case ACCOUNT_MSG_LOGIN_REPLY:
        if (!ReadExact(enc, body, kLoginReplyBodyBytes)) {
            LogPrintf(LOG_NETWORK, LOG_ERR, "read login reply err");
            return Step::Failed;
        }
        HandleReply(body);
        return Step::Replied;
    case ACCOUNT_MSG_ENCRYPT_CODE: {
        uint32_t code = 0;
        if (!ReadExact(enc, body, kEncryptCodeBodyBytes) || !ParseEncryptCode(std::span<const uint8_t>(body, 4), code)) {
            LogPrintf(LOG_NETWORK, LOG_ERR, "read encrypt code err");
            return Step::Failed;
        }
        return SendLogin(enc, code) ? Step::NextMessage : Step::Failed;
    }
    case ACCOUNT_MSG_REFUSAL: {
        uint16_t code = 0;
        if (!ReadExact(enc, body, kRefusalBodyBytes) || !ParseRefusalCode(std::span<const uint8_t>(body, 2), code)) {
            LogPrintf(LOG_NETWORK, LOG_ERR, "read ipblock err");
            return Step::Failed;
        }
        if (const char* text = RefusalCodeText(code)) {
            LogPrintf(LOG_NETWORK, LOG_ERR, "%s", text);
            PostLoginResult(text, 1);
        }
        return Step::NextMessage;
    }
    case ACCOUNT_MSG_NORMAL_LOGIN:
        if (!ReadExact(enc, body, kNoticeBodyBytes)) {
            LogPrintf(LOG_NETWORK, LOG_ERR, "read ip block err");
            return Step::Failed;
        }
        return Step::NextMessage;
    default:
        // The body length of other types is unknown: the next bytes are taken as a header.
        return Step::NextMessage;
    }
}

void LoginThread::Run()
{
    CEncryptClient enc;
    if (m_bWebLogin)
        LogPrintf(LOG_MAIN, LOG_ERR, "WebLogin start %s", m_strAccountServer.c_str());

    if (m_serverList.Load(String(m_settings.serverListPath.c_str()))) {
        String section(m_strAccountServer.c_str());
        if (IniField* field = m_serverList.FindSection(section)) {
            std::string address = field->GetValue("Address").c_str();
            m_link.SetServer(address, static_cast<int16_t>(field->GetInt("LocalPort")), true);
        }
    } else {
        LogPrintf(LOG_MAIN, LOG_ERR, "read ini/server.ini error");
        m_link.SetServer(m_settings.fallbackServerAddress, static_cast<int16_t>(m_settings.fallbackServerPort), true);
    }

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        LogPrintf(LOG_NETWORK, LOG_ERR, "conn account server err");
        PostLoginResult("连接错误", 1);
        return;
    }

    while (!IsStopRequested()) {
        if (!m_link.Connect()) {
            LogPrintf(LOG_NETWORK, LOG_ERR, "conn account server err");
            Pause(m_settings.connectRetryMs);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_socketMutex);
            m_activeSocket = m_link.GetConnection() ? m_link.GetConnection()->m_socket : 0;
        }
        // A stop that came before the socket was published could not wake it.
        Step step = IsStopRequested() ? Step::Failed : Step::NextMessage;
        while (step == Step::NextMessage && !IsStopRequested())
            step = HandleOne(enc);
        if (step == Step::Replied)
            break;
        if (step == Step::Failed && !IsStopRequested())
            Pause(m_settings.errorPauseMs);
        DropConnection();
    }
    DropConnection();
    WSACleanup();
}

void SelectAccountServer(const std::string& name) { LoginThread::Instance().SelectAccountServer(name); }
std::string GetSelectedAccountServer() { return LoginThread::Instance().GetSelectedAccountServer(); }
void SetupNormalLogin(const std::string& account, const std::string& password, const std::string& server)
{
    LoginThread::Instance().SetupNormalLogin(account, password, server);
}
void SetupWebLogin(const std::string& account, const std::string& webToken, const std::string& server)
{
    LoginThread::Instance().SetupWebLogin(account, webToken, server);
}
void PostLoginResult(const std::string& text, WPARAM wParam) { LoginThread::Instance().PostLoginResult(text, wParam); }
void GetLoginResult(uint32_t& accountId, uint32_t& uin, std::string& lobbyAddress, uint32_t& lobbyPort,
                    uint32_t& dataValue)
{
    LoginThread::Instance().GetLoginResult(accountId, uin, lobbyAddress, lobbyPort, dataValue);
}
std::string GetLoginResultText() { return LoginThread::Instance().GetLoginResultText(); }
