#include "lobby/LoginThread.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "core/Log.h"
#include "lobby/AccountRecords.h"
#include "lobby/CEncryptClient.h"
#include "lobby/CRC5.h"
#include "lobby/ServerPort.h"
#include "lobby/WipeMemory.h"

namespace {

// Longest single wait on the network, so that a stop request is seen within it.
constexpr int kWaitSliceMs = 50;

// Fields of the login requests hold at most this many bytes of a secret (and a NUL).
constexpr size_t kSecretFieldBytes = 128;

// Refusal notices a server may repeat without end, waiting for the game window to take them.
constexpr size_t kMaxWaitingNotices = kDefaultOutsideBound;

// The read error logged when the body of a message of this type is cut short.
const char* BodyReadError(uint16_t type)
{
    switch (type) {
    case ACCOUNT_MSG_LOGIN_REPLY: return "read login reply err";
    case ACCOUNT_MSG_ENCRYPT_CODE: return "read encrypt code err";
    case ACCOUNT_MSG_REFUSAL: return "read ipblock err";
    default: return "read ip block err";  // the ignored notice
    }
}

}  // namespace

LoginThread::LoginThread(const LoginSettings& settings) : m_settings(settings) {}

LoginThread::~LoginThread() { Stop(); }

LoginThread& LoginThread::Instance()
{
    static LoginThread s_login;
    return s_login;
}

void LoginThread::SelectAccountServer(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(m_setupMutex);
        m_strAccountServer = name;
    }
    LogPrintf(LOG_MAIN, LOG_ERR, "login select accound ip:%s", name.c_str());
}

std::string LoginThread::GetSelectedAccountServer() const
{
    std::lock_guard<std::mutex> lock(m_setupMutex);
    return m_strAccountServer;
}

bool LoginThread::IsWebLogin() const
{
    std::lock_guard<std::mutex> lock(m_setupMutex);
    return m_bWebLogin;
}

void LoginThread::SetupNormalLogin(const std::string& account, std::string_view password, const std::string& server)
{
    {
        std::lock_guard<std::mutex> lock(m_setupMutex);
        m_strAccount = account;
        m_password.Seal(password);
        m_strAccountServer = server;
    }
    LogPrintf(LOG_MAIN, LOG_ERR, "normal login accound ip:%s", server.c_str());
}

void LoginThread::SetupWebLogin(const std::string& account, std::string_view webToken, const std::string& server)
{
    {
        std::lock_guard<std::mutex> lock(m_setupMutex);
        m_strAccount = account;
        m_webToken.Seal(webToken);
        m_strAccountServer = server;
        m_bWebLogin = true;
    }
    LogPrintf(LOG_MAIN, LOG_ERR, "web login accound ip:%s", server.c_str());
}

void LoginThread::Stop()
{
    // The flag first: a socket the thread publishes after this is checked against it.
    ThreadIf::RequestStop();
    {
        // Shut down, not close: the login thread may be inside a receive on this socket.
        std::lock_guard<std::mutex> lock(m_socketMutex);
        if (m_activeSocket)
            shutdown(static_cast<int>(m_activeSocket), SD_BOTH);
    }
    {
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_pauseWake.notify_all();
    }
    WaitAndClose();
    m_link.Close();
}

void LoginThread::Shutdown()
{
    Stop();
    std::lock_guard<std::mutex> lock(m_resultMutex);
    m_pendingTexts.clear();
    m_strResultText.clear();
}

void LoginThread::Pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    m_pauseWake.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return IsStopRequested(); });
}

void LoginThread::PostLoginResult(const std::string& text, WPARAM wParam)
{
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        m_strResultText = text;
        m_pendingTexts.push_back(text);
        m_noticeDrops.EndBurst();
    }
    if (LoginResultPoster poster = m_pfnPoster.load()) {
        poster(kLoginResultMessage, wParam, 0);
        return;
    }
    HWND window = m_hGameWindow.load();
    if (!window || !PostMessageA(window, kLoginResultMessage, wParam, 0)) {
        {
            // No message will come for it. Only this thread adds texts, so the last is its own.
            std::lock_guard<std::mutex> lock(m_resultMutex);
            if (!m_pendingTexts.empty())
                m_pendingTexts.pop_back();
        }
        LogPrintf(LOG_MAIN, LOG_ERR, "login result not delivered: no game window");
    }
}

void LoginThread::PostRefusalNotice(const char* text)
{
    {
        // Each posted message takes its own text, so a waiting one cannot be replaced: past the
        // bound the new notice goes.
        std::lock_guard<std::mutex> lock(m_resultMutex);
        if (m_pendingTexts.size() >= kMaxWaitingNotices) {
            m_noticeDrops.Drop(kMaxWaitingNotices);
            return;
        }
    }
    LogPrintf(LOG_NETWORK, LOG_ERR, "%s", text);
    PostLoginResult(text, 1);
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

std::string LoginThread::TakeLoginResultText()
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    if (m_pendingTexts.empty())
        return m_strResultText;
    std::string text = std::move(m_pendingTexts.front());
    m_pendingTexts.pop_front();
    return text;
}

void LoginThread::PublishSocket()
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    m_activeSocket = m_link.GetConnection() ? m_link.GetConnection()->m_socket : 0;
}

void LoginThread::DropConnection()
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    m_activeSocket = 0;
    m_link.Close();
}

bool LoginThread::WaitSocketReady(bool forWrite, int timeoutMs)
{
    const ref_ptr<Connection>& conn = m_link.GetConnection();
    if (!conn)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!IsStopRequested()) {
        int slice = kWaitSliceMs;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            slice = static_cast<int>(std::min<long long>(left, kWaitSliceMs));
        }
        if (forWrite ? WaitWritable(*conn, slice) : WaitReadable(*conn, slice))
            return true;
    }
    return false;
}

bool LoginThread::ConnectWithLimit()
{
    // Without blocking, so that the wait for the handshake has a limit; blocking again after.
    m_link.SetServer(std::string(m_link.Host()), m_link.Port(), false);
    if (!m_link.Connect())
        return false;
    PublishSocket();
    const ref_ptr<Connection>& conn = m_link.GetConnection();
    return conn && WaitSocketReady(true, m_settings.connectTimeoutMs) && ConnectError(*conn) == 0 &&
           SetBlocking(*conn, true);
}

bool LoginThread::ReadExact(CEncryptClient& enc, uint8_t* data, size_t length)
{
    const ref_ptr<Connection>& conn = m_link.GetConnection();
    if (!conn)
        return false;
    size_t got = 0;
    while (got < length) {
        if (!WaitSocketReady(false, m_settings.readTimeoutMs))
            break;
        ssize_t n = recv(static_cast<int>(conn->m_socket), data + got, length - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got != length)
        return false;  // cut short: left scrambled, the stream does not move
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

bool LoginThread::SendLogin(CEncryptClient& enc, const RunSetup& setup, uint32_t code)
{
    // The secret stands in clear only in these buffers, which are wiped before they go.
    std::array<char, kSecretFieldBytes> secret;
    std::array<uint8_t, kAccountHeaderBytes> header;
    if (setup.web) {
        PackAccountHeader(header, kAccountHeaderBytes + kWebLoginBodyBytes, ACCOUNT_MSG_WEB_LOGIN);
        if (!SendScrambled(enc, header.data(), header.size(), -1))
            return false;
        std::array<uint8_t, kWebLoginBodyBytes> body;
        const size_t length = setup.secret.Reveal(secret);
        PackWebLoginRequest(body, setup.account, std::string_view(secret.data(), length), setup.server);
        WipeMemory(secret.data(), secret.size());
        bool sent = SendScrambled(enc, body.data(), body.size(), m_settings.webSendTimeoutMs);
        WipeMemory(body.data(), body.size());
        return sent;
    }
    CRC5 rc5;
    rc5.SetKeyFromSeed(code);
    PackAccountHeader(header, kAccountHeaderBytes + kNormalLoginBodyBytes, ACCOUNT_MSG_NORMAL_LOGIN);
    if (!SendScrambled(enc, header.data(), header.size(), -1))
        return false;
    std::array<uint8_t, kNormalLoginBodyBytes> body;
    const size_t length = setup.secret.Reveal(secret);
    bool packed = PackNormalLoginRequest(body, setup.account, std::string_view(secret.data(), length),
                                         setup.server, rc5);
    WipeMemory(secret.data(), secret.size());
    bool sent = packed && SendScrambled(enc, body.data(), body.size(), -1);
    WipeMemory(body.data(), body.size());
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

LoginThread::Step LoginThread::HandleOne(CEncryptClient& enc, const RunSetup& setup)
{
    // Each read whole is unscrambled at once and moves the receive stream, the header too when
    // its body is then cut short, as on the server's side.
    uint8_t header[kAccountHeaderBytes];
    if (!ReadExact(enc, header, sizeof header)) {
        LogPrintf(LOG_NETWORK, LOG_ERR, "read msg hdr err");
        return Step::Failed;
    }
    AccountMsgHeader h;
    ParseAccountHeader(header, h);
    // The type alone gives the body's length; other types have none, and the next bytes are
    // taken as a header.
    const size_t bodyLength = ServerBodyLength(h.type);
    uint8_t body[kLoginReplyBodyBytes];  // the longest body
    if (bodyLength > 0 && !ReadExact(enc, body, bodyLength)) {
        LogPrintf(LOG_NETWORK, LOG_ERR, "%s", BodyReadError(h.type));
        return Step::Failed;
    }
    const std::span<const uint8_t> whole(body, bodyLength);
    switch (h.type) {
    case ACCOUNT_MSG_LOGIN_REPLY:
        HandleReply(body);
        return Step::Replied;
    case ACCOUNT_MSG_ENCRYPT_CODE: {
        uint32_t code = 0;
        ParseEncryptCode(whole, code);
        // A request not sent whole does not move the send stream either.
        const CEncryptClient::Position sendStart = enc.SendPosition();
        if (SendLogin(enc, setup, code))
            return Step::NextMessage;
        enc.RewindSend(sendStart);
        return Step::Failed;
    }
    case ACCOUNT_MSG_REFUSAL: {
        uint16_t code = 0;
        ParseRefusalCode(whole, code);
        if (const char* text = RefusalCodeText(code)) PostRefusalNotice(text);
        return Step::NextMessage;
    }
    default:
        // The 2-byte notice of type 1120 is read and ignored, as is a type without a body.
        return Step::NextMessage;
    }
}

void LoginThread::Run()
{
    CEncryptClient enc(m_settings.scramblerRecipe);
    RunSetup setup;
    {
        std::lock_guard<std::mutex> lock(m_setupMutex);
        setup.account = m_strAccount;
        setup.server = m_strAccountServer;
        setup.web = m_bWebLogin;
        setup.secret.SealCopyOf(setup.web ? m_webToken : m_password);
    }
    if (setup.web)
        LogPrintf(LOG_MAIN, LOG_ERR, "WebLogin start %s", setup.server.c_str());

    if (!m_serverList.Load(String(m_settings.serverListPath.c_str()))) {
        // No built-in server to fall back on: the credentials go only where the list says.
        LogPrintf(LOG_MAIN, LOG_ERR, "read ini/server.ini error");
        PostLoginResult("连接错误", 1);
        return;
    }
    if (IniField* field = m_serverList.FindSection(String(setup.server.c_str()))) {
        const std::string address = field->GetValue("Address").c_str();
        const std::string portText = field->GetValue("LocalPort").c_str();
        uint16_t port = 0;
        if (!ParseServerPort(portText, port)) {
            LogPrintf(LOG_MAIN, LOG_ERR, "server.ini: LocalPort %s of %s is not a port", portText.c_str(),
                      setup.server.c_str());
            PostLoginResult("连接错误", 1);
            return;
        }
        // The link keeps ports in 16 signed bits; the same bits stand for the port.
        m_link.SetServer(address, static_cast<int16_t>(port), true);
    }

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        LogPrintf(LOG_NETWORK, LOG_ERR, "conn account server err");
        PostLoginResult("连接错误", 1);
        return;
    }

    while (!IsStopRequested()) {
        if (!ConnectWithLimit()) {
            LogPrintf(LOG_NETWORK, LOG_ERR, "conn account server err");
            DropConnection();
            Pause(m_settings.connectRetryMs);
            continue;
        }
        // A stop that came before the socket was published could not wake it.
        Step step = IsStopRequested() ? Step::Failed : Step::NextMessage;
        while (step == Step::NextMessage && !IsStopRequested())
            step = HandleOne(enc, setup);
        if (step == Step::Replied)
            break;
        if (step == Step::Failed && !IsStopRequested())
            Pause(m_settings.errorPauseMs);
        DropConnection();
    }
    DropConnection();
    WSACleanup();
}

void SetLoginResultWindow(HWND window) { LoginThread::Instance().SetLoginResultWindow(window); }
void SelectAccountServer(const std::string& name) { LoginThread::Instance().SelectAccountServer(name); }
std::string GetSelectedAccountServer() { return LoginThread::Instance().GetSelectedAccountServer(); }
void SetupNormalLogin(const std::string& account, std::string_view password, const std::string& server)
{
    LoginThread::Instance().SetupNormalLogin(account, password, server);
}
void SetupWebLogin(const std::string& account, std::string_view webToken, const std::string& server)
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
std::string TakeLoginResultText() { return LoginThread::Instance().TakeLoginResultText(); }
