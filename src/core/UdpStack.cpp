/*
 * Owns one IPv4 datagram socket and sends through it to a fixed peer. Open always closes the
 * previous socket first, then creates a new one and, given an address, resolves and connects it;
 * Send works only after that and reports its outcome as a byte count.
 */
#include "core/UdpStack.h"

#include <cerrno>

#include "core/Log.h"
#include "core/Connection.h"
#include "core/NetAddress.h"

namespace {
constexpr uint16_t kDefaultPort = 2323;
}

UdpStack::UdpStack()
{
    m_localAddr.sin_family = AF_INET;
    m_localAddr.sin_addr.s_addr = htonl(INADDR_ANY);
    m_localAddr.sin_port = 0;
    m_remoteAddr.sin_family = AF_INET;
}

void UdpStack::Close()
{
    if (m_socket != INVALID_SOCKET)
        closesocket(m_socket);
    m_socket = INVALID_SOCKET;
    m_nMode = MODE_CLOSED;
}

bool UdpStack::Open(const std::string& hostPort)
{
    Close();
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0) {
        LogPrintf(LOG_NETWORK, LOG_ERR, "UdpStack during socket create %s", SocketErrorText().c_str());
        return false;
    }
    // Stored before the address steps, so that Close on their failure paths releases the
    // descriptor.
    m_socket = static_cast<SOCKET>(fd);
    m_nMode = MODE_OPEN;
    if (hostPort.empty())
        return true;

    NetAddress address(hostPort, kDefaultPort);
    address.Resolve();
    if (!address.IsResolved()) {
        Close();
        return false;
    }
    m_remoteAddr.sin_family = AF_INET;
    m_remoteAddr.sin_addr.s_addr = address.Address();
    m_remoteAddr.sin_port = htons(address.Port());
    // Connecting a UDP socket exchanges no packets; it only fixes the peer, which lets Send omit
    // the address.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&m_remoteAddr), sizeof(m_remoteAddr)) != 0) {
        LogPrintf(LOG_NETWORK, LOG_ERR, "UdpStack during socket connect %s", SocketErrorText().c_str());
        Close();
        return false;
    }
    return true;
}

int UdpStack::Send(const uint8_t* data, int length)
{
    if (m_nMode == MODE_CLOSED || m_nMode == 2 || m_socket == INVALID_SOCKET || !data || length <= 0)
        return 0;
    if (!WaitSocket(m_socket, true, false, -1))
        return 0;
    ssize_t n;
    do {
        // A signal can interrupt the call before anything is sent, so EINTR repeats it.
        n = send(static_cast<int>(m_socket), data, static_cast<size_t>(length), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int>(n);
}
