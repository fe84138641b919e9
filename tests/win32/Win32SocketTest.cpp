/*
 * Runs the layer's Winsock calls on real sockets: version negotiation, the blocking switch,
 * refusals, and a shutdown that wakes a receive. A SOCKET here is a file descriptor in another
 * type, so tests can create one with socket and inspect it with fcntl.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "support/LoopbackSockets.h"
#include "windows.h"

namespace {

TEST(Win32Socket, StartupGrantsVersionsAndCountsStarts)
{
    struct Case {
        WORD requested;
        int result;
        WORD granted;
    };
    // MAKEWORD takes the major version first. Requests of 1.1 and 2.2 are granted as asked, 3.0
    // and 2.9 are lowered to 2.2, and major version 0 is refused.
    const Case cases[] = {
        {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
        {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
        {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
        {MAKEWORD(2, 9), 0, MAKEWORD(2, 2)},
        {MAKEWORD(0, 5), WSAVERNOTSUPPORTED, 0},
    };
    // Compared as a difference, so starts made earlier in the process do not matter.
    const int before = Win32SocketStartCount();
    int started = 0;
    for (const Case& c : cases) {
        WSADATA data {};
        EXPECT_EQ(WSAStartup(c.requested, &data), c.result) << std::hex << c.requested;
        if (c.result == 0) {
            EXPECT_EQ(data.wVersion, c.granted);
            EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
            ++started;
        }
    }
    EXPECT_EQ(Win32SocketStartCount(), before + started);
    // One cleanup for each successful start, four here; the refused case was not counted and needs
    // none.
    for (int i = 0; i < started; ++i)
        EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(Win32SocketStartCount(), before);

    Win32SetSocketStartupFailure(WSASYSNOTREADY);
    WSADATA data {};
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), WSASYSNOTREADY);
    // The failure setting stays until it is cleared, and would make later starts fail too.
    Win32SetSocketStartupFailure(0);
    EXPECT_EQ(Win32SocketStartCount(), before);
}

TEST(Win32Socket, NonBlockingSwitchAndRefusals)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(static_cast<SOCKET>(fd), FIONBIO, &on), 0);
    // Read from the descriptor itself, so the switch is proved by more than the call's return
    // value.
    EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK);
    u_long off = 0;
    ASSERT_EQ(ioctlsocket(static_cast<SOCKET>(fd), FIONBIO, &off), 0);
    EXPECT_FALSE(fcntl(fd, F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(ioctlsocket(static_cast<SOCKET>(fd), FIONBIO, nullptr), SOCKET_ERROR);
    EXPECT_EQ(closesocket(static_cast<SOCKET>(fd)), 0);

    EXPECT_EQ(ioctlsocket(INVALID_SOCKET, FIONBIO, &on), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
}

TEST(Win32SocketThread, ShutdownEndsAWaitOnAnotherThread)
{
    gctest::LoopbackSocket listener(SOCK_STREAM);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = gctest::LoopbackAddress(listener.Port());
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    const int server = listener.Accept();
    ASSERT_GE(server, 0);

    struct Waiter {
        int fd;
        // recv for one byte returns -1, 0 or 1, so -2 means that it has not returned yet.
        std::atomic<int> result{-2};
    } waiter{client};
    HANDLE h = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* w = static_cast<Waiter*>(p);
            char byte;
            w->result = static_cast<int>(recv(w->fd, &byte, 1, 0));  // blocks: the peer sends nothing
            return 0;
        },
        &waiter, 0, nullptr);
    ASSERT_NE(h, nullptr);
    // Gives the thread time to block in recv. If it is later than that, the receive still finds
    // the stream ended and returns 0.
    Sleep(20);
    EXPECT_EQ(shutdown(client, SD_BOTH), 0);
    // The limit of ten seconds turns a receive that never wakes into a failed check, not an
    // endless wait.
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    CloseHandle(h);
    EXPECT_EQ(waiter.result.load(), 0);  // the receive sees the end of the stream
    EXPECT_EQ(closesocket(static_cast<SOCKET>(client)), 0);
    close(server);
}

}  // namespace
