#pragma once
// A battle server on the loopback address for tests: one client at a time, the client's
// stream unscrambled and cut by BattlePeerLink, frames scripted by the test. Blocking reads
// with time limits, so a test never hangs on a client that went quiet.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kqv_frames.h"
#include "peers/BattlePeerLink.h"

namespace google::protobuf {
class Message;
}

namespace battlepeer {

// The session values both sides derive from the user id and the login value.
constexpr uint32_t kRekeyConstant = 0x6B43A9B5u;
uint32_t SessionCheckValue(uint32_t userId, uint32_t loginValue);
uint32_t SessionRekeyValue(uint32_t userId, uint32_t loginValue, uint32_t rekeyConstant = kRekeyConstant);

class TestBattleServer {
public:
    // A deployment may run other table constants and another re-key constant; the server is
    // then given the same ones its clients use.
    explicit TestBattleServer(uint32_t loginValue, const TableConstants& tables = TableConstants(),
                              uint32_t rekeyConstant = kRekeyConstant);
    ~TestBattleServer();
    TestBattleServer(const TestBattleServer&) = delete;
    TestBattleServer& operator=(const TestBattleServer&) = delete;

    uint16_t Port() const { return m_port; }

    // Takes the next client. A later client is a reconnect: the link keeps its tables.
    bool Accept(int timeoutMs = 5000);
    // Takes the next client as a new session: one that made its link afresh (a new battle link
    // object on the client's side), so the tables start over as well.
    bool AcceptNewSession(int timeoutMs = 5000);
    // The next frame the client sent (the connect record first); nothing on a time-out, a
    // closed connection or a refused stream.
    std::optional<PeerFrame> NextFrame(int timeoutMs = 5000);
    // The session's connect record once it has been read, and whether its check value is right.
    const std::optional<PeerConnect>& ConnectRecord() const { return m_link.Connect(); }
    bool CheckValueMatches() const;

    bool SendFrame(uint16_t id, std::span<const uint8_t> payload);
    bool SendMessage(uint16_t id, const google::protobuf::Message& message);
    // The navigation library's own frames (announcements, moves, stops, notices, clock asks).
    bool SendNavigationFrame(const kqv::Frame& frame);
    // A lock-step game message: ids of 10000 and above outside the navigation range, which the
    // client parks until its frame comes. False, sending nothing, for any other id.
    bool SendGameFrame(uint16_t id, const google::protobuf::Message& message);
    // Plain bytes of any shape, scrambled as the next part of the stream and written whole.
    bool SendRaw(std::span<const uint8_t> plain);
    // Bytes already scrambled by the caller (through Link()), written as they are: lets a
    // benchmark replay one stream whose length is a whole keystream period.
    bool SendWire(std::span<const uint8_t> wire);
    // Sends a ping request back as the reply, Time and all.
    bool AnswerPing(const PeerFrame& ping);

    void CloseClient();
    // Drops the client with a reset instead of an orderly close.
    void ResetClient();
    // True once the client has closed its side (end of stream or reset).
    bool WaitClientClosed(int timeoutMs = 5000);

    BattlePeerLink& Link() { return m_link; }

private:
    bool ReadSome(int timeoutMs);

    uint32_t m_loginValue;
    int m_listener = -1;
    int m_client = -1;
    uint16_t m_port = 0;
    bool m_everAccepted = false;
    BattlePeerLink m_link;
};

}  // namespace battlepeer
