#pragma once
// Listeners on the loopback address with ports the system picks, so that parallel runs
// never collide, and a capture of the log's file output.
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "windows.h"

namespace gctest {

inline sockaddr_in LoopbackAddress(uint16_t port)
{
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    return addr;
}

inline uint16_t BoundPort(int fd)
{
    sockaddr_in addr {};
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

// A socket bound to 127.0.0.1 on a free port: UDP receiver or TCP listener.
class LoopbackSocket {
public:
    explicit LoopbackSocket(int type)
    {
        m_fd = socket(AF_INET, type, 0);
        sockaddr_in addr = LoopbackAddress(0);
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        if (type == SOCK_STREAM)
            listen(m_fd, 8);
        m_port = BoundPort(m_fd);
    }
    ~LoopbackSocket() { Close(); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    void Close()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }
    int Fd() const { return m_fd; }
    uint16_t Port() const { return m_port; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }

    bool WaitReadable(int timeoutMs) const
    {
        pollfd p {m_fd, POLLIN, 0};
        return poll(&p, 1, timeoutMs) == 1;
    }
    // One datagram, or nothing when none arrives in time.
    std::optional<std::vector<uint8_t>> Receive(int timeoutMs = 5000) const
    {
        if (!WaitReadable(timeoutMs))
            return std::nullopt;
        std::vector<uint8_t> buffer(65536);
        const ssize_t n = recv(m_fd, buffer.data(), buffer.size(), 0);
        if (n < 0)
            return std::nullopt;
        buffer.resize(static_cast<size_t>(n));
        return buffer;
    }
    // Accepts one connection (TCP), -1 when none comes in time.
    int Accept(int timeoutMs = 5000) const
    {
        if (!WaitReadable(timeoutMs))
            return -1;
        return accept(m_fd, nullptr, nullptr);
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// A loopback port nothing listens on, so a connect to it is refused at once. The port stays bound
// (never listening) for the life of the test process, so no other listener or outgoing
// connection of a busy machine can take it meanwhile.
inline uint16_t RefusingPort()
{
    static const uint16_t port = [] {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = LoopbackAddress(0);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        return BoundPort(fd);
    }();
    return port;
}

// A listener that never accepts, its queue filled by one connection: further connects to its
// port wait for an answer that never comes, without any network beyond the loopback.
class UnansweredListener {
public:
    UnansweredListener()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = LoopbackAddress(0);
        bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(m_listener, 0);
        m_port = BoundPort(m_listener);
        m_filler = socket(AF_INET, SOCK_STREAM, 0);
        addr = LoopbackAddress(m_port);
        m_filled = connect(m_filler, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    ~UnansweredListener()
    {
        close(m_filler);
        close(m_listener);
    }
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    // False when the queue could not be filled, and a connect might still be answered.
    bool Filled() const { return m_filled; }
    uint16_t Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    uint16_t m_port = 0;
    bool m_filled = false;
};

inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gctest-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_path = mkdtemp(buffer.data());
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace gctest
