#pragma once
// The log server the module sends its datagrams to (UDP 127.0.0.1:2323): keeps every datagram
// that arrives until it is stopped. Port 2323 is fixed, so a run that needs the datagrams of one
// host alone first takes a private loopback (TakePrivateLoopback).
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace secretscan {

// Moves this process (and the children it starts later) into a network of its own with only a
// loopback device; false, changing nothing, where the system does not allow it. Call it before
// any thread starts.
bool TakePrivateLoopback();

class LogDatagramListener {
public:
    LogDatagramListener();
    ~LogDatagramListener();
    LogDatagramListener(const LogDatagramListener&) = delete;
    LogDatagramListener& operator=(const LogDatagramListener&) = delete;

    // False when the port could not be bound (another listener holds it).
    bool Listening() const { return m_fd >= 0; }
    // Stops listening; the datagrams received stay.
    void Stop();
    size_t Count() const { return m_count.load(); }
    // Every datagram received, one after the other.
    std::string Received() const;

private:
    void Run();

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_count{0};
    mutable std::mutex m_mutex;
    std::string m_received;
    std::thread m_thread;
};

}  // namespace secretscan
