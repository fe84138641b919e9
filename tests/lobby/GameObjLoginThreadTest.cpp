// The login methods of "CGameObj" against a test account server: Login_ChangeServer while a run
// starts hands the run one whole server name (the set-up lock), and Login_RunThread while a run
// is under way starts no second one.
#include <unistd.h>

#include <fstream>

#include "LobbyFixture.h"
#include "Ludrack/ScriptFunc/GameObjClass.h"
#include "lobby/LoginThread.h"
#include "peers/AccountPeer.h"
#include "support/LoopbackSockets.h"
#include "support/WaitUntil.h"

namespace {
void IgnorePost(UINT, WPARAM, LPARAM) {}
// Names of different lengths, as long as the login record's field takes, so that a run reading
// one while the other is written would read a mix of them.
const std::string kAlpha(15, 'A');
const std::string kBeta(12, 'B');
}  // namespace

TEST_F(LobbyFixture, LoginRunThreadWhileARunIsUnderWayStartsNoSecondAndTheRunReadsOneWholeServerName)
{
    using accountpeer::Step;
    accountpeer::AccountPeer peer({{Step{Step::Code, 5}, Step{Step::ExpectLogin}, Step{Step::Silence}}});
    gctest::TempFolder work;
    std::filesystem::create_directories(work.Path() / "data/game/ini");
    std::ofstream(work.Path() / "data/game/ini/server.ini")
        << "[" << kAlpha << "]\r\nAddress=127.0.0.1\r\nLocalPort=" << peer.Port() << "\r\n"
        << "[" << kBeta << "]\r\nAddress=127.0.0.1\r\nLocalPort=" << peer.Port() << "\r\n";
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(work.Path().c_str()), 0);
    LoginThread& login = LoginThread::Instance();
    login.SetResultPoster(IgnorePost);
    RegisterCGameObjClass(L);

    Lua("g = GetGameObj() LoginServer('acc', 'pw', '" + kAlpha + "', '', 0) g:Login_RunThread()");
    // The names change while the run takes its set-up.
    Lua("for i = 1, 200 do g:Login_ChangeServer(i % 2 == 0 and '" + kAlpha + "' or '" + kBeta + "') end");
    ASSERT_TRUE(gctest::WaitUntil([&] { return peer.Logins().size() == 1; }));
    const std::string server = peer.Logins()[0].server;
    EXPECT_TRUE(server == kAlpha || server == kBeta) << server;

    Lua("g:Login_RunThread() g:Login_RunThread()");
    usleep(300 * 1000);
    EXPECT_EQ(peer.Connections(), 1);
    EXPECT_TRUE(login.IsRunning());
    EXPECT_EQ(Shown("g:GetLoginServer() == '" + kAlpha + "'"), "n=1:true");
    login.Stop();
    EXPECT_FALSE(login.IsRunning());
    login.SetResultPoster(nullptr);
    ASSERT_EQ(chdir(previous), 0);
}
