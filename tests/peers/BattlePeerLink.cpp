/*
 * Plays the server end of a framed, XOR-scrambled link without touching a socket: Receive takes
 * wire bytes and SendFrame returns them. Receive deciphers into m_pending, switches the incoming
 * tables once the connect record is complete, and lets CutFrames move whole frames to the queue
 * that NextFrame empties. Both ciphers advance with every byte, so data must pass through in wire
 * order and just once. The first error sticks and stops further input until Reconnect or
 * NewSession clears it.
 */
#include "peers/BattlePeerLink.h"

#include <cstring>

namespace battlepeer {

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// e is stored before it steps on, so t[0] is the seed. Masking inner early changes nothing, since
// the result is reduced mod 256 anyway.
void Fill(uint8_t* t, uint8_t e, uint8_t m, uint8_t a, uint8_t b)
{
    for (int n = 0; n < 256; ++n) {
        t[n] = e;
        unsigned inner = (m * e + a) & 0xFFu;
        e = static_cast<uint8_t>((e * inner + b) & 0xFFu);
    }
}

// The four bytes of k repeat along the table, lowest first: k = 0x01020304 XORs t[0] with 4, t[1]
// with 3 and t[4] with 4 again. A k of 0 changes nothing.
void XorWords(uint8_t* t, uint32_t k)
{
    const uint8_t kb[4] = {uint8_t(k), uint8_t(k >> 8), uint8_t(k >> 16), uint8_t(k >> 24)};
    for (int n = 0; n < 256; ++n)
        t[n] ^= kb[n % 4];
}

}  // namespace

PeerCipher::PeerCipher(const TableConstants& c)
{
    Fill(m_t1, c.seed1, c.m1, c.a1, c.b1);
    Fill(m_t2, c.seed2, c.m2, c.a2, c.b2);
}

void PeerCipher::Apply(std::span<uint8_t> bytes)
{
    for (uint8_t& b : bytes) {
        b ^= m_t1[m_i] ^ m_t2[m_j];
        if (++m_i == 256) {
            m_i = 0;
            if (++m_j == 256)
                m_j = 0;
        }
    }
}

// The positions stay where they are, so the stream goes on mid-table. The second table takes k * k
// mod 2^32. As this is XOR, the same k applied twice brings the earlier tables back.
void PeerCipher::Rekey(uint32_t k)
{
    XorWords(m_t1, k);
    XorWords(m_t2, k * k);
}

std::optional<PeerConnect> ParseConnect(std::span<const uint8_t> frame)
{
    // The size test comes first, so the two header reads run only on a frame of the expected size.
    if (frame.size() != kConnectBytes || Le16(frame.data()) != kConnectBytes || Le16(frame.data() + 2) != kConnectId)
        return std::nullopt;
    const uint8_t* text = frame.data() + 12;
    const void* nul = std::memchr(text, 0, 16);
    if (!nul)
        return std::nullopt;
    PeerConnect c;
    c.userId = Le32(frame.data() + 4);
    c.checkValue = Le32(frame.data() + 8);
    c.version.assign(reinterpret_cast<const char*>(text), static_cast<const uint8_t*>(nul) - text);
    return c;
}

bool IsTick(std::span<const uint8_t> frame)
{
    return frame.size() == 8 && Le16(frame.data()) == 8 && Le16(frame.data() + 2) == kTickId &&
           Le32(frame.data() + 4) == 0;
}

std::vector<uint8_t> PackFrame(uint16_t id, std::span<const uint8_t> payload)
{
    // A payload too large for one frame gives an empty vector, not a cut frame.
    if (payload.size() > kMaxFrameBytes - kHeaderBytes)
        return {};
    const size_t total = kHeaderBytes + payload.size();
    std::vector<uint8_t> f = {uint8_t(total), uint8_t(total >> 8), uint8_t(id), uint8_t(id >> 8)};
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

BattlePeerLink::BattlePeerLink(RekeyFor rekeyFor, const TableConstants& c)
    : m_rekeyFor(std::move(rekeyFor)), m_tables(c), m_in(c), m_out(c)
{
}

// Keeps the first reason, as later ones may only follow from it. Frames already queued stay
// readable.
void BattlePeerLink::Refuse(std::string why)
{
    if (m_error.empty())
        m_error = std::move(why);
    m_pending.clear();
}

bool BattlePeerLink::Receive(std::span<const uint8_t> wire)
{
    if (Refused())
        return false;
    while (!wire.empty() && !Refused()) {
        // Bytes up to the end of the connect record use the initial tables, the rest the
        // re-keyed ones, so a block that spans the boundary is handled in two pieces.
        size_t take = m_beforeRekey ? std::min(m_beforeRekey, wire.size()) : wire.size();
        size_t at = m_pending.size();
        m_pending.insert(m_pending.end(), wire.begin(), wire.begin() + take);
        // Only the bytes just added are deciphered; those before them were done by earlier calls.
        m_in.Apply(std::span<uint8_t>(m_pending).subspan(at));
        wire = wire.subspan(take);
        if (m_beforeRekey) {
            m_beforeRekey -= take;
            if (m_beforeRekey == 0) {
                // The connect record is the first thing on a connection: it sits at the front.
                auto c = ParseConnect(std::span<const uint8_t>(m_pending).first(kConnectBytes));
                if (!c) {
                    Refuse("first frame is not a connect record");
                    break;
                }
                m_connect = *c;
                // This must happen before the next pass deciphers anything. Without a callback the
                // key is 0, which leaves the tables as they are.
                m_in.Rekey(m_rekeyFor ? m_rekeyFor(*c) : 0);
            }
        }
        // The connect record is cut like any other frame, so NextFrame returns it first.
        CutFrames();
    }
    return !Refused();
}

void BattlePeerLink::CutFrames()
{
    size_t off = 0;
    while (m_pending.size() - off >= kHeaderBytes) {
        const uint16_t len = Le16(m_pending.data() + off);
        // The lower bound also keeps the loop moving: a length of 0 would never advance off.
        if (len < kHeaderBytes || len > kMaxFrameBytes) {
            Refuse("frame length " + std::to_string(len) + " out of range");
            // Returning here skips the erase below, which must not run because Refuse has emptied
            // m_pending while off may be past 0.
            return;
        }
        // Judged from the header alone, so a wrong first frame is refused before the rest of it
        // arrives.
        if (m_connect == std::nullopt && len != kConnectBytes) {
            Refuse("first frame is not a connect record");
            return;
        }
        if (m_pending.size() - off < len)
            break;
        PeerFrame f;
        f.id = Le16(m_pending.data() + off + 2);
        f.bytes.assign(m_pending.begin() + off, m_pending.begin() + off + len);
        m_frames.push_back(std::move(f));
        off += len;
    }
    // Erased once after the loop; a partial frame moves to the front and waits for more bytes.
    m_pending.erase(m_pending.begin(), m_pending.begin() + off);
}

std::optional<PeerFrame> BattlePeerLink::NextFrame()
{
    if (m_frames.empty())
        return std::nullopt;
    PeerFrame f = std::move(m_frames.front());
    m_frames.pop_front();
    return f;
}

std::vector<uint8_t> BattlePeerLink::SendFrame(uint16_t id, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> f = PackFrame(id, payload);
    // The position moves with each frame, so frames must go out in the order of the calls and none
    // may be dropped. The empty result of an oversized payload moves nothing.
    m_out.Apply(f);
    return f;
}

void BattlePeerLink::Reconnect()
{
    // The ciphers are not rebuilt, so a key mixed into the incoming tables stays there for the
    // next connect record; NewSession is the way back to the initial tables.
    m_in.ResetIndices();
    m_out.ResetIndices();
    m_beforeRekey = kConnectBytes;
    m_pending.clear();
    m_frames.clear();
    m_connect.reset();
    m_error.clear();
}

void BattlePeerLink::NewSession()
{
    // m_tables holds the constants from construction, so both directions start again from tables
    // without any key.
    m_in = PeerCipher(m_tables);
    m_out = PeerCipher(m_tables);
    Reconnect();
}

}  // namespace battlepeer
