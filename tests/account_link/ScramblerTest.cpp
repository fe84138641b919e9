#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lobby/CEncryptClient.h"

namespace {

// Keystream from position (0, 0) with the default tables, worked out by hand from the
// recurrences x' = x * (m * x + a) + b (mod 256): table 1 from 0x6B (m 0x36, a 0x9F, b 0x2D),
// table 2 from 0xC5 (m 0x5C, a 0x85, b 0xE9).
constexpr uint8_t kStreamAtStart[16] = {0xAE, 0x6D, 0xC0, 0x4B, 0x72, 0x29, 0xE4, 0xA7,
                                        0x26, 0x55, 0x58, 0xD3, 0x2A, 0x51, 0xBC, 0x6F};

std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = static_cast<uint8_t>(k * 7 + 3);
    return v;
}

TEST(AccountScrambler, TablesFollowTheirRecurrences)
{
    CEncryptClient enc;
    struct { const uint8_t* table; int x0, m, a, b; } cases[] = {
        {enc.Table1(), 0x6B, 0x36, 0x9F, 0x2D},
        {enc.Table2(), 0xC5, 0x5C, 0x85, 0xE9},
    };
    for (const auto& c : cases) {
        int x = c.x0;
        std::array<bool, 256> seen{};
        for (int n = 0; n < 256; ++n) {
            ASSERT_EQ(c.table[n], x) << "entry " << n;
            seen[x] = true;
            x = (x * (c.m * x + c.a) + c.b) & 0xFF;
        }
        // These constants give full-period recurrences: each table holds every byte once.
        for (bool s : seen)
            EXPECT_TRUE(s);
    }
    EXPECT_EQ(enc.Table1()[1], 0xA8);
    EXPECT_EQ(enc.Table2()[1], 0x3E);
}

TEST(AccountScrambler, KeystreamVectorsAndIndependentDirections)
{
    CEncryptClient enc;
    uint8_t send[16] = {}, recv[16] = {};
    enc.EncryptSend(send, sizeof send);
    EXPECT_EQ(0, memcmp(send, kStreamAtStart, 16));
    EXPECT_EQ(enc.SendPosition().i, 16u);
    // The receive pair has not moved: it starts the same stream from the beginning.
    EXPECT_EQ(enc.RecvPosition().i, 0u);
    enc.DecryptRecv(recv, sizeof recv);
    EXPECT_EQ(0, memcmp(recv, kStreamAtStart, 16));

    // Crossing the end of table 1 moves on to the next entry of table 2.
    CEncryptClient wrap;
    std::vector<uint8_t> skip(254);
    wrap.EncryptSend(skip.data(), skip.size());
    uint8_t across[4] = {};
    wrap.EncryptSend(across, 4);
    const uint8_t expected[4] = {0x8C, 0x5F, 0x55, 0x96};
    EXPECT_EQ(0, memcmp(across, expected, 4));
    EXPECT_EQ(wrap.SendPosition().i, 2u);
    EXPECT_EQ(wrap.SendPosition().j, 1u);
}

TEST(AccountScrambler, StreamContinuesAcrossCallsAndUndoesItself)
{
    const std::vector<uint8_t> plain = Pattern(300);
    CEncryptClient whole, split;
    std::vector<uint8_t> a = plain, b = plain;
    whole.EncryptSend(a.data(), 300);
    split.EncryptSend(b.data(), 100);
    split.EncryptSend(b.data() + 100, 200);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, plain);

    // The receiving side, starting from the same position, gets the bytes back.
    CEncryptClient peer;
    peer.DecryptRecv(a.data(), a.size());
    EXPECT_EQ(a, plain);
}

TEST(AccountScrambler, PositionsWrapAfterFullPeriod)
{
    CEncryptClient enc;
    std::vector<uint8_t> buf(256);
    enc.EncryptSend(buf.data(), buf.size());
    EXPECT_EQ(enc.SendPosition().i, 0u);
    EXPECT_EQ(enc.SendPosition().j, 1u);
    buf.assign(65536 - 256, 0);
    enc.EncryptSend(buf.data(), buf.size());
    EXPECT_EQ(enc.SendPosition().i, 0u);
    EXPECT_EQ(enc.SendPosition().j, 0u);
    EXPECT_EQ(enc.ResetIndices(), 0);
}

TEST(AccountScrambler, ChangeCodeMixesWordsAndKeepsPositions)
{
    CEncryptClient enc;
    uint8_t skip[5] = {};
    enc.EncryptSend(skip, 5);
    enc.ChangeCode(0x12345678);
    EXPECT_EQ(enc.SendPosition().i, 5u);
    // Word 0 of table 1 is 0x8E05A86B; of table 2 0x108F3EC5; k * k = 0x1DF4D840 (mod 2^32).
    EXPECT_EQ(enc.Table1()[0], 0x6B ^ 0x78);
    EXPECT_EQ(enc.Table1()[3], 0x8E ^ 0x12);
    EXPECT_EQ(enc.Table2()[0], 0xC5 ^ 0x40);
    EXPECT_EQ(enc.Table2()[3], 0x10 ^ 0x1D);

    enc.ResetIndices();
    uint8_t stream[8] = {};
    enc.EncryptSend(stream, 8);
    const uint8_t expected[8] = {0x96, 0x7B, 0xB4, 0x19, 0x4A, 0x3F, 0x90, 0xF5};
    EXPECT_EQ(0, memcmp(stream, expected, 8));

    CEncryptClient same;
    same.ChangeCode(0);
    uint8_t zero[16] = {};
    same.EncryptSend(zero, 16);
    EXPECT_EQ(0, memcmp(zero, kStreamAtStart, 16));
}

}  // namespace
