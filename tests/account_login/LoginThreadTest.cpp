#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/LogOut.h"
#include "lobby/LoginThread.h"
#include "peers/AccountPeer.h"

using accountpeer::AccountPeer;
using accountpeer::Step;

namespace {

// What the game window would receive: wParam and the result text at posting time.
struct Posted {
    WPARAM wParam;
    std::string text;
};
std::mutex g_postedMutex;
std::vector<Posted> g_posted;
LoginThread* g_login = nullptr;

void RecordPost(UINT message, WPARAM wParam, LPARAM)
{
    ASSERT_EQ(message, 1027u);
    std::lock_guard<std::mutex> lock(g_postedMutex);
    g_posted.push_back({wParam, g_login->GetLoginResultText()});
}

std::vector<Posted> PostedSoFar()
{
    std::lock_guard<std::mutex> lock(g_postedMutex);
    return g_posted;
}

bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

class LoginThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_posted.clear();
        m_ini = std::string(GC_BINARY_DIR) + "/login_test_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
        m_settings.serverListPath = m_ini;
        m_settings.readTimeoutMs = 300;
        m_settings.errorPauseMs = 50;
        m_settings.connectRetryMs = 10;
    }
    void TearDown() override
    {
        if (m_login)
            m_login->Stop();
        g_login = nullptr;
        std::remove(m_ini.c_str());
    }
    void WriteIni(const std::string& text) { std::ofstream(m_ini) << text; }
    LoginThread& Make()
    {
        m_login = std::make_unique<LoginThread>(m_settings);
        g_login = m_login.get();
        m_login->SetResultPoster(RecordPost);
        return *m_login;
    }
    std::string ServerSection(const char* name, uint16_t port)
    {
        return std::string("[") + name + "]\nAddress=127.0.0.1\nLocalPort=" + std::to_string(port) + "\n";
    }

    LoginSettings m_settings;
    std::string m_ini;
    std::unique_ptr<LoginThread> m_login;
};

Step Code(uint32_t c) { return {Step::Code, c}; }
Step Expect() { return {Step::ExpectLogin}; }
Step Reply(uint32_t id, uint32_t uin, uint32_t port, uint32_t data, std::string text)
{
    Step s{Step::Reply, id, uin, port, data};
    s.text = std::move(text);
    return s;
}
Step Refusal(uint16_t code) { return {Step::Refusal, code}; }
Step Raw(uint16_t type, std::vector<uint8_t> body)
{
    Step s{Step::Raw};
    s.type = type;
    s.body = std::move(body);
    return s;
}

TEST_F(LoginThreadTest, NormalLoginSendsCipheredPasswordAndKeepsReply)
{
    AccountPeer peer({{Code(0x5EED1234), Expect(), Reply(77, 4242, 9000, 31, "203.0.113.10")}});
    WriteIni("[Other]\nAddress=10.9.9.9\n" + ServerSection("zone1", peer.Port()));
    const std::string logPath = m_ini + ".log";
    std::remove(logPath.c_str());
    LogInit(logPath.c_str());
    LogConfigure(LOG_INFO, "FILE");
    LoginThread& login = Make();
    const std::string account(130, 'k');
    login.SetupNormalLogin(account, "Pa55:word~", "ZONE1");  // sections match without case
    login.Start();

    ASSERT_TRUE(WaitFor([] { return !PostedSoFar().empty(); }));
    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }));
    auto posted = PostedSoFar();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[0].text, "登录成功");

    auto logins = peer.Logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].type, 1120);
    EXPECT_EQ(logins[0].lead, 0u);
    EXPECT_EQ(logins[0].account, std::string(127, 'k'));
    EXPECT_EQ(logins[0].secret, "Pa55:word~");
    EXPECT_EQ(logins[0].server, "ZONE1");

    uint32_t id, uin, port, data;
    std::string address;
    login.GetLoginResult(id, uin, address, port, data);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(uin, 4242u);
    EXPECT_EQ(data, 31u);
    // The public lobby address of the reply is replaced by the local one.
    EXPECT_EQ(address, m_settings.lanLobbyAddress);
    EXPECT_EQ(port, 8000u);

    LogShutdown();
    std::ifstream in(logPath);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(logPath.c_str());
    EXPECT_NE(log.find("normal login accound ip:ZONE1"), std::string::npos);
    EXPECT_NE(log.find("Login ok"), std::string::npos);
    EXPECT_EQ(log.find("Pa55:word~"), std::string::npos);  // the password is never logged
}

TEST_F(LoginThreadTest, RefusalsAndIgnoredMessagesThenRejectedLogin)
{
    AccountPeer peer({{Refusal(2), Refusal(9), Raw(777, {}), Raw(1120, {1, 2}), Code(1), Expect(),
                       Reply(0, 0, 0, 0, "bad password")}});
    WriteIni(ServerSection("z", peer.Port()));
    LoginThread& login = Make();
    login.SetupNormalLogin("user", "pw", "z");
    login.Start();

    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }));
    auto posted = PostedSoFar();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(posted[0].text, "同一IP登陆太频繁");
    EXPECT_EQ(posted[1].wParam, 1u);
    EXPECT_EQ(posted[1].text, "bad password");
    EXPECT_EQ(peer.Connections(), 1);
    ASSERT_EQ(peer.Logins().size(), 1u);
    EXPECT_EQ(peer.Logins()[0].secret, "pw");

    uint32_t id = 1, uin = 1, port = 1, data = 1;
    std::string address = "x";
    login.GetLoginResult(id, uin, address, port, data);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(address, "");
}

TEST_F(LoginThreadTest, WebLoginStaysWebAndSilenceReconnects)
{
    // The first connection stays silent: the thread gives up on it and connects again; the
    // scrambler streams carry on over the new connection.
    AccountPeer peer({{{Step::Silence}}, {Code(3), Expect(), Reply(5, 6, 7000, 8, "10.1.2.3")}});
    WriteIni(ServerSection("web", peer.Port()));
    LoginThread& login = Make();
    login.SetupWebLogin("webuser", "token-abc", "web");
    login.SetupNormalLogin("webuser", "ignored", "web");
    login.Start();

    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }));
    EXPECT_EQ(peer.Connections(), 2);
    auto logins = peer.Logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].type, 1538);
    EXPECT_EQ(logins[0].lead, 19u);
    EXPECT_EQ(logins[0].secret, "token-abc");
    EXPECT_EQ(logins[0].server, "web");
    uint32_t id, uin, port, data;
    std::string address;
    login.GetLoginResult(id, uin, address, port, data);
    EXPECT_EQ(address, "10.1.2.3");
    EXPECT_EQ(port, 7000u);
}

TEST_F(LoginThreadTest, MissingServerListUsesFallbackServer)
{
    AccountPeer peer({{Code(9), Expect(), Reply(1, 2, 3, 4, "10.0.0.1")}});
    m_settings.fallbackServerAddress = "127.0.0.1";
    m_settings.fallbackServerPort = peer.Port();
    LoginThread& login = Make();
    login.SetupNormalLogin("u", "p", "anything");
    login.Start();
    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }));
    ASSERT_EQ(PostedSoFar().size(), 1u);
    EXPECT_EQ(PostedSoFar()[0].wParam, 0u);
}

TEST_F(LoginThreadTest, StopEndsRetriesAndBlockedReads)
{
    // An unknown section leaves the link without a server: connects fail until Stop.
    WriteIni("[known]\nAddress=127.0.0.1\nLocalPort=1\n");
    LoginThread& login = Make();
    login.SetupNormalLogin("u", "p", "unknown");
    login.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(login.IsRunning());
    login.Stop();
    EXPECT_FALSE(login.IsRunning());
    EXPECT_TRUE(PostedSoFar().empty());

    // A read waiting on a silent server is woken by Stop, not by its time limit.
    AccountPeer silent({{Step(Step::Silence)}});
    WriteIni(ServerSection("quiet", silent.Port()));
    m_settings.readTimeoutMs = 60000;
    m_settings.errorPauseMs = 60000;
    LoginThread& again = Make();
    again.SetupNormalLogin("u", "p", "quiet");
    again.Start();
    ASSERT_TRUE(WaitFor([&] { return silent.Connections() == 1; }));
    auto before = std::chrono::steady_clock::now();
    again.Stop();
    EXPECT_FALSE(again.IsRunning());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
}

TEST_F(LoginThreadTest, SocketLibraryFailureIsReported)
{
    Win32SetSocketStartupFailure(WSASYSNOTREADY);
    LoginThread& login = Make();
    login.SetupNormalLogin("u", "p", "s");
    login.Start();
    bool ended = WaitFor([&] { return !login.IsRunning(); });
    Win32SetSocketStartupFailure(0);
    ASSERT_TRUE(ended);
    auto posted = PostedSoFar();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(posted[0].text, "连接错误");
}

}  // namespace
