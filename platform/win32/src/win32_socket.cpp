/*
 * Provides the Winsock start, close, non-blocking and last-error calls on top of BSD sockets.
 * WSAStartup and WSACleanup share a start count under g_startLock, while closesocket and
 * ioctlsocket work on the descriptor alone and do not check that count. WSAStartup returns its
 * error code directly; the other calls leave the cause of a failure in errno, and WSAGetLastError
 * translates it when asked. It must therefore be called on the same thread before anything else
 * changes errno.
 */
#include "win32_socket.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_startLock;
int g_startCount = 0;
int g_forcedStartupError = 0;

constexpr WORD kHighestVersion = MAKEWORD(2, 2);

int WsaCodeOf(int err)
{
    switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EINVAL: return WSAEINVAL;
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case ENOTSOCK: return WSAENOTSOCK;
    case EADDRINUSE: return WSAEADDRINUSE;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case EPIPE: return WSAECONNRESET;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    // An error without its own case is moved up by 10000: EACCES, 13 on Linux, becomes 10013.
    default: return 10000 + err;
    }
}

// The upper bound keeps the later cast to int from losing bits.
bool IsSocketHandle(SOCKET s) { return s != INVALID_SOCKET && s <= static_cast<SOCKET>(INT32_MAX); }

}  // namespace

int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    std::lock_guard<std::mutex> lock(g_startLock);
    if (g_forcedStartupError != 0)
        return g_forcedStartupError;
    if (!lpWSAData)
        return WSAEINVAL;
    const BYTE major = LOBYTE(wVersionRequested);
    const BYTE minor = HIBYTE(wVersionRequested);
    if (major == 0)
        return WSAVERNOTSUPPORTED;
    std::memset(lpWSAData, 0, sizeof(*lpWSAData));
    const bool aboveHighest = major > 2 || (major == 2 && minor > 2);
    // The major version is the low byte. A request for 1.1 is answered with 1.1, while 2.3 or 3.0
    // is lowered to 2.2.
    lpWSAData->wVersion = aboveHighest ? kHighestVersion : wVersionRequested;
    lpWSAData->wHighVersion = kHighestVersion;
    std::strncpy(lpWSAData->szDescription, "BSD sockets", WSADESCRIPTION_LEN);
    std::strncpy(lpWSAData->szSystemStatus, "Running", WSASYS_STATUS_LEN);
    lpWSAData->iMaxSockets = 0;
    lpWSAData->iMaxUdpDg = 0;
    // A peer that goes away must fail the send, as on Windows, not end the process.
    if (g_startCount == 0) {
        // Only the default action is replaced, so a handler the program set stays in place.
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGPIPE, SIG_IGN);
    }
    ++g_startCount;
    return 0;
}

int WINAPI WSACleanup()
{
    std::lock_guard<std::mutex> lock(g_startLock);
    if (g_startCount == 0) {
        errno = EINVAL;
        return SOCKET_ERROR;
    }
    --g_startCount;
    return 0;
}

int WINAPI WSAGetLastError() { return WsaCodeOf(errno); }

int WINAPI closesocket(SOCKET s)
{
    if (!IsSocketHandle(s)) {
        errno = ENOTSOCK;
        return SOCKET_ERROR;
    }
    const int fd = static_cast<int>(s);
    // Shutting down first ends the connection for duplicates of the descriptor too; the result is
    // ignored because an unconnected socket fails it.
    shutdown(fd, SHUT_RDWR);
    return close(fd) == 0 ? 0 : SOCKET_ERROR;
}

int WINAPI ioctlsocket(SOCKET s, long cmd, u_long* argp)
{
    if (!IsSocketHandle(s) || !argp || cmd != static_cast<long>(FIONBIO)) {
        errno = IsSocketHandle(s) ? EINVAL : ENOTSOCK;
        return SOCKET_ERROR;
    }
    const int fd = static_cast<int>(s);
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return SOCKET_ERROR;
    const int wanted = *argp ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, wanted) == 0 ? 0 : SOCKET_ERROR;
}

int Win32SocketStartCount()
{
    std::lock_guard<std::mutex> lock(g_startLock);
    return g_startCount;
}

void Win32SetSocketStartupFailure(int error)
{
    std::lock_guard<std::mutex> lock(g_startLock);
    // Zero brings normal starts back.
    g_forcedStartupError = error;
}
