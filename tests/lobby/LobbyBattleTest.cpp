// The battle start against the test battle server: the connect record, the re-key after it, the
// receive thread and the event; two battles in a row; and connects that fail.
#include <optional>
#include <string>

#include "LobbyFixture.h"
#include "Ludrack/world/GameObj.h"
#include "network/FixedRecords.h"
#include "lobby/LoginThread.h"
#include "network/NetworkManager.h"
#include "peers/TestBattleServer.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"
#include "support/RecordingBattleSink.h"
#include "support/WaitUntil.h"

namespace {
constexpr uint32_t kUserId = 4242;

// The connect record carries the uin of the session's last account login, whichever test of
// this process ran it: the server is told the same, so the tests hold in any order.
uint32_t SessionUin()
{
    uint32_t accountId = 0, uin = 0, port = 0, data = 0;
    std::string address;
    GetLoginResult(accountId, uin, address, port, data);
    return uin;
}

class LobbyBattleThread : public LobbyFixture {
protected:
    void SetUp() override
    {
        LobbyFixture::SetUp();
        CGameObj::Instance();  // the world takes the battle user id, as in the running module
        server.emplace(SessionUin());
    }

    void TearDown() override
    {
        DestroyNetworkManager();
        CGameObj::Destroy();
        LobbyFixture::TearDown();
    }

    void Start(const char16_t* address, uint16_t port)
    {
        Deliver([&](qlob::IZorvUserHandler& h) { h.OnNotifyZorvStartup(0, address, port); });
    }

    // The next frame after the connect record must decode: the client re-keyed as the server did.
    void ExpectBattle()
    {
        ASSERT_TRUE(server->Accept());
        const auto record = server->NextFrame();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->id, battlepeer::kConnectId);
        EXPECT_EQ(record->bytes.size(), battlepeer::kConnectBytes);
        ASSERT_TRUE(server->ConnectRecord());
        EXPECT_EQ(server->ConnectRecord()->userId, kUserId);
        EXPECT_TRUE(server->CheckValueMatches());
        EXPECT_TRUE(GetNetworkManager()->IsRunning());
        EXPECT_EQ(CGameObj::Instance()->m_uControlledUnitId, kUserId);
        CMsgTick tick;
        ASSERT_TRUE(GetNetworkManager()->Send(tick.GetData(), tick.GetLength()));
        const auto next = server->NextFrame();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->id, battlepeer::kTickId);
    }

    std::optional<battlepeer::TestBattleServer> server;
};
}  // namespace

TEST_F(LobbyBattleThread, StartupConnectsSendsOneRecordRekeysAndStartsTheReceiveThread)
{
    LogIn();
    State().m_uUserId = kUserId;
    gctest::LogCapture log;
    Start(u"127.0.0.1", server->Port());
    ExpectBattle();
    EXPECT_EQ(Calls(), "20034:0");
    const std::string text = log.Text();
    EXPECT_NE(text.find("game server addr:127.0.0.1, port:" + std::to_string(server->Port())), std::string::npos);
}

TEST_F(LobbyBattleThread, ASecondBattleConnectsAgainWithTheTablesTheFirstLeft)
{
    LogIn();
    State().m_uUserId = kUserId;
    Start(u"127.0.0.1", server->Port());
    ExpectBattle();
    Start(u"127.0.0.1", server->Port());
    ExpectBattle();
    EXPECT_EQ(Calls(), "20034:0 20034:0");
}

TEST_F(LobbyBattleThread, ConnectsRefusedTwiceFireNothingAndOnlyTheStartupLogs)
{
    // An address that does not resolve, and a port nobody listens on: both attempts fail.
    const uint16_t refusing = gctest::RefusingPort();
    const struct {
        const char16_t* address;
        uint16_t port;
    } cases[] = {{u":1", 1}, {u"127.0.0.1", refusing}};
    LogIn();
    State().m_uUserId = kUserId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        {
            gctest::LogCapture log;
            Start(c.address, c.port);
            EXPECT_NE(log.Text().find("connect to game server error"), std::string::npos);
        }
        {
            gctest::LogCapture log;
            const qlob::SServerAddr address{c.address, c.port};
            Deliver([&](qlob::IZorvUserHandler& h) { h.OnRestoreGame(0, 0, &address); });
            EXPECT_EQ(log.Text().find("connect to game server error"), std::string::npos);
        }
        EXPECT_EQ(Calls(), "");
        EXPECT_EQ(Requests(), "");
        EXPECT_FALSE(GetNetworkManager()->IsRunning());
        EXPECT_FALSE(GetNetworkManager()->m_bScrambling);
    }
}

TEST_F(LobbyBattleThread, AConnectRecordThatCannotGoOutIsOutcomeThreeWithoutAReceiveThread)
{
    LogIn();
    State().m_uUserId = kUserId;
    // The server is gone between the connect and the record: closing a listener that never took
    // the connection resets it.
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "start-up");
        gctest::LoopbackSocket listener(SOCK_STREAM);
        gctest::RecordingBattleSink sink;
        sink.onBattleUserId = [&](uint32_t) { listener.Close(); };
        const qlob::SServerAddr address{u"127.0.0.1", listener.Port()};
        if (restore)
            Deliver([&](qlob::IZorvUserHandler& h) { h.OnRestoreGame(0, 0, &address); });
        else
            Start(address.address, address.port);
        EXPECT_EQ(Calls(), restore ? "20039:3" : "20034:3");
        EXPECT_EQ(Requests(), "") << "nothing was rejoined";
        EXPECT_FALSE(GetNetworkManager()->IsRunning());
        EXPECT_FALSE(GetNetworkManager()->IsAlive());
    }
    // The failed start-up is reported once more by the next start-up notice.
    EXPECT_EQ(Handler().m_bStartupFailed, 1);
}
