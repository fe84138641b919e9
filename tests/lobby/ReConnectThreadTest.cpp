// ReConnectServer runs the account login on the login thread: a call while a login hangs stops
// and joins that run before it starts the next one, so one thread runs at a time.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "LobbyFixture.h"
#include "lobby/LoginThread.h"
#include "peers/AccountPeer.h"
#include "support/LoopbackSockets.h"
#include "support/WaitUntil.h"

namespace {
std::atomic<int> s_posts{0};
void CountPost(UINT, WPARAM, LPARAM) { ++s_posts; }
}  // namespace

TEST_F(LobbyFixture, ReConnectServerStopsAHangingLoginBeforeItStartsTheNext)
{
    using accountpeer::Step;
    accountpeer::AccountPeer peer({{Step{Step::Code, 5}, Step{Step::Silence}}});
    gctest::TempFolder work;
    std::filesystem::create_directories(work.Path() / "data/game/ini");
    std::ofstream(work.Path() / "data/game/ini/server.ini")
        << "[Test]\r\nAddress=127.0.0.1\r\nLocalPort=" << peer.Port() << "\r\n";
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(work.Path().c_str()), 0);
    s_posts = 0;
    LoginThread& login = LoginThread::Instance();
    login.SetResultPoster(CountPost);

    Lua("LoginServer('acc', 'pw', 'Test', '', 0) ReConnectServer()");
    EXPECT_TRUE(gctest::WaitUntil([&] { return peer.Connections() == 1; }));
    Lua("ReConnectServer()");
    // Well within the hanging login's own time limit: only the stop can end that run this soon.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (peer.Connections() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(peer.Connections(), 2);
    EXPECT_TRUE(login.IsRunning());
    login.Stop();
    EXPECT_FALSE(login.IsRunning());
    login.SetResultPoster(nullptr);
    ASSERT_EQ(chdir(previous), 0);
}
