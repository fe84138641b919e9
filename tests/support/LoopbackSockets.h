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
