#pragma once
// A TCP client link: the server given as "host" or "host:port" text, and a fresh
// Connection made by each Connect.
#include <cstdint>
#include <string>

#include "core/Connection.h"

class ServerLink {
public:
    ServerLink() = default;
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;
    ~ServerLink() { Close(); }

    // Drops the current connection and stores the server; port is used when the text has none.
    void SetServer(std::string host, int16_t port, bool blocking);
    bool Connect();
    // Closes the current connection's socket and lets it go.
    void Close();

    const ref_ptr<Connection>& GetConnection() const { return m_pConnection; }
    const std::string& Host() const { return m_strHost; }
    int16_t Port() const { return m_nPort; }
    bool IsBlocking() const { return m_bBlocking; }

private:
    ref_ptr<Connection> m_pConnection;
    std::string m_strHost;
    int16_t m_nPort = -1;
    bool m_bBlocking = true;
};
