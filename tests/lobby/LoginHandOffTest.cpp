// The login hand-off as the scripts see it: an account login that succeeds, followed by a lobby
// login the library refuses, reaches the scripts through the game window's procedure as the
// login-stage event and then, from the next message, the login failure.
#include <unistd.h>

#include <fstream>

#include "LobbyFixture.h"
#include "Ludrack/shell/GameWnd.h"
#include "lobby/LoginThread.h"
#include "peers/AccountPeer.h"
#include "support/LoopbackSockets.h"
#include "support/WaitUntil.h"
#include "zeph.h"

TEST_F(LobbyFixture, ALobbyLoginFailureFiresTheLoginStageThenTheFailureFromTheNextMessage)
{
    using accountpeer::Step;
    Step reply(Step::Reply, 5, 7, 4000, 9);
    reply.text = "127.0.0.1";
    accountpeer::AccountPeer peer({{Step{Step::Code, 5}, Step{Step::ExpectLogin}, reply}});
    gctest::TempFolder work;
    std::filesystem::create_directories(work.Path() / "data/game/ini");
    std::ofstream(work.Path() / "data/game/ini/server.ini")
        << "[Test]\r\nAddress=127.0.0.1\r\nLocalPort=" << peer.Port() << "\r\n";
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(work.Path().c_str()), 0);

    ASSERT_TRUE(zeph::system_init(nullptr, 64, 64, false, nullptr, 1, String("."), "engine", nullptr, true, false, 0));
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = GameWndProc;
    wc.lpszClassName = "LobbyHandOffWindow";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "LobbyHandOffWindow", "game", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    LoginThread& login = LoginThread::Instance();
    login.SetLoginResultWindow(window);
    qlob::test::SetLoginFails(true);

    Lua("LoginServer('acc', 'pw', 'Test', '', 0) ReConnectServer()");
    MSG msg{};
    std::vector<std::string> seen;  // the events fired by each message handled
    for (int message = 0; message < 2; ++message) {
        ASSERT_TRUE(gctest::WaitUntil([&] { return PeekMessageA(&msg, window, 0, 0, PM_REMOVE) != FALSE; }))
            << "message " << message;
        EXPECT_EQ(msg.message, 1027u);
        DispatchMessageA(&msg);
        seen.push_back(Calls());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"10004:1", "10027:1027:登陆平台服务器错误"}));
    EXPECT_EQ(qlob::test::LastLogin().uin, 7u);
    EXPECT_EQ(State().m_pUser, nullptr);

    login.Stop();
    login.SetLoginResultWindow(nullptr);
    DestroyWindow(window);
    UnregisterClassA("LobbyHandOffWindow", nullptr);
    zeph::system_uninit();
    ASSERT_EQ(chdir(previous), 0);
}
