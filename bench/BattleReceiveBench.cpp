// The battle receive path: scrambled loopback bytes to queued frames, against a plain loopback
// read of the same bytes by a thread of the same shape (wait, receive, count).
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "network/BattleHandshake.h"
#include "network/NetworkManager.h"
#include "peers/TestBattleServer.h"

namespace {

constexpr uint32_t kUser = 77;
constexpr uint32_t kLogin = 0x2468ACE0;
// Two whole keystream periods, so the one scrambled copy stays valid on every replay.
constexpr int kStreamBytes = 2 * 65536;

std::vector<uint8_t> PlainStream(int frameBytes)
{
    std::vector<uint8_t> stream;
    const int frames = kStreamBytes / frameBytes;
    for (int n = 0; n < frames; ++n) {
        const std::vector<uint8_t> payload(static_cast<size_t>(frameBytes - 4), static_cast<uint8_t>(n));
        const auto frame = battlepeer::PackFrame(static_cast<uint16_t>(2000 + n % 50), payload);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

void BM_BattleReceivePath(benchmark::State& state)
{
    const int frameBytes = static_cast<int>(state.range(0));
    battlepeer::TestBattleServer server(kLogin);
    NetworkManager manager;
    if (ConnectBattleServer(manager, "127.0.0.1", server.Port(), kUser, kLogin) != BATTLE_CONNECTED ||
        !server.Accept() || !server.NextFrame()) {
        state.SkipWithError("no battle session");
        return;
    }
    std::vector<uint8_t> wire = PlainStream(frameBytes);
    server.Link().ScrambleOutgoing(wire);  // a whole number of periods: the stream state is unchanged
    const size_t framesPerStream = wire.size() / static_cast<size_t>(frameBytes);
    size_t checksum = 0;
    for (auto _ : state) {
        server.SendWire(wire);
        size_t got = 0;
        while (got < framesPerStream) {
            // The main tick drains once per frame; draining in a tight loop here would only
            // fight the receive thread for the lock.
            std::this_thread::yield();
            manager.DispatchFrames([&](const NetFrame& f) {
                ++got;
                checksum += f.id;
            });
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * framesPerStream));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}

void BM_PlainLoopbackRead(benchmark::State& state)
{
    const int frameBytes = static_cast<int>(state.range(0));
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    listen(listener, 1);
    socklen_t len = sizeof(addr);
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1, rcv = 65536;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    setsockopt(client, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof(rcv));
    connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    const int server = accept(listener, nullptr, nullptr);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));

    std::atomic<size_t> received{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::vector<uint8_t> buffer(NetworkManager::kReceiveBufferSize);
        while (!stop.load()) {
            pollfd p {client, POLLIN, 0};
            if (poll(&p, 1, NetworkManager::kWaitMs) != 1)
                continue;
            const ssize_t n = recv(client, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            received.fetch_add(static_cast<size_t>(n), std::memory_order_release);
        }
    });
    const std::vector<uint8_t> wire = PlainStream(frameBytes);
    const size_t framesPerStream = wire.size() / static_cast<size_t>(frameBytes);
    size_t expected = 0;
    for (auto _ : state) {
        for (size_t off = 0; off < wire.size();) {
            const ssize_t n = send(server, wire.data() + off, wire.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            off += static_cast<size_t>(n);
        }
        expected += wire.size();
        while (received.load(std::memory_order_acquire) < expected)
            std::this_thread::yield();
    }
    stop = true;
    shutdown(client, SHUT_RDWR);
    reader.join();
    close(server);
    close(client);
    close(listener);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * framesPerStream));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}

}  // namespace

BENCHMARK(BM_BattleReceivePath)->Arg(16)->Arg(128)->Arg(1024)->UseRealTime();
BENCHMARK(BM_PlainLoopbackRead)->Arg(16)->Arg(128)->Arg(1024)->UseRealTime();
