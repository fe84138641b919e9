/*
 * Opens TCP client connections to one stored server. SetServer drops the current connection and
 * keeps host, port and mode; Connect then makes a socket, wraps it in a Connection, resolves the
 * address and connects. In non-blocking mode a true result does not mean the server answered, so
 * the caller must still wait for the outcome.
 */
#include "network/ServerLink.h"

#include "core/Log.h"
#include "core/NetAddress.h"

namespace {

SOCKET OpenTcpSocket()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    return fd < 0 ? INVALID_SOCKET : static_cast<SOCKET>(fd);
}

}  // namespace

void ServerLink::SetServer(std::string host, int16_t port, bool blocking)
{
    Close();
    m_strHost = std::move(host);
    m_nPort = port;
    m_bBlocking = blocking;
}

void ServerLink::Close()
{
    if (m_pConnection)
        m_pConnection->Close();
    m_pConnection.release();
}

bool ServerLink::Connect()
{
    const SOCKET s = OpenTcpSocket();
    if (s == INVALID_SOCKET) {
        LogPrintf(LOG_MAIN, LOG_ERR, "Failed to create socket when connect to fserver %s, reason %s",
                  m_strHost.c_str(), SocketErrorText().c_str());
        return false;
    }
    m_pConnection = new Connection(s);
    Connection& conn = *m_pConnection;

    const int noDelay = 1;
    const int receiveBuffer = 65536;
    const int sendBuffer = 32768;
    const int fd = static_cast<int>(s);
    // Set before connect because TCP fixes its window scale in the handshake, which depends on the
    // receive buffer; no-delay sends small writes without holding them back to merge.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof(receiveBuffer));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBuffer), sizeof(sendBuffer));

    NetAddress address(m_strHost, static_cast<uint16_t>(m_nPort));
    address.Resolve();
    if (!address.IsResolved()) {
        LogPrintf(LOG_MAIN, LOG_ERR, "addr err");
        return false;
    }
    conn.m_addr.sin_family = AF_INET;
    conn.m_addr.sin_addr.s_addr = address.Address();
    conn.m_addr.sin_port = htons(address.Port());

    if (!SetBlocking(conn, m_bBlocking))
        return false;

    // A non-blocking connect normally returns non-zero while still pending, so that counts as
    // failure only in blocking mode.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&conn.m_addr), sizeof(conn.m_addr)) != 0 && m_bBlocking) {
        // Taken before Close, whose own socket calls could overwrite the last error.
        const std::string reason = SocketErrorText();
        Close();
        LogPrintf(LOG_MAIN, LOG_ERR, "Failed to connect to server %s, reason %s\n", m_strHost.c_str(),
                  reason.c_str());
        return false;
    }
    return true;
}
