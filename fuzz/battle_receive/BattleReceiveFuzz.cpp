// The battle receive path as it runs: the real handshake over loopback, then the input as the
// server's byte stream, scrambled as a server scrambles it and written in chunks of the sizes the
// input gives, read by the receive thread (unscrambled, cut, queued), drained by the main tick's
// dispatch into the world's message parser (navigation frames to the navigation map, lock-step
// frames parked and then played, the others decoded for the scripts, whose handler reads them).
//
// Input: byte 0 = n (0..15 chunk sizes), then n little-endian 16-bit chunk sizes (0 means 1),
// used in turn for the first 31 writes; the rest is the stream.
// Oracle: the frames handed out are 4 to 1024 bytes long and are exactly the whole frames at the
// front of the stream, in order, up to the first length outside 4..1024 or the cut-off tail.
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <linux/sockios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <sched.h>
#include <string>
#include <vector>

#include "FuzzHarness.h"
#include "FuzzWorld.h"
#include "Ludrack/world/GameObj.h"
#include "network/BattleHandshake.h"
#include "network/CMessageParse.h"
#include "network/FixedRecords.h"
#include "network/FrameHeader.h"
#include "network/LinkScrambler.h"
#include "network/NetworkManager.h"

namespace {

constexpr uint32_t kUser = 0x0BADCAFE;
constexpr uint32_t kLogin = 0x2468ACE0;
constexpr size_t kMaxChunkSizes = 16;
// Writes of one input; the rest of the stream goes in the last. Each waits a little for the
// receive thread, and the harness's own waiting must stay far below the time bound.
constexpr size_t kMaxWrites = 32;

int g_listener = -1;
uint16_t g_port = 0;

// A walkable 4 x 4 mask, so that the navigation map exists and takes the navigation frames.
constexpr char kMask[] =
    "0 0 100 4 4\n"
    "0 0 1\n1 0 1\n2 0 1\n3 0 1\n0 1 1\n1 1 1\n2 1 1\n3 1 1\n"
    "0 2 1\n1 2 1\n2 2 1\n3 2 1\n0 3 1\n1 3 1\n2 3 1\n3 3 1\n";

struct Frame {
    uint16_t length;
    uint16_t id;
    std::vector<uint8_t> bytes;
    bool operator==(const Frame&) const = default;
};

// The whole frames at the front of the stream, as the link is defined: a length field outside
// 4..1024 ends the stream, as does a frame not all there.
std::vector<Frame> ExpectedFrames(const std::vector<uint8_t>& stream)
{
    std::vector<Frame> frames;
    size_t at = 0;
    while (stream.size() - at >= 4) {
        const uint16_t length = static_cast<uint16_t>(stream[at] | stream[at + 1] << 8);
        const uint16_t id = static_cast<uint16_t>(stream[at + 2] | stream[at + 3] << 8);
        if (length < 4 || length > 1024 || length > stream.size() - at) break;
        frames.push_back({length, id, std::vector<uint8_t>(stream.begin() + at, stream.begin() + at + length)});
        at += length;
    }
    return frames;
}

bool ReadExactly(int fd, size_t count)
{
    std::vector<uint8_t> buffer(count);
    size_t got = 0;
    while (got < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) return false;
        const ssize_t n = recv(fd, buffer.data() + got, count - got, 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Writes the bytes and waits until the peer's system has taken them, so that the receive
// thread meets them as a read of their own more often than not.
bool WriteChunk(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    // At most a few milliseconds: on a busy machine each yield may give the processor away for
    // a whole time slice.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
    int unsent = 0;
    while (ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent > 0 && std::chrono::steady_clock::now() < deadline)
        sched_yield();
    sched_yield();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartHarness();
    fuzz::StartScriptWorld();
    fuzz::WriteWorkFile("data/fuzz/navgrid.mask", kMask);
    g_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (bind(g_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(g_listener, 4) != 0 ||
        getsockname(g_listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        fuzz::Finding("no loopback listener");
    g_port = ntohs(addr.sin_port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    fuzz::InputReader in(data, size);
    std::vector<size_t> chunks(in.Byte() % kMaxChunkSizes);
    for (size_t& chunk : chunks) chunk = std::max<size_t>(in.U16(), 1);
    const std::string_view rest = in.Rest();
    const std::vector<uint8_t> stream(rest.begin(), rest.end());

    CGameObj* world = CGameObj::Instance();
    world->m_strMaskPath = "data/fuzz/navgrid.mask";
    world->RtsMapInit();
    NetworkManager* network = GetNetworkManager();
    if (ConnectBattleServer(*network, "127.0.0.1", g_port, kUser, kLogin) != BATTLE_CONNECTED)
        fuzz::Finding("the battle link did not connect");
    const int server = accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (server < 0 || !ReadExactly(server, CMsgConnect::kSize)) fuzz::Finding("no connect record");

    // The server's side of the scrambled stream: the module reads it with fresh receive tables.
    ScramblerState scrambler = MakeScramblerState();
    std::vector<uint8_t> wire = stream;
    ScrambleBuffer(scrambler, wire);
    size_t at = 0;
    for (size_t n = 0; at < wire.size(); ++n) {
        const size_t chunk = chunks.empty() || n + 1 == kMaxWrites ? wire.size() - at
                                                                   : std::min(chunks[n % chunks.size()], wire.size() - at);
        if (!WriteChunk(server, wire.data() + at, chunk)) break;
        at += chunk;
    }
    shutdown(server, SHUT_WR);
    // The receive loop ends at the server's end of the stream (or at a length out of range).
    while (network->IsRunning()) {
        pollfd p{server, POLLIN, 0};
        poll(&p, 1, 1);
    }

    std::vector<Frame> handed;
    network->DispatchFrames([&](const NetFrame& frame) {
        fuzz::Check(IsValidFrameLength(frame.length), "a frame outside 4..1024 bytes was handed out");
        handed.push_back({frame.length, frame.id, std::vector<uint8_t>(frame.data, frame.data + frame.length)});
        if (CMessageParse* parse = WorldMessageParse()) parse->ReceiveMessage(&frame);
    });
    fuzz::Check(handed == ExpectedFrames(stream), "the frames handed out are the stream's whole frames in order");
    // The parked lock-step frames are played as their frame comes.
    world->ProcessQueuedMessages(0xFFFFFFFFu);
    world->ClearParkedFrames();

    close(server);
    DestroyNetworkManager();
    world->RtsMapDestroy();
    return 0;
}
