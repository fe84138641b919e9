/*
 * Runs a loopback listener and at most one client socket around a single m_link. Incoming bytes go
 * from poll and recv into the link, which hands them back as frames; outgoing messages are packed,
 * scrambled and then written in full. The link outlives its clients, so Accept tells it about a
 * reconnect and AcceptNewSession about a fresh start. Until one of the two has succeeded, reads
 * and sends fail at once.
 */
#include "peers/TestBattleServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <google/protobuf/message.h>

namespace battlepeer {

uint32_t SessionCheckValue(uint32_t userId, uint32_t loginValue)
{
    // Swaps the upper and lower 16 bits; the sum below wraps at 32 bits. User 0x00010002 with
    // login value 5 gives 0x00010007 ^ 0x00020001 = 0x00030006.
    const uint32_t rotated = (userId << 16) | (userId >> 16);
    return (userId + loginValue) ^ rotated;
}

uint32_t SessionRekeyValue(uint32_t userId, uint32_t loginValue, uint32_t rekeyConstant)
{
    return ((userId ^ loginValue) + rekeyConstant) ^ (userId << 13);
}

TestBattleServer::TestBattleServer(uint32_t loginValue, const TableConstants& tables, uint32_t rekeyConstant)
    : m_loginValue(loginValue),
      m_link([loginValue, rekeyConstant](const PeerConnect& c) {
          return SessionRekeyValue(c.userId, loginValue, rekeyConstant);
      }, tables)
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one, and getsockname reads it back for
    // Port().
    bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    listen(m_listener, 4);
    socklen_t len = sizeof(addr);
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
}

TestBattleServer::~TestBattleServer()
{
    CloseClient();
    if (m_listener >= 0)
        close(m_listener);
}

bool TestBattleServer::Accept(int timeoutMs)
{
    pollfd p {m_listener, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1)
        return false;
    // The earlier client is dropped only once another is waiting, so a time-out leaves it
    // connected.
    CloseClient();
    m_client = accept(m_listener, nullptr, nullptr);
    if (m_client < 0)
        return false;
    const int one = 1;
    setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // The first client meets a link that is already fresh; only later ones need Reconnect.
    if (m_everAccepted)
        m_link.Reconnect();
    m_everAccepted = true;
    return true;
}

bool TestBattleServer::AcceptNewSession(int timeoutMs)
{
    if (!Accept(timeoutMs))
        return false;
    m_link.NewSession();
    return true;
}

bool TestBattleServer::ReadSome(int timeoutMs)
{
    if (m_client < 0)
        return false;
    pollfd p {m_client, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1)
        return false;
    uint8_t buffer[4096];
    const ssize_t n = recv(m_client, buffer, sizeof(buffer), 0);
    if (n <= 0)
        return false;
    return m_link.Receive(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
}

// Frames the link already holds come out before the socket is touched, so one read can serve
// several calls. The time limit applies to each read, not to the whole call: a frame arriving in
// pieces restarts it with every piece.
std::optional<PeerFrame> TestBattleServer::NextFrame(int timeoutMs)
{
    for (;;) {
        if (auto frame = m_link.NextFrame())
            return frame;
        if (!ReadSome(timeoutMs))
            return std::nullopt;
    }
}

bool TestBattleServer::CheckValueMatches() const
{
    const auto& c = m_link.Connect();
    return c && c->checkValue == SessionCheckValue(c->userId, m_loginValue);
}

bool TestBattleServer::SendRaw(std::span<const uint8_t> plain)
{
    // Scrambling works in place, so it is done on a copy and the caller's bytes stay plain.
    std::vector<uint8_t> wire(plain.begin(), plain.end());
    m_link.ScrambleOutgoing(wire);
    return SendWire(wire);
}

bool TestBattleServer::SendWire(std::span<const uint8_t> wire)
{
    if (m_client < 0)
        return false;
    size_t off = 0;
    while (off < wire.size()) {
        // One send may take only part of the bytes, hence the offset. MSG_NOSIGNAL turns a write
        // to a departed client into an error return; otherwise SIGPIPE would end the test process.
        const ssize_t n = send(m_client, wire.data() + off, wire.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

bool TestBattleServer::SendFrame(uint16_t id, std::span<const uint8_t> payload)
{
    const std::vector<uint8_t> frame = PackFrame(id, payload);
    return !frame.empty() && SendRaw(frame);
}

bool TestBattleServer::SendMessage(uint16_t id, const google::protobuf::Message& message)
{
    std::vector<uint8_t> payload(message.ByteSizeLong());
    if (!message.SerializePartialToArray(payload.data(), static_cast<int>(payload.size())))
        return false;
    return SendFrame(id, payload);
}

bool TestBattleServer::SendNavigationFrame(const kqv::Frame& frame)
{
    return SendRaw(kqv::PackFrame(frame));
}

bool TestBattleServer::SendGameFrame(uint16_t id, const google::protobuf::Message& message)
{
    const bool navigation = id >= kqv::kFirstFrameId && id <= kqv::kLastFrameId;
    if (id < 10000 || navigation)
        return false;
    return SendMessage(id, message);
}

bool TestBattleServer::AnswerPing(const PeerFrame& ping)
{
    return ping.id == 1038 && SendFrame(1038, ping.Payload());
}

void TestBattleServer::CloseClient()
{
    if (m_client >= 0)
        close(m_client);
    m_client = -1;
}

void TestBattleServer::ResetClient()
{
    if (m_client >= 0) {
        const linger abort {1, 0};  // a zero linger time sends a reset on close
        setsockopt(m_client, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    }
    CloseClient();
}

// Bytes read here never reach m_link, so NextFrame will not see frames among them. With a limit of
// 0 it only looks at what has already arrived. The client's socket stays open on this side either
// way.
bool TestBattleServer::WaitClientClosed(int timeoutMs)
{
    if (m_client < 0)
        return true;
    pollfd p {m_client, POLLIN, 0};
    uint8_t buffer[4096];
    // Whatever the client still sends is read and dropped until its side ends.
    while (poll(&p, 1, timeoutMs) == 1) {
        const ssize_t n = recv(m_client, buffer, sizeof(buffer), 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return true;
    }
    return false;
}

}  // namespace battlepeer
