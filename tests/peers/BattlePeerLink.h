#pragma once
// The battle server's side of the battle link, for tests: unscrambles what the client sends
// (re-keying after the 28-byte connect record, as the client does with its send tables), cuts
// frames, and scrambles what the server sends. It shares nothing with the module's own link code.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace battlepeer {

constexpr size_t kHeaderBytes = 4;
constexpr size_t kMaxFrameBytes = 1024;
constexpr size_t kConnectBytes = 28;
constexpr uint16_t kConnectId = 1052;
constexpr uint16_t kTickId = 10022;

// Seeds and polynomial coefficients of the two keystream tables, element n + 1 being
// e * (m * e + a) + b (mod 256) of element e. Protocol constants shared with the client.
struct TableConstants {
    uint8_t seed1 = 0x5A, m1 = 0x26, a1 = 0x8B, b1 = 0x3D;
    uint8_t seed2 = 0xC3, m2 = 0x4E, a2 = 0x3B, b2 = 0x71;
};

// One direction's keystream state.
class PeerCipher {
public:
    explicit PeerCipher(const TableConstants& c = TableConstants());
    void Apply(std::span<uint8_t> bytes);
    void Rekey(uint32_t k);
    void ResetIndices() { m_i = m_j = 0; }
    int I() const { return m_i; }
    int J() const { return m_j; }
    uint8_t T1(int n) const { return m_t1[n]; }
    uint8_t T2(int n) const { return m_t2[n]; }

private:
    uint8_t m_t1[256];
    uint8_t m_t2[256];
    int m_i = 0;
    int m_j = 0;
};

struct PeerFrame {
    uint16_t id = 0;
    std::vector<uint8_t> bytes;  // the whole frame, header included
    std::span<const uint8_t> Payload() const { return std::span<const uint8_t>(bytes).subspan(kHeaderBytes); }
};

struct PeerConnect {
    uint32_t userId = 0;
    uint32_t checkValue = 0;
    std::string version;
};

// The connect record, or nothing when the frame is not a well-formed one (length 28, id 1052,
// NUL-terminated version text).
std::optional<PeerConnect> ParseConnect(std::span<const uint8_t> frame);
bool IsTick(std::span<const uint8_t> frame);
// Header plus payload; empty when the frame would exceed 1024 bytes.
std::vector<uint8_t> PackFrame(uint16_t id, std::span<const uint8_t> payload);

class BattlePeerLink {
public:
    // Gives the re-key value for a session from the connect record that opened it.
    using RekeyFor = std::function<uint32_t(const PeerConnect&)>;

    explicit BattlePeerLink(RekeyFor rekeyFor, const TableConstants& c = TableConstants());

    // Bytes as they came off the socket from the client. Returns false once the stream has been
    // refused (bad connect record or frame length); later input is then ignored.
    bool Receive(std::span<const uint8_t> wire);
    std::optional<PeerFrame> NextFrame();
    const std::optional<PeerConnect>& Connect() const { return m_connect; }
    bool Refused() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }

    // Server to client: the frame packed and scrambled, empty when too long.
    std::vector<uint8_t> SendFrame(uint16_t id, std::span<const uint8_t> payload);
    // Scrambles raw outgoing bytes in place, for tests that send odd streams.
    void ScrambleOutgoing(std::span<uint8_t> bytes) { m_out.Apply(bytes); }

    // The client connected again: both index pairs restart at 0, the tables stay as they are,
    // and a new connect record (and re-key) is expected.
    void Reconnect();
    // A new client that made its link afresh: the tables start over from the constants too.
    void NewSession();

    const PeerCipher& Inbound() const { return m_in; }
    const PeerCipher& Outbound() const { return m_out; }

private:
    void Refuse(std::string why);
    void CutFrames();

    RekeyFor m_rekeyFor;
    TableConstants m_tables;
    PeerCipher m_in;   // client -> server, re-keyed after the connect record
    PeerCipher m_out;  // server -> client, never re-keyed
    size_t m_beforeRekey = kConnectBytes;  // inbound bytes still under the initial tables
    std::vector<uint8_t> m_pending;        // unscrambled bytes not yet cut into frames
    std::deque<PeerFrame> m_frames;
    std::optional<PeerConnect> m_connect;
    std::string m_error;
};

}  // namespace battlepeer
