/*
 * Splits host text from an optional port at construction and defers the name lookup until Resolve
 * or ToText needs the address. A successful result is kept through m_bResolved; a failed lookup
 * leaves the address at 0 and is tried again on the next call. Failures go to the network log
 * rather than being thrown or returned.
 */
#include "core/NetAddress.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"
#include "windows.h"

namespace {

// The leading decimal digits of text as a port; 0 when there are none or the value is no port.
int ParsePort(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        if (value > 65535)
            return 0;  // cut off before it overflows
    }
    return negative ? 0 : static_cast<int>(value);
}

}  // namespace

NetAddress::NetAddress(std::string hostPort, uint16_t defaultPort) : m_uPort(defaultPort)
{
    const size_t colon = hostPort.find(':');
    if (colon == std::string::npos) {
        m_strHost = std::move(hostPort);
        return;
    }
    m_strHost = hostPort.substr(0, colon);
    const int port = ParsePort(hostPort.c_str() + colon + 1);
    // Port texts such as "0", "-5" or "70000" all parse to 0, so the default from the initialiser
    // stays in force.
    if (port != 0)
        m_uPort = static_cast<uint16_t>(port);
    else
        LogPrintf(LOG_NETWORK, LOG_ERR, "Incorrect Port");
}

void NetAddress::Resolve()
{
    if (m_bResolved)
        return;
    uint32_t address = 0;
    if (!IsDottedQuad(m_strHost.c_str(), &address)) {
        // The reentrant lookup: the login thread and the main thread may resolve at once.
        addrinfo hints {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        if (m_strHost.empty() || getaddrinfo(m_strHost.c_str(), nullptr, &hints, &result) != 0 || !result) {
            if (result)
                freeaddrinfo(result);
            LogPrintf(LOG_NETWORK, LOG_ERR, "gethostbyname error: %s", m_strHost.c_str());
            return;
        }
        // Already in network byte order, as IsDottedQuad also delivers it, so both paths store the
        // same form.
        address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
        freeaddrinfo(result);
    }
    m_uAddress = address;
    m_bResolved = true;
}

std::string NetAddress::ToText()
{
    Resolve();
    in_addr in {};
    in.s_addr = m_uAddress;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in, text, sizeof(text));
    return text;
}

bool IsDottedQuad(const char* text, uint32_t* address)
{
    if (!text || *text == '\0' || *text == '\t' || *text == ' ')
        return false;
    unsigned long parts[4] = {};
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != '.')
                return false;
            ++p;
        }
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
        unsigned long value = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
            value = value * 10 + static_cast<unsigned long>(*p - '0');
            // Tested after each digit, so value cannot overflow however long the run is. Digits
            // count as decimal even after a leading zero: "010" is 10.
            if (value > 255)
                return false;
        }
        parts[i] = value;
    }
    if (*p != '\0' || parts[0] == 0 || parts[3] == 0)
        return false;
    if (address)
        *address = htonl(static_cast<uint32_t>((parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3]));
    return true;
}
