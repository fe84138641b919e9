#pragma once
// A TCP socket and the address it talks to, with the send-all loop and the readiness waits.
#include <cstdint>
#include <string>

#include "types/Referenced.h"
#include "windows.h"

// The plain record of a connection: the battle link keeps a copy of it and closes its socket itself.
struct ConnectionRecord {
    ConnectionRecord();

    SOCKET m_socket = INVALID_SOCKET;  // INVALID_SOCKET (-1) when none; descriptor 0 is a valid socket
    sockaddr_in m_addr {};   // family AF_INET
    bool m_bBlocking = true;
};

// A counted holder of one socket: the last reference closes it.
class Connection : public CReferenced, public ConnectionRecord {
public:
    Connection() = default;
    explicit Connection(SOCKET socket) { m_socket = socket; }
    Connection(const Connection&) = delete;  // two holders would close one socket twice
    Connection& operator=(const Connection&) = delete;
    ~Connection() override { Close(); }

    void Close();
};

// Stores the flag and sets the socket's non-blocking mode to its opposite.
bool SetBlocking(ConnectionRecord& connection, bool blocking);
// Sends every byte, waiting for writability before each send (timeoutMs < 0: no limit).
// Returns the bytes sent, fewer when a wait failed, or -1 when the first send failed.
int SendAll(int length, ConnectionRecord& connection, const uint8_t* data, int timeoutMs);
bool WaitReadable(const ConnectionRecord& connection, int timeoutMs);

// How a wait for incoming bytes ended. Ready also covers a hang-up or a pending socket error:
// the next receive then reports it (0 or -1), so a loop never spins on a broken socket.
enum class SocketWait { Ready, TimedOut, Failed };
// Waits with poll(), which has no descriptor limit; Failed for no socket, a descriptor that is
// not open, or a failed wait other than an interruption (an interruption reads as TimedOut).
SocketWait WaitForIncoming(SOCKET socket, int timeoutMs);
bool WaitWritable(const ConnectionRecord& connection, int timeoutMs);
// The error a non-blocking connect ended with, taken from the socket once it is writable: 0
// when it connected, else the error number (refused, reset, unreachable ...).
int ConnectError(const ConnectionRecord& connection);
// Waits up to timeoutMs for a non-blocking connect to end: true when it connected. False, with
// why in reason, when it was refused or reset, or was still pending at the limit (a pending
// connect is a failed one, never a connection of zero time).
bool AwaitConnect(const ConnectionRecord& attempt, int timeoutMs, std::string& reason);

// select()'s time limit for timeoutMs; false when the wait has no limit (timeoutMs < 0).
bool SelectTimeout(int timeoutMs, timeval& out);
// Waits for one socket with select(); false on a time-out, a failed wait or a socket
// that select cannot watch.
bool WaitSocket(SOCKET socket, bool forWrite, bool watchErrors, int timeoutMs);

// The C library's text for an error number, the current one by default.
std::string SocketErrorText(int err);
std::string SocketErrorText();
