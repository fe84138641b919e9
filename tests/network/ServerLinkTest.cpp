/*
 * Runs ServerLink and the connection functions against real loopback sockets in one process: a
 * listener plays the server, and Accept hands the test the peer end to read, write or close. A
 * link is given its server, connected, and its shared Connection is then passed to the send and
 * wait functions. Accept comes after Connect, because there is no connection to take before the
 * link has started one. Failures show in return values and, in two tests, in captured log text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <vector>

#include "network/ServerLink.h"
#include "support/LogCapture.h"

namespace {

TEST(ServerLink, ConnectsSendsAndCloses)
{
    gctest::LoopbackSocket listener(SOCK_STREAM);
    struct Case {
        std::string host;
        // A port above 32767 turns negative in this type but keeps its 16 bits: 40000 is stored as
        // -25536. The sin_port check below shows that the link reads it back unsigned.
        int16_t port;
    };
    const Case cases[] = {
        {listener.HostPort(), -1},                                        // the text's own port
        {"127.0.0.1", static_cast<int16_t>(listener.Port())},             // the link's port
        {"localhost:" + std::to_string(listener.Port()), 1},              // a name, text port first
    };
    for (const Case& c : cases) {
        ServerLink link;
        link.SetServer(c.host, c.port, true);
        ASSERT_TRUE(link.Connect()) << c.host;
        const int peer = listener.Accept();
        ASSERT_GE(peer, 0);
        ref_ptr<Connection> conn = link.GetConnection();
        ASSERT_TRUE(conn);
        EXPECT_NE(conn->m_socket, INVALID_SOCKET);
        EXPECT_TRUE(conn->m_bBlocking);
        EXPECT_EQ(conn->m_addr.sin_family, AF_INET);
        EXPECT_EQ(ntohs(conn->m_addr.sin_port), listener.Port());

        const uint8_t bytes[] = {1, 2, 3, 4, 5};
        EXPECT_EQ(SendAll(5, *conn, bytes, 1000), 5);
        uint8_t got[5] = {};
        // TCP may deliver the five bytes in pieces, so the receive waits for all of them.
        EXPECT_EQ(recv(peer, got, sizeof(got), MSG_WAITALL), 5);
        EXPECT_EQ(got[4], 5);

        link.Close();
        EXPECT_FALSE(link.GetConnection());
        EXPECT_EQ(conn->m_socket, INVALID_SOCKET);  // the shared holder's socket is closed too
        close(peer);
    }
}

TEST(ServerLink, FailuresReturnFalseWithTheirLogLines)
{
    // Binding a port and closing it again gives a number on which nobody listens, so connecting to
    // it is refused.
    uint16_t closedPort;
    {
        gctest::LoopbackSocket gone(SOCK_STREAM);
        closedPort = gone.Port();
    }
    const std::string refused = "127.0.0.1:" + std::to_string(closedPort);

    gctest::LogCapture log;
    ServerLink link;
    link.SetServer(refused, -1, true);
    EXPECT_FALSE(link.Connect());
    EXPECT_FALSE(link.GetConnection());

    link.SetServer(":80", -1, true);  // no host to resolve
    EXPECT_FALSE(link.Connect());

    // A non-blocking link reports the attempt as started; the refusal shows later.
    link.SetServer(refused, -1, false);
    EXPECT_TRUE(link.Connect());
    ASSERT_TRUE(link.GetConnection());
    EXPECT_FALSE(link.GetConnection()->m_bBlocking);
    link.Close();

    const std::string text = log.Text();
    EXPECT_NE(text.find("MAIN(ERR): Failed to connect to server " + refused + ", reason Connection refused\n\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("MAIN(ERR): addr err\r\n"), std::string::npos) << text;
}

TEST(Connection, WaitsAndTheirTimeLimits)
{
    // A negative time means no limit, and the function then returns false. Otherwise the
    // milliseconds are split: 1500 becomes 1 second and 500000 microseconds.
    struct Case {
        int ms;
        bool limited;
        long sec, usec;
    };
    const Case cases[] = {{-1, false, 0, 0}, {0, true, 0, 0}, {1500, true, 1, 500000}, {999, true, 0, 999000}};
    for (const Case& c : cases) {
        timeval tv {};
        EXPECT_EQ(SelectTimeout(c.ms, tv), c.limited) << c.ms;
        if (c.limited) {
            EXPECT_EQ(tv.tv_sec, c.sec);
            EXPECT_EQ(tv.tv_usec, c.usec);
        }
    }

    gctest::LoopbackSocket listener(SOCK_STREAM);
    ServerLink link;
    link.SetServer(listener.HostPort(), -1, true);
    ASSERT_TRUE(link.Connect());
    const int peer = listener.Accept();
    // The reference stays valid because link still holds the connection after the temporary
    // pointer is gone, so link must not be closed while conn is in use.
    Connection& conn = *link.GetConnection();
    EXPECT_FALSE(WaitReadable(conn, 0));
    EXPECT_TRUE(WaitWritable(conn, 0));
    ASSERT_EQ(send(peer, "x", 1, 0), 1);
    EXPECT_TRUE(WaitReadable(conn, -1));  // data is there: the unlimited wait returns

    ConnectionRecord none;
    EXPECT_FALSE(WaitReadable(none, 0));
    ConnectionRecord tooHigh;
    tooHigh.m_socket = FD_SETSIZE + 10;  // select cannot watch it: refused, nothing written
    EXPECT_FALSE(WaitReadable(tooHigh, 0));
    EXPECT_FALSE(WaitWritable(tooHigh, 0));
    close(peer);
}

TEST(Connection, WaitForIncomingTellsATimeOutFromABrokenSocket)
{
    gctest::LoopbackSocket listener(SOCK_STREAM);
    ServerLink link;
    link.SetServer(listener.HostPort(), -1, true);
    ASSERT_TRUE(link.Connect());
    const int peer = listener.Accept();
    // A copy of the descriptor number, kept so that it can still be tried after link.Close().
    const SOCKET s = link.GetConnection()->m_socket;
    EXPECT_EQ(WaitForIncoming(s, 0), SocketWait::TimedOut);
    ASSERT_EQ(send(peer, "x", 1, 0), 1);
    EXPECT_EQ(WaitForIncoming(s, -1), SocketWait::Ready);
    close(peer);  // a hang-up is ready too: the receive then reads the end
    char buffer[4];
    // Takes the one pending byte, so that the next wait can become ready through the hang-up
    // alone.
    ASSERT_EQ(recv(static_cast<int>(s), buffer, sizeof(buffer), 0), 1);
    EXPECT_EQ(WaitForIncoming(s, 1000), SocketWait::Ready);
    EXPECT_EQ(recv(static_cast<int>(s), buffer, sizeof(buffer), 0), 0);

    EXPECT_EQ(WaitForIncoming(INVALID_SOCKET, 0), SocketWait::Failed);
    // Nothing may open a descriptor between this close and the next wait: the system could hand
    // out the same number again.
    link.Close();
    EXPECT_EQ(WaitForIncoming(s, 0), SocketWait::Failed);  // the descriptor is no longer open
}

TEST(Connection, SetBlockingFailureIsLogged)
{
    gctest::LogCapture log;
    ConnectionRecord bad;
    bad.m_socket = INVALID_SOCKET;
    EXPECT_FALSE(SetBlocking(bad, false));
    EXPECT_FALSE(bad.m_bBlocking);
    EXPECT_NE(log.Text().find("MAIN(ERR): Error setting Connection FIONBIO: Socket operation on non-socket\r\n"),
              std::string::npos);
}

TEST(Connection, SendAllResults)
{
    const uint8_t byte = 0;
    // An unconnected datagram socket is writable but every send fails.
    Connection unconnected(static_cast<SOCKET>(socket(AF_INET, SOCK_DGRAM, 0)));
    // The wait for writability succeeds, so the -1 comes from the send itself. With a length of 0
    // the same socket gives 0.
    EXPECT_EQ(SendAll(1, unconnected, &byte, 100), -1);
    EXPECT_EQ(SendAll(0, unconnected, &byte, 100), 0);
    EXPECT_EQ(SendAll(4, unconnected, nullptr, 100), -1);

    // A peer that never reads: the wait times out once the buffers are full.
    gctest::LoopbackSocket listener(SOCK_STREAM);
    ServerLink link;
    // Non-blocking matters here: a blocking send of this size would hang inside the system call,
    // and the 100 ms limit would not be reached.
    link.SetServer(listener.HostPort(), -1, false);
    ASSERT_TRUE(link.Connect());
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    // 16 MiB is meant to exceed what the socket buffers take, so the send stops part-way and
    // returns the bytes already sent, not -1.
    std::vector<uint8_t> big(16 * 1024 * 1024, 7);
    const int sent = SendAll(static_cast<int>(big.size()), *link.GetConnection(), big.data(), 100);
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, static_cast<int>(big.size()));
    close(peer);
}

TEST(ConnectionThread, SendAllReturnsWhatWasSentWhenALaterSendFails)
{
    gctest::LoopbackSocket listener(SOCK_STREAM);
    ServerLink link;
    link.SetServer(listener.HostPort(), -1, true);
    ASSERT_TRUE(link.Connect());
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);

    // The peer reads a little, then resets the connection while the sender is mid-way.
    HANDLE resetter = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            const int fd = *static_cast<const int*>(p);
            char buffer[1000];
            // Reading the full 1000 bytes before the reset is what guarantees the lower bound
            // checked at the end.
            recv(fd, buffer, sizeof(buffer), MSG_WAITALL);
            // Linger switched on with zero seconds makes close reset the connection instead of
            // ending it in order, so the sender gets an error.
            linger hard {1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
            close(fd);
            return 0;
        },
        const_cast<int*>(&peer), 0, nullptr);
    ASSERT_NE(resetter, nullptr);
    std::vector<uint8_t> big(16 * 1024 * 1024, 7);
    // Without a time limit the call can end early only through a failed send, not through a
    // time-out.
    const int sent = SendAll(static_cast<int>(big.size()), *link.GetConnection(), big.data(), -1);
    // The thread reads peer through a pointer to this function's local, so it must have finished
    // before the test returns.
    WaitForSingleObject(resetter, INFINITE);
    CloseHandle(resetter);
    EXPECT_GE(sent, 1000);
    EXPECT_LT(sent, static_cast<int>(big.size()));
}

}  // namespace
