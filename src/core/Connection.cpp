/*
 * Socket helpers on POSIX calls: closing, switching the blocking mode, waiting, finishing a
 * connect and sending a whole buffer. WaitSocket does the select for both directions, and
 * WaitReadable, WaitWritable, AwaitConnect and SendAll build on it; WaitForIncoming uses poll. In
 * the waits a negative timeout means no limit.
 */
#include "core/Connection.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

#include "core/Log.h"

ConnectionRecord::ConnectionRecord() { m_addr.sin_family = AF_INET; }

void Connection::Close()
{
    // Resetting the handle makes a second Close do nothing, rather than close a descriptor number
    // that may have been reused.
    if (m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
}

std::string SocketErrorText() { return SocketErrorText(errno); }

std::string SocketErrorText(int err)
{
    char buffer[256];
    // The GNU form returns a pointer that may or may not be the buffer.
    const char* text = strerror_r(err, buffer, sizeof(buffer));
    return text ? std::string(text) : std::string();
}

bool SetBlocking(ConnectionRecord& connection, bool blocking)
{
    connection.m_bBlocking = blocking;
    u_long nonBlocking = blocking ? 0 : 1;
    if (ioctlsocket(connection.m_socket, FIONBIO, &nonBlocking) != 0) {
        LogPrintf(LOG_MAIN, LOG_ERR, "Error setting Connection FIONBIO: %s", SocketErrorText().c_str());
        return false;
    }
    return true;
}

bool SelectTimeout(int timeoutMs, timeval& out)
{
    // False tells the caller to pass select a null limit, which waits without end; out is left
    // alone.
    if (timeoutMs < 0)
        return false;
    out.tv_sec = timeoutMs / 1000;
    // The rest below a second, in microseconds: 2500 ms gives 2 s and 500000 us.
    out.tv_usec = (timeoutMs % 1000) * 1000;
    return true;
}

bool WaitSocket(SOCKET socket, bool forWrite, bool watchErrors, int timeoutMs)
{
    // An fd_set holds only FD_SETSIZE descriptors; a larger one would be written past its end.
    if (socket == INVALID_SOCKET || socket >= static_cast<SOCKET>(FD_SETSIZE))
        return false;
    const int fd = static_cast<int>(socket);
    fd_set ready;
    fd_set errors;
    FD_ZERO(&ready);
    FD_ZERO(&errors);
    FD_SET(fd, &ready);
    FD_SET(fd, &errors);
    timeval limit {};
    timeval* pLimit = SelectTimeout(timeoutMs, limit) ? &limit : nullptr;
    const int n = select(fd + 1, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr,
                         watchErrors ? &errors : nullptr, pLimit);
    // A timeout, an interrupted wait and a failed select all end here as false.
    if (n <= 0)
        return false;
    // With watchErrors on, select can also return for the error set alone; only the asked
    // direction counts as ready.
    return FD_ISSET(fd, &ready) != 0;
}

bool WaitReadable(const ConnectionRecord& connection, int timeoutMs)
{
    return WaitSocket(connection.m_socket, false, true, timeoutMs);
}

SocketWait WaitForIncoming(SOCKET socket, int timeoutMs)
{
    // poll takes the descriptor by value, so FD_SETSIZE is no limit here; it only has to fit an
    // int.
    if (socket == INVALID_SOCKET || socket > static_cast<SOCKET>(INT32_MAX))
        return SocketWait::Failed;
    pollfd p {static_cast<int>(socket), POLLIN, 0};
    const int n = poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (n < 0)
        return errno == EINTR ? SocketWait::TimedOut : SocketWait::Failed;
    if (n == 0)
        return SocketWait::TimedOut;
    if (p.revents & POLLNVAL)
        return SocketWait::Failed;
    return SocketWait::Ready;  // POLLIN, POLLHUP or POLLERR: the receive tells which
}

bool WaitWritable(const ConnectionRecord& connection, int timeoutMs)
{
    return WaitSocket(connection.m_socket, true, true, timeoutMs);
}

int ConnectError(const ConnectionRecord& connection)
{
    int error = 0;
    socklen_t size = sizeof error;
    // Reading SO_ERROR also clears it, so a second call for the same failure would report 0.
    if (getsockopt(static_cast<int>(connection.m_socket), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno != 0 ? errno : EBADF;
    return error;
}

bool AwaitConnect(const ConnectionRecord& attempt, int timeoutMs, std::string& reason)
{
    if (!WaitWritable(attempt, timeoutMs)) {
        reason = "no answer within " + std::to_string(timeoutMs) + " ms";
        return false;
    }
    // A connect that failed makes the socket writable too, so only the pending error tells success
    // from refusal.
    if (const int error = ConnectError(attempt)) {
        reason = SocketErrorText(error);
        return false;
    }
    return true;
}

// Returns the bytes sent, which are fewer than length if a wait runs out: 600 of 1000 gives 600.
// -1 means null data or an error before anything was sent. The timeout applies to each wait, not
// to the whole call.
int SendAll(int length, ConnectionRecord& connection, const uint8_t* data, int timeoutMs)
{
    if (length <= 0)
        return 0;
    if (!data)
        return -1;
    int sent = 0;
    while (sent < length) {
        if (!WaitWritable(connection, timeoutMs))
            break;
        ssize_t n;
        do {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE, which would end the process by default.
            n = send(static_cast<int>(connection.m_socket), data + sent, static_cast<size_t>(length - sent),
                     MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            return sent == 0 ? -1 : sent;
        sent += static_cast<int>(n);
    }
    return sent;
}
