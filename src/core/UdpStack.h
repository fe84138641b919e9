#pragma once
// The module's one UDP sender: a socket connected to one receiver, sending whole datagrams.
#include <cstdint>
#include <string>

#include "windows.h"

class UdpStack {
public:
    enum { MODE_CLOSED = 0, MODE_OPEN = 3 };

    UdpStack();
    UdpStack(const UdpStack&) = delete;
    UdpStack& operator=(const UdpStack&) = delete;
    ~UdpStack() { Close(); }

    // Makes the socket and, when hostPort is not empty, connects it ("host[:port]", port 2323
    // by default). False, with the sender left closed, when any step fails.
    bool Open(const std::string& hostPort);
    // Bytes sent, -1 on a send error, 0 when nothing was sent (never opened, nothing to send).
    int Send(const uint8_t* data, int length);
    void Close();

    int Mode() const { return m_nMode; }
    const sockaddr_in& RemoteAddress() const { return m_remoteAddr; }

private:
    int m_nMode = MODE_CLOSED;
    SOCKET m_socket = INVALID_SOCKET;
    sockaddr_in m_localAddr {};
    sockaddr_in m_remoteAddr {};
};
