// The battle receive path: scrambled loopback bytes to frames handed out by the drain, against a
// plain loopback read of the same bytes (a thread that waits, receives into a buffer and counts).
// The two run alternately, round by round, in one process; each round streams 4 MiB through
// each, and the counters give the path's throughput as a share of the plain read's.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "network/BattleHandshake.h"
#include "network/NetworkManager.h"
#include "peers/TestBattleServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kUser = 77;
constexpr uint32_t kLogin = 0x2468ACE0;
// A whole number of keystream periods, so the one scrambled copy stays valid on every replay.
constexpr size_t kStreamBytes = 4u << 20;

std::vector<uint8_t> PlainStream(int frameBytes)
{
    std::vector<uint8_t> stream;
    stream.reserve(kStreamBytes);
    for (size_t n = 0; stream.size() + static_cast<size_t>(frameBytes) <= kStreamBytes; ++n) {
        const std::vector<uint8_t> payload(static_cast<size_t>(frameBytes - 4), static_cast<uint8_t>(n));
        const auto frame = battlepeer::PackFrame(static_cast<uint16_t>(2000 + n % 50), payload);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // Pads to the period with one last frame when the frame size does not divide it.
    if (const size_t rest = kStreamBytes - stream.size(); rest >= 4) {
        const auto frame = battlepeer::PackFrame(2999, std::vector<uint8_t>(rest - 4, 0));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

void SendAllBytes(int fd, const std::vector<uint8_t>& bytes)
{
    for (size_t off = 0; off < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        off += static_cast<size_t>(n);
    }
}

// A loopback pair with the battle link's socket options on the reading side, and a reader
// thread that only receives and counts.
class PlainReader {
public:
    PlainReader()
    {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(listener, 1);
        socklen_t len = sizeof(addr);
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_client = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1, rcv = 65536, snd = 32768;
        setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        setsockopt(m_client, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof(rcv));
        setsockopt(m_client, SOL_SOCKET, SO_SNDBUF, &snd, sizeof(snd));
        connect(m_client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        m_server = accept(listener, nullptr, nullptr);
        setsockopt(m_server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        close(listener);
        m_reader = std::thread([this] { Read(); });
    }
    ~PlainReader()
    {
        m_stop = true;
        shutdown(m_client, SHUT_RDWR);
        m_reader.join();
        close(m_server);
        close(m_client);
    }
    // Seconds from the first byte sent to the last byte received.
    double Round(const std::vector<uint8_t>& wire)
    {
        const size_t expected = m_received.load() + wire.size();
        const auto start = Clock::now();
        std::thread sender([&] { SendAllBytes(m_server, wire); });
        while (m_received.load(std::memory_order_acquire) < expected)
            std::this_thread::yield();
        const auto end = Clock::now();
        sender.join();
        return std::chrono::duration<double>(end - start).count();
    }

private:
    void Read()
    {
        std::vector<uint8_t> buffer(NetworkManager::kReceiveBufferSize);
        while (!m_stop.load()) {
            pollfd p {m_client, POLLIN, 0};
            if (poll(&p, 1, NetworkManager::kWaitMs) != 1)
                continue;
            const ssize_t n = recv(m_client, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            m_received.fetch_add(static_cast<size_t>(n), std::memory_order_release);
        }
    }

    int m_client = -1;
    int m_server = -1;
    std::atomic<size_t> m_received{0};
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_BattleReceiveVsPlainRead(benchmark::State& state)
{
    const int frameBytes = static_cast<int>(state.range(0));
    battlepeer::TestBattleServer server(kLogin);
    NetworkManager manager;
    if (ConnectBattleServer(manager, "127.0.0.1", server.Port(), kUser, kLogin) != BATTLE_CONNECTED ||
        !server.Accept() || !server.NextFrame()) {
        state.SkipWithError("no battle session");
        return;
    }
    PlainReader plain;
    const std::vector<uint8_t> stream = PlainStream(frameBytes);
    std::vector<uint8_t> wire = stream;
    server.Link().ScrambleOutgoing(wire);  // whole periods: the stream state is unchanged
    size_t framesPerStream = 0;
    for (size_t off = 0; off < stream.size(); off += static_cast<size_t>(stream[off] | stream[off + 1] << 8))
        ++framesPerStream;

    std::vector<double> ratios, pathRates, plainRates;
    size_t checksum = 0;
    for (auto _ : state) {
        const double plainSeconds = plain.Round(stream);
        size_t got = 0;
        const auto start = Clock::now();
        std::thread sender([&] { server.SendWire(wire); });
        while (got < framesPerStream) {
            // The main tick drains once per frame; a tight loop would only fight for the lock.
            std::this_thread::yield();
            manager.DispatchFrames([&](const NetFrame& f) {
                ++got;
                checksum += f.id;
            });
        }
        const double pathSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        sender.join();
        state.SetIterationTime(pathSeconds);
        ratios.push_back(plainSeconds / pathSeconds);
        pathRates.push_back(static_cast<double>(kStreamBytes) / pathSeconds / (1 << 20));
        plainRates.push_back(static_cast<double>(kStreamBytes) / plainSeconds / (1 << 20));
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["ratio_median"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["path_MiBps"] = Median(pathRates);
    state.counters["plain_MiBps"] = Median(plainRates);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
}

}  // namespace

BENCHMARK(BM_BattleReceiveVsPlainRead)->Arg(16)->Arg(128)->Arg(1024)->Iterations(15)->UseManualTime();
