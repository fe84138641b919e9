/*
 * Collects log datagrams from a loopback UDP port on a background thread. The constructor binds
 * the socket and starts the thread, Run appends what arrives under the mutex, and Stop lets it
 * drain the queue and joins it. Count and Received can be called meanwhile, but are final only
 * after Stop.
 */
#include "LogDatagramListener.h"

#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace secretscan {
namespace {

constexpr uint16_t kLogPort = 2323;
constexpr int kBufferBytes = 8 << 20;  // a burst of lines is not dropped before it is read

}  // namespace

bool TakePrivateLoopback()
{
    if (unshare(CLONE_NEWNET) != 0) return false;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    // A new network's loopback starts down; its flags are read first so that IFF_UP is added to
    // them.
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return up;
}

LogDatagramListener::LogDatagramListener()
{
    m_fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_fd < 0) return;
    // The forced size may exceed the system's limit but needs privilege; otherwise the ordinary,
    // capped request is made.
    if (setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &kBufferBytes, sizeof kBufferBytes) != 0)
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &kBufferBytes, sizeof kBufferBytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(kLogPort);
    if (bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(m_fd);
        m_fd = -1;
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

LogDatagramListener::~LogDatagramListener()
{
    // The thread must be joined before its socket is closed.
    Stop();
    if (m_fd >= 0) close(m_fd);
}

void LogDatagramListener::Stop()
{
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

std::string LogDatagramListener::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void LogDatagramListener::Run()
{
    std::vector<char> buffer(65536);
    // What is queued when the stop comes is still read.
    for (bool draining = false;;) {
        pollfd ready{m_fd, POLLIN, 0};
        // The 50 ms wait bounds how late a stop is noticed; once draining, an empty queue ends the
        // loop.
        if (poll(&ready, 1, draining ? 0 : 50) != 1) {
            if (draining) return;
            draining = m_stop.load();
            continue;
        }
        const ssize_t n = recv(m_fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.append(buffer.data(), static_cast<size_t>(n));
        ++m_count;
    }
}

}  // namespace secretscan
