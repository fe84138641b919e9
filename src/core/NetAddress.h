#pragma once
// An IPv4 address given as "host" or "host:port" text, resolved on demand.
#include <cstdint>
#include <string>

class NetAddress {
public:
    NetAddress(std::string hostPort, uint16_t defaultPort);

    // Resolves the host once: a dotted quad directly, any other text by a name lookup.
    void Resolve();
    // Resolves, then gives the address as dotted-decimal text.
    std::string ToText();

    uint32_t Address() const { return m_uAddress; }  // network byte order
    uint16_t Port() const { return m_uPort; }        // host byte order
    const std::string& Host() const { return m_strHost; }
    bool IsResolved() const { return m_bResolved; }

private:
    uint32_t m_uAddress = 0;
    uint16_t m_uPort = 0;
    std::string m_strHost;
    bool m_bResolved = false;
};

// Four decimal numbers below 256 separated by single dots, the first and the last not 0,
// nothing before or after. On true, *address (when given) gets it in network byte order.
bool IsDottedQuad(const char* text, uint32_t* address);
