#pragma once
// The account-server login: a worker thread that picks the account server from the server
// list, answers its encryption code with a login request and hands the reply to the main
// thread through the login result message.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/IniFile.h"
#include "core/ThreadIf.h"
#include "lobby/LoginSettings.h"
#include "network/ServerLink.h"
#include "windows.h"

class CEncryptClient;

constexpr UINT kLoginResultMessage = 0x0400 + 3;  // WM_USER + 3

// Delivers the login result message (wParam 0 success, 1 failure) to the game window; the game
// window code installs it. Called on the login thread.
using LoginResultPoster = void (*)(UINT message, WPARAM wParam, LPARAM lParam);

class LoginThread : public ThreadIf {
public:
    explicit LoginThread(const LoginSettings& settings = LoginSettings());
    ~LoginThread() override;

    static LoginThread& Instance();

    void SetResultPoster(LoginResultPoster poster) { m_pfnPoster = poster; }
    void SelectAccountServer(const std::string& name);
    std::string GetSelectedAccountServer() const { return m_strAccountServer; }
    void SetupNormalLogin(const std::string& account, const std::string& password, const std::string& server);
    void SetupWebLogin(const std::string& account, const std::string& webToken, const std::string& server);

    void Run() override;
    void RequestStop() override { Stop(); }
    // Wakes the thread (its socket is shut down), asks it to stop, waits for it to end.
    void Stop();

    void PostLoginResult(const std::string& text, WPARAM wParam);
    void GetLoginResult(uint32_t& accountId, uint32_t& uin, std::string& lobbyAddress, uint32_t& lobbyPort,
                        uint32_t& dataValue) const;
    std::string GetLoginResultText() const;
    bool IsWebLogin() const { return m_bWebLogin; }

private:
    enum class Step { NextMessage, Replied, Failed };

    bool ReadExact(CEncryptClient& enc, uint8_t* data, size_t length);
    bool SendScrambled(CEncryptClient& enc, uint8_t* data, size_t length, int timeoutMs);
    Step HandleOne(CEncryptClient& enc);
    bool SendLogin(CEncryptClient& enc, uint32_t code);
    void HandleReply(const uint8_t* body);
    void DropConnection();
    // Waits up to ms, returning early when a stop is asked.
    void Pause(int ms);

    LoginSettings m_settings;
    uint32_t m_uAccountId = 0;
    uint32_t m_uUin = 0;
    std::string m_strWebToken;
    std::string m_strAccountServer;
    LoginResultPoster m_pfnPoster = nullptr;
    std::string m_strResultText;
    std::string m_strAccount;
    std::string m_strPassword;  // never logged; wiped when replaced and at exit
    std::string m_strLobbyAddress;
    uint32_t m_uLobbyPort = 0;
    uint32_t m_uDataValue = 0;
    IniFile m_serverList;
    ServerLink m_link;
    bool m_bWebLogin = false;

    // Reply values and result text cross from the login thread to the main thread.
    mutable std::mutex m_resultMutex;
    // The socket Stop may shut down, published by the login thread.
    std::mutex m_socketMutex;
    SOCKET m_activeSocket = 0;
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
};

// The process-wide login object's operations, as the scripts and the host reach them.
void SelectAccountServer(const std::string& name);
std::string GetSelectedAccountServer();
void SetupNormalLogin(const std::string& account, const std::string& password, const std::string& server);
void SetupWebLogin(const std::string& account, const std::string& webToken, const std::string& server);
void PostLoginResult(const std::string& text, WPARAM wParam);
void GetLoginResult(uint32_t& accountId, uint32_t& uin, std::string& lobbyAddress, uint32_t& lobbyPort,
                    uint32_t& dataValue);
std::string GetLoginResultText();
