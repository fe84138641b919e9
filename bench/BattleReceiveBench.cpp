// The battle receive path: scrambled loopback bytes to frames handed out by the drain, against a
// plain blocking read of the same bytes from a loopback socket with the same options, written by
// the same sending loop, with nothing else on the reading side. The two run alternately, round by
// round, in one process, each first every other round; each round streams 4 MiB through each.
// "ratio" is the median over the rounds of plain time over path time (1 = as fast as the plain
// read), beside the median wall times of both: wall time, since the path's work is spread over
// the receive thread and the draining thread. "cpu_ratio" sets the plain reader's CPU time
// against the receive thread's alone (the drain's is not in it); it leaves out the waits for a
// processor that a loaded machine adds to both wall times.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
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

// The ids of this process's threads.
std::set<long> Threads()
{
    std::set<long> ids;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ids.insert(std::atol(entry->d_name));
        closedir(dir);
    }
    return ids;
}

// Milliseconds of CPU time a thread of this process has had, from the scheduler's statistics
// (the clock the thread itself would read with CLOCK_THREAD_CPUTIME_ID).
double ThreadCpuMs(long id)
{
    std::ifstream in("/proc/self/task/" + std::to_string(id) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e6;
}

double OwnCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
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

    // Seconds from the sender's start to the last byte read; the reading thread's CPU time in cpuMs.
    double Round(const std::vector<uint8_t>& wire, double& cpuMs)
    {
        const double cpuStart = OwnCpuMs();
        const auto start = Clock::now();
        std::thread sender([&] { SendAllBytes(m_server, wire); });
        for (size_t got = 0; got < wire.size();) {
            const ssize_t n = recv(m_client, m_buffer.data(), m_buffer.size(), 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        const auto end = Clock::now();
        cpuMs = OwnCpuMs() - cpuStart;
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
    const std::set<long> before = Threads();
    if (ConnectBattleServer(manager, "127.0.0.1", server.Port(), kUser, kLogin) != BATTLE_CONNECTED ||
        !server.Accept() || !server.NextFrame()) {
        state.SkipWithError("no battle session");
        return;
    }
    // The one thread the handshake started is the receive thread.
    std::set<long> started = Threads();
    for (const long id : before)
        started.erase(id);
    const long receiveThread = started.size() == 1 ? *started.begin() : -1;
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
    const auto pathRound = [&](double& cpuMs) {
        size_t got = 0;
        const double cpuStart = receiveThread < 0 ? 0 : ThreadCpuMs(receiveThread);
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
        cpuMs = receiveThread < 0 ? 0 : ThreadCpuMs(receiveThread) - cpuStart;
        sender.join();
        return seconds;
    };

    std::vector<double> ratios, pathTimes, plainTimes, cpuRatios, pathCpu, plainCpu;
    for (auto _ : state) {
        // Each goes first every other round, so neither always meets the caches the other warmed.
        const bool plainFirst = ratios.size() % 2 == 0;
        double plainMs = 0;
        double pathMs = 0;
        double plainSeconds = plainFirst ? plain.Round(wire, plainMs) : 0;
        const double pathSeconds = pathRound(pathMs);
        if (!plainFirst)
            plainSeconds = plain.Round(wire, plainMs);
        state.SetIterationTime(pathSeconds);
        ratios.push_back(plainSeconds / pathSeconds);
        pathTimes.push_back(pathSeconds * 1e3);
        plainTimes.push_back(plainSeconds * 1e3);
        cpuRatios.push_back(pathMs > 0 ? plainMs / pathMs : 0);
        pathCpu.push_back(pathMs);
        plainCpu.push_back(plainMs);
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["ratio"] = Median(ratios);
    state.counters["path_ms"] = Median(pathTimes);
    state.counters["plain_ms"] = Median(plainTimes);
    if (receiveThread >= 0) {
        state.counters["cpu_ratio"] = Median(cpuRatios);
        state.counters["recv_cpu_ms"] = Median(pathCpu);
        state.counters["plain_cpu_ms"] = Median(plainCpu);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
}

}  // namespace

BENCHMARK(BM_BattleReceiveVsPlainRead)->Arg(16)->Arg(128)->Arg(1024)->Iterations(15)->UseManualTime();
