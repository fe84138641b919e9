// The battle receive path: scrambled loopback bytes to frames handed out by the drain, against a
// plain blocking read of the same bytes from a loopback socket with the same options, written by
// the same sending loop, with nothing else on the reading side. The two run alternately, round by
// round, in one process, each first every other round; each round streams 4 MiB through each.
// "ratio" is the median over the rounds of plain time over path time (1 = as fast as the plain
// read), beside the median wall times of both. Wall time, since the path's work is spread over
// the receive thread and the draining thread.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

// A loopback pair with the battle link's socket options on the reading side. A round is the
// plain read the path is measured against: a sender thread writes the bytes the way the test
// server does, and the measuring thread does nothing but blocking reads of the link's read size
// until all of them are in.
class PlainLoopback {
public:
    PlainLoopback()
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
    }
    ~PlainLoopback()
    {
        close(m_server);
        close(m_client);
    }
    PlainLoopback(const PlainLoopback&) = delete;
    PlainLoopback& operator=(const PlainLoopback&) = delete;

    bool Ready() const { return m_client >= 0 && m_server >= 0; }

    // Seconds from the sender's start to the last byte read.
    double Round(const std::vector<uint8_t>& wire)
    {
        const auto start = Clock::now();
        std::thread sender([&] { SendAllBytes(m_server, wire); });
        for (size_t got = 0; got < wire.size();) {
            const ssize_t n = recv(m_client, m_buffer.data(), m_buffer.size(), 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        const auto end = Clock::now();
        sender.join();
        benchmark::DoNotOptimize(m_buffer.data());
        return std::chrono::duration<double>(end - start).count();
    }

private:
    int m_client = -1;
    int m_server = -1;
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(NetworkManager::kReceiveBufferSize);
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
    PlainLoopback plain;
    if (!plain.Ready()) {
        state.SkipWithError("no loopback pair");
        return;
    }
    const std::vector<uint8_t> stream = PlainStream(frameBytes);
    std::vector<uint8_t> wire = stream;
    server.Link().ScrambleOutgoing(wire);  // whole periods: the stream state is unchanged
    size_t framesPerStream = 0;
    for (size_t off = 0; off < stream.size(); off += static_cast<size_t>(stream[off] | stream[off + 1] << 8))
        ++framesPerStream;

    size_t checksum = 0;
    const auto pathRound = [&] {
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
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        sender.join();
        return seconds;
    };

    std::vector<double> ratios, pathTimes, plainTimes;
    for (auto _ : state) {
        // Each goes first every other round, so neither always meets the caches the other warmed.
        const bool plainFirst = ratios.size() % 2 == 0;
        double plainSeconds = plainFirst ? plain.Round(wire) : 0;
        const double pathSeconds = pathRound();
        if (!plainFirst)
            plainSeconds = plain.Round(wire);
        state.SetIterationTime(pathSeconds);
        ratios.push_back(plainSeconds / pathSeconds);
        pathTimes.push_back(pathSeconds * 1e3);
        plainTimes.push_back(plainSeconds * 1e3);
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["ratio"] = Median(ratios);
    state.counters["path_ms"] = Median(pathTimes);
    state.counters["plain_ms"] = Median(plainTimes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
}

}  // namespace

BENCHMARK(BM_BattleReceiveVsPlainRead)->Arg(16)->Arg(128)->Arg(1024)->Iterations(15)->UseManualTime();
