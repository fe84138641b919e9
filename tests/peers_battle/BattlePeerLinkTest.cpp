#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "peers/BattlePeerLink.h"

using namespace battlepeer;

namespace {

// The vectors below were worked out by hand for these tables, not for the protocol's own.
const TableConstants kWorked {0x6B, 0x36, 0x9F, 0x2D, 0xC5, 0x5C, 0x85, 0xE9};

constexpr uint32_t kRekey = 0x0BADF00D;  // k * k = 0x70AA60A9 (mod 2^32)

// What a client sends for user 0x01020304, check value 0xA1B2C3D4, version "107": the connect
// record scrambled from (0, 0) with the initial tables, then a tick record scrambled from
// (28, 0) with tables re-keyed by kRekey. Worked out by hand from the table recurrences.
const std::vector<uint8_t> kConnectWire = {
    0xB2, 0x6D, 0xDC, 0x4F, 0x76, 0x2A, 0xE6, 0xA6, 0xF2, 0x96, 0xEA, 0x72, 0x1B, 0x61,
    0x8B, 0x6F, 0x1E, 0x3D, 0x70, 0xDB, 0x62, 0x79, 0x94, 0xB7, 0x96, 0x25, 0x88, 0x63};
const std::vector<uint8_t> kTickWire = {0xB6, 0xF8, 0x4E, 0xFA, 0x2A, 0xD4, 0xA4, 0xC9};

std::vector<uint8_t> Session()
{
    std::vector<uint8_t> v = kConnectWire;
    v.insert(v.end(), kTickWire.begin(), kTickWire.end());
    return v;
}

BattlePeerLink::RekeyFor FixedRekey(uint32_t k)
{
    return [k](const PeerConnect&) { return k; };
}

TEST(BattlePeerCipher, KeystreamTablesAndPeriod)
{
    PeerCipher c(kWorked);
    // Element 1 of each table from its seed: 0x6B -> 0xA8 and 0xC5 -> 0x3E.
    EXPECT_EQ(c.T1(0), 0x6B);
    EXPECT_EQ(c.T1(1), 0xA8);
    EXPECT_EQ(c.T2(0), 0xC5);
    EXPECT_EQ(c.T2(1), 0x3E);
    std::vector<uint8_t> zeros(4, 0);
    c.Apply(zeros);
    EXPECT_EQ(zeros, (std::vector<uint8_t>{0x6B ^ 0xC5, 0xA8 ^ 0xC5, 0x05 ^ 0xC5, 0x8E ^ 0xC5}));

    PeerCipher whole(kWorked), split(kWorked);
    std::vector<uint8_t> a(300), b;
    for (size_t n = 0; n < a.size(); ++n)
        a[n] = static_cast<uint8_t>(n);
    b = a;
    whole.Apply(a);
    split.Apply(std::span<uint8_t>(b).first(100));
    split.Apply(std::span<uint8_t>(b).subspan(100));
    EXPECT_EQ(a, b);

    PeerCipher p(kWorked);
    std::vector<uint8_t> block(256);
    p.Apply(block);
    EXPECT_EQ(p.I(), 0);
    EXPECT_EQ(p.J(), 1);
    block.assign(65536 - 256, 0);
    p.Apply(block);
    EXPECT_EQ(p.I(), 0);
    EXPECT_EQ(p.J(), 0);
}

TEST(BattlePeerCipher, RekeyXorsLittleEndianWords)
{
    PeerCipher c(kWorked), plain(kWorked);
    c.Rekey(kRekey);
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(c.T1(n), plain.T1(n) ^ static_cast<uint8_t>(kRekey >> (8 * (n % 4)))) << n;
        EXPECT_EQ(c.T2(n), plain.T2(n) ^ static_cast<uint8_t>(0x70AA60A9u >> (8 * (n % 4)))) << n;
    }
    PeerCipher zero(kWorked);
    zero.Rekey(0);
    for (int n = 0; n < 256; ++n)
        ASSERT_TRUE(zero.T1(n) == plain.T1(n) && zero.T2(n) == plain.T2(n));
}

TEST(BattlePeerLink, HandshakeRekeysAfterConnectRecordInAnyChunking)
{
    const std::vector<uint8_t> wire = Session();
    for (size_t chunk : {wire.size(), size_t(1), size_t(5), size_t(27), size_t(29)}) {
        uint32_t seenUser = 0;
        BattlePeerLink link([&](const PeerConnect& c) { seenUser = c.userId; return kRekey; }, kWorked);
        for (size_t off = 0; off < wire.size(); off += chunk)
            ASSERT_TRUE(link.Receive(std::span<const uint8_t>(wire).subspan(off, std::min(chunk, wire.size() - off))));
        ASSERT_TRUE(link.Connect().has_value()) << chunk;
        EXPECT_EQ(seenUser, 0x01020304u);
        EXPECT_EQ(link.Connect()->checkValue, 0xA1B2C3D4u);
        EXPECT_EQ(link.Connect()->version, "107");
        auto first = link.NextFrame();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->id, kConnectId);
        auto tick = link.NextFrame();
        ASSERT_TRUE(tick) << chunk;
        EXPECT_TRUE(IsTick(tick->bytes)) << chunk;
        EXPECT_FALSE(link.NextFrame());
    }

    // Without the session's re-key value the bytes after the connect record are garbage.
    BattlePeerLink wrong(FixedRekey(kRekey + 1), kWorked);
    wrong.Receive(wire);
    ASSERT_TRUE(wrong.NextFrame());
    auto second = wrong.NextFrame();
    EXPECT_TRUE(!second || !IsTick(second->bytes));
}

TEST(BattlePeerLink, RefusesBadStreamsWithoutQueueing)
{
    struct Case { const char* what; std::vector<uint8_t> afterConnect; bool refused; size_t frames; };
    std::vector<Case> cases = {
        {"length below header", {0x02, 0x00, 0x01, 0x00}, true, 0},
        {"length above 1024", {0x01, 0x04, 0x01, 0x00}, true, 0},
        {"header only", {0x04, 0x00, 0x22, 0x33}, false, 1},
        {"partial frame", {0x0A, 0x00, 0x22, 0x33, 0x01}, false, 0},
    };
    for (const Case& c : cases) {
        BattlePeerLink link(FixedRekey(kRekey), kWorked);
        ASSERT_TRUE(link.Receive(kConnectWire));
        ASSERT_TRUE(link.NextFrame());
        // Scramble the plain bytes the way the client would, from (28, 0) with re-keyed tables.
        PeerCipher client(kWorked);
        std::vector<uint8_t> skip(28);
        client.Apply(skip);
        client.Rekey(kRekey);
        std::vector<uint8_t> bytes = c.afterConnect;
        client.Apply(bytes);
        EXPECT_EQ(link.Receive(bytes), !c.refused) << c.what;
        EXPECT_EQ(link.Refused(), c.refused) << c.what;
        size_t frames = 0;
        while (link.NextFrame())
            ++frames;
        EXPECT_EQ(frames, c.frames) << c.what;
        if (c.refused) {
            EXPECT_FALSE(link.Receive(kTickWire)) << c.what;
        }
    }

    // The first frame must be a well-formed connect record.
    auto plainConnect = [](std::vector<uint8_t> rec) {
        PeerCipher client(kWorked);
        client.Apply(rec);
        return rec;
    };
    std::vector<uint8_t> good(28, 0);
    good[0] = 28;
    good[2] = kConnectId & 0xFF;
    good[3] = kConnectId >> 8;
    std::vector<uint8_t> wrongId = good, noNul = good, wrongLength = good;
    wrongId[2] = 0x0E;                                      // 1038
    std::fill(noNul.begin() + 12, noNul.end(), uint8_t('7'));
    wrongLength[0] = 8;
    for (const auto& rec : {wrongId, noNul, wrongLength}) {
        BattlePeerLink link(FixedRekey(kRekey), kWorked);
        EXPECT_FALSE(link.Receive(plainConnect(rec)));
        EXPECT_FALSE(link.Connect());
        EXPECT_FALSE(link.NextFrame());
    }
    BattlePeerLink ok(FixedRekey(kRekey), kWorked);
    EXPECT_TRUE(ok.Receive(plainConnect(good)));
    ASSERT_TRUE(ok.Connect());
    EXPECT_EQ(ok.Connect()->version, "");
}

TEST(BattlePeerLink, ServerFramesAndReconnect)
{
    BattlePeerLink link(FixedRekey(kRekey), kWorked);
    const uint8_t xy[2] = {'x', 'y'};
    // {6, 1038, 'x', 'y'} scrambled from (0, 0) with the initial tables.
    EXPECT_EQ(link.SendFrame(1038, xy), (std::vector<uint8_t>{0xA8, 0x6D, 0xCE, 0x4F, 0x0A, 0x50}));
    EXPECT_EQ(link.Outbound().I(), 6);

    std::vector<uint8_t> big(1021, 0);
    EXPECT_TRUE(link.SendFrame(1, big).empty());
    EXPECT_EQ(link.Outbound().I(), 6);
    big.resize(1020);
    EXPECT_EQ(PackFrame(1, big).size(), 1024u);

    // The client keeps its re-keyed send tables over a reconnect and re-keys them again.
    ASSERT_TRUE(link.Receive(Session()));
    link.Reconnect();
    EXPECT_EQ(link.Inbound().I(), 0);
    EXPECT_EQ(link.Outbound().I(), 0);
    PeerCipher client(kWorked);
    client.Rekey(kRekey);
    std::vector<uint8_t> rec(kConnectWire);
    PeerCipher initial(kWorked);
    initial.Apply(rec);      // back to the plain connect record
    client.Apply(rec);       // scrambled with the once re-keyed tables
    ASSERT_TRUE(link.Receive(rec));
    ASSERT_TRUE(link.Connect());
    EXPECT_EQ(link.Connect()->userId, 0x01020304u);

    // A client that made its link afresh scrambles with the initial tables again: a new session
    // reads its connect record as the first one was read, both directions from the start.
    link.NewSession();
    EXPECT_EQ(link.SendFrame(1038, xy), (std::vector<uint8_t>{0xA8, 0x6D, 0xCE, 0x4F, 0x0A, 0x50}));
    ASSERT_TRUE(link.Receive(Session()));
    ASSERT_TRUE(link.Connect());
    EXPECT_EQ(link.Connect()->userId, 0x01020304u);
    ASSERT_TRUE(link.NextFrame()) << "the connect record";
    const auto tick = link.NextFrame();
    ASSERT_TRUE(tick);
    EXPECT_TRUE(IsTick(tick->bytes)) << "the stream after the record decodes under the re-keyed tables";
}

}  // namespace
