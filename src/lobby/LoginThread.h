#pragma once
// The account-server login: a worker thread that picks the account server from the server
// list, answers its encryption code with a login request and hands the reply to the main
// thread through the login result message.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "core/DropBurstLog.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/ThreadIf.h"
#include "lobby/CEncryptClient.h"
#include "lobby/LoginSettings.h"
#include "lobby/SealedText.h"
#include "network/ServerLink.h"
#include "windows.h"


constexpr UINT kLoginResultMessage = WM_USER + 3;  // 1027

// Replaces the posting of the login result message (wParam 0 success, 1 failure), for tests.
// Called on the login thread.
using LoginResultPoster = void (*)(UINT message, WPARAM wParam, LPARAM lParam);

class LoginThread : public ThreadIf {
public:
    explicit LoginThread(const LoginSettings& settings = LoginSettings());
    ~LoginThread() override;

    static LoginThread& Instance();

    // The window that receives the login result message; the game window stores its handle here.
    void SetLoginResultWindow(HWND window) { m_hGameWindow.store(window); }
    // With a poster set, results go to it instead of the window.
    void SetResultPoster(LoginResultPoster poster) { m_pfnPoster.store(poster); }
    void SelectAccountServer(const std::string& name);
    std::string GetSelectedAccountServer() const;
    // The password and the web token are sealed at once and never copied in clear; callers hand
    // them over from a SecretText (lobby/SecretText.h) or the host's own buffer.
    void SetupNormalLogin(const std::string& account, std::string_view password, const std::string& server);
    void SetupWebLogin(const std::string& account, std::string_view webToken, const std::string& server);

    void Run() override;
    void RequestStop() override { Stop(); }
    // Asks the thread to stop, wakes it from any wait on the network or a pause, waits for it
    // to end.
    void Stop();
    // The engine's shutdown: Stop, then the result texts are forgotten. The messages of results
    // not handled yet went to the game window that shutdown destroys, so a text left waiting
    // would be taken by the next session's first result.
    void Shutdown();

    void PostLoginResult(const std::string& text, WPARAM wParam);
    // A refusal notice's text, logged and posted as a failed result, unless the notices still
    // waiting for the game window have reached their bound: then it is dropped, and a burst of
    // dropped notices is logged once.
    void PostRefusalNotice(const char* text);
    void GetLoginResult(uint32_t& accountId, uint32_t& uin, std::string& lobbyAddress, uint32_t& lobbyPort,
                        uint32_t& dataValue) const;
    // The text of the last result posted.
    std::string GetLoginResultText() const;
    // The text of the oldest posted result not yet taken, for the handler of its message: a
    // result posted right after another cannot replace the first one's text before it is read.
    // With none waiting, the last result's text.
    std::string TakeLoginResultText();
    bool IsWebLogin() const;

private:
    enum class Step { NextMessage, Replied, Failed };
    // What one run works with, copied from the set-up when the run starts, so that a set-up
    // made during the run waits for the next one instead of mixing two accounts.
    struct RunSetup {
        std::string account;
        std::string server;
        bool web = false;
        SealedText secret;  // the web token or the password, as web says
    };

    bool ConnectWithLimit();
    // Waits for the socket in short slices, so that a stop request ends the wait at once.
    bool WaitSocketReady(bool forWrite, int timeoutMs);
    // Reads exactly length bytes and unscrambles them; bytes of a read cut short stay
    // scrambled and leave the receive stream where it was.
    bool ReadExact(CEncryptClient& enc, uint8_t* data, size_t length);
    bool SendScrambled(CEncryptClient& enc, uint8_t* data, size_t length, int timeoutMs);
    Step HandleOne(CEncryptClient& enc, const RunSetup& setup);
    bool SendLogin(CEncryptClient& enc, const RunSetup& setup, uint32_t code);
    void HandleReply(const uint8_t* body);
    void PublishSocket();
    void DropConnection();
    // Waits up to ms, returning early when a stop is asked.
    void Pause(int ms);

    LoginSettings m_settings;
    uint32_t m_uAccountId = 0;
    uint32_t m_uUin = 0;
    SealedText m_webToken;  // never logged; held sealed, see SealedText
    std::string m_strAccountServer;
    std::atomic<HWND> m_hGameWindow{nullptr};
    std::atomic<LoginResultPoster> m_pfnPoster{nullptr};
    std::string m_strResultText;
    std::deque<std::string> m_pendingTexts;  // one per posted result not yet handled
    DropBurstLog m_noticeDrops{LOG_NETWORK, "refusal notices", "new notices are dropped"};
    std::string m_strAccount;
    SealedText m_password;  // never logged; held sealed
    std::string m_strLobbyAddress;
    uint32_t m_uLobbyPort = 0;
    uint32_t m_uDataValue = 0;
    IniFile m_serverList;
    ServerLink m_link;
    bool m_bWebLogin = false;

    // The set-up texts: written by the main thread, read by a run.
    mutable std::mutex m_setupMutex;
    // Reply values and result text cross from the login thread to the main thread.
    mutable std::mutex m_resultMutex;
    // The socket Stop may shut down, published by the login thread.
    std::mutex m_socketMutex;
    SOCKET m_activeSocket = 0;
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
};

// The process-wide login object's operations, as the scripts, the host and the game window
// reach them.
void SetLoginResultWindow(HWND window);
void SelectAccountServer(const std::string& name);
std::string GetSelectedAccountServer();
void SetupNormalLogin(const std::string& account, std::string_view password, const std::string& server);
void SetupWebLogin(const std::string& account, std::string_view webToken, const std::string& server);
void PostLoginResult(const std::string& text, WPARAM wParam);
void GetLoginResult(uint32_t& accountId, uint32_t& uin, std::string& lobbyAddress, uint32_t& lobbyPort,
                    uint32_t& dataValue);
std::string GetLoginResultText();
std::string TakeLoginResultText();
