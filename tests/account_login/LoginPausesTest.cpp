// The login thread waits between its attempts, so that a server that is down or hangs up at
// once is not hammered: a lower bound on the time for several attempts, an upper bound on the
// attempts in a time.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "lobby/LoginThread.h"
#include "peers/AccountPeer.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"

namespace {

using accountpeer::AccountPeer;
using accountpeer::Step;
using Clock = std::chrono::steady_clock;

void NoPost(UINT, WPARAM, LPARAM) {}

class LoginPauses : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings.serverListPath = (m_folder.Path() / "server.ini").string();
        m_settings.readTimeoutMs = 300;
        m_settings.errorPauseMs = 50;
        m_settings.connectRetryMs = 10;
    }
    void TearDown() override
    {
        if (m_login) m_login->Stop();
    }
    LoginThread& Start(uint16_t port)
    {
        std::ofstream(m_settings.serverListPath) << "[s]\nAddress=127.0.0.1\nLocalPort=" << port << "\n";
        m_login = std::make_unique<LoginThread>(m_settings);
        m_login->SetResultPoster(NoPost);
        m_login->SetupNormalLogin("u", "p", "s");
        m_login->Start();
        return *m_login;
    }

    gctest::TempFolder m_folder;
    LoginSettings m_settings;
    std::unique_ptr<LoginThread> m_login;
};

}  // namespace

// Every connection is closed before a message: each failed attempt waits the error pause.
TEST_F(LoginPauses, AServerThatHangsUpIsTriedAgainOnlyAfterThePause)
{
    m_settings.errorPauseMs = 250;
    AccountPeer peer({{Step(Step::Close)}});
    const Clock::time_point start = Clock::now();
    Start(peer.Port());
    while (peer.Connections() < 3 && Clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto elapsed = Clock::now() - start;
    m_login->Stop();
    ASSERT_GE(peer.Connections(), 3);
    EXPECT_GE(elapsed, std::chrono::milliseconds(2 * 250)) << "two pauses before the third connection";
}

// A refused port: each failed connect waits the retry pause.
TEST_F(LoginPauses, ARefusedConnectIsTriedAgainOnlyAfterThePause)
{
    uint16_t closedPort = 0;
    {
        AccountPeer gone({{Step(Step::Close)}});
        closedPort = gone.Port();
    }
    m_settings.connectRetryMs = 100;
    gctest::LogCapture log;
    const Clock::time_point start = Clock::now();
    Start(closedPort);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    m_login->Stop();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    const std::string text = log.Text();
    size_t attempts = 0;
    for (size_t at = text.find("conn account server err"); at != std::string::npos;
         at = text.find("conn account server err", at + 1))
        ++attempts;
    EXPECT_GE(attempts, 1u) << text;
    EXPECT_LE(attempts, static_cast<size_t>(elapsed / 100 + 1)) << "in " << elapsed << " ms";
}
