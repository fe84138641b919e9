#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lobby/CEncryptClient.h"

namespace {

// Keystream from position (0, 0) with the default tables, worked out apart from the code from
// the recurrences x' = x * (m * x + a) + b (mod 256): table 1 from 0x5A (m 0x26, a 0x8B, b 0x3D),
// table 2 from 0xC3 (m 0x4E, a 0x3B, b 0x71).
constexpr uint8_t kStreamAtStart[16] = {0x99, 0xB0, 0x07, 0xCA, 0xE5, 0xF4, 0xE3, 0x5E,
                                        0x91, 0x18, 0x9F, 0x52, 0x1D, 0x9C, 0xBB, 0x26};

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
        {enc.Table1(), 0x5A, 0x26, 0x8B, 0x3D},
        {enc.Table2(), 0xC3, 0x4E, 0x3B, 0x71},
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
    EXPECT_EQ(enc.Table1()[1], 0x73);
    EXPECT_EQ(enc.Table2()[1], 0x20);
    // The receive direction starts from the same tables.
    EXPECT_EQ(0, memcmp(enc.RecvState().table1, enc.Table1(), 256));
    EXPECT_EQ(0, memcmp(enc.RecvState().table2, enc.Table2(), 256));
}

TEST(AccountScrambler, KeystreamVectorsAndIndependentDirections)
{
    CEncryptClient enc;
    uint8_t send[16] = {}, recv[16] = {};
    enc.EncryptSend(send, sizeof send);
    EXPECT_EQ(0, memcmp(send, kStreamAtStart, 16));
    EXPECT_EQ(enc.SendState().i, 16);
    // The receive pair has not moved: it starts the same stream from the beginning.
    EXPECT_EQ(enc.RecvState().i, 0);
    enc.DecryptRecv(recv, sizeof recv);
    EXPECT_EQ(0, memcmp(recv, kStreamAtStart, 16));

    // Crossing the end of table 1 moves on to the next entry of table 2.
    CEncryptClient wrap;
    std::vector<uint8_t> skip(254);
    wrap.EncryptSend(skip.data(), skip.size());
    uint8_t across[4] = {};
    wrap.EncryptSend(across, 4);
    const uint8_t expected[4] = {0x8B, 0x16, 0x7A, 0x53};
    EXPECT_EQ(0, memcmp(across, expected, 4));
    EXPECT_EQ(wrap.SendState().i, 2);
    EXPECT_EQ(wrap.SendState().j, 1);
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
    EXPECT_EQ(enc.SendState().i, 0);
    EXPECT_EQ(enc.SendState().j, 1);
    buf.assign(65536 - 256, 0);
    enc.EncryptSend(buf.data(), buf.size());
    EXPECT_EQ(enc.SendState().i, 0);
    EXPECT_EQ(enc.SendState().j, 0);
    EXPECT_EQ(enc.ResetIndices(), 0);
}

TEST(AccountScrambler, ChangeCodeMixesWordsAndKeepsPositions)
{
    CEncryptClient enc;
    uint8_t skip[5] = {};
    enc.EncryptSend(skip, 5);
    enc.ChangeCode(0x12345678);
    EXPECT_EQ(enc.SendState().i, 5);
    // Word 0 of table 1 is 0x09C4735A; of table 2 0xAAD120C3; k * k = 0x1DF4D840 (mod 2^32).
    for (const ScramblerState* state : {&enc.SendState(), &enc.RecvState()}) {
        EXPECT_EQ(state->table1[0], 0x5A ^ 0x78);
        EXPECT_EQ(state->table1[3], 0x09 ^ 0x12);
        EXPECT_EQ(state->table2[0], 0xC3 ^ 0x40);
        EXPECT_EQ(state->table2[3], 0xAA ^ 0x1D);
    }

    enc.ResetIndices();
    uint8_t stream[8] = {};
    enc.EncryptSend(stream, 8);
    const uint8_t expected[8] = {0xA1, 0xA6, 0x73, 0x98, 0xDD, 0xE2, 0x97, 0x0C};
    EXPECT_EQ(0, memcmp(stream, expected, 8));

    CEncryptClient same;
    same.ChangeCode(0);
    uint8_t zero[16] = {};
    same.EncryptSend(zero, 16);
    EXPECT_EQ(0, memcmp(zero, kStreamAtStart, 16));
}

}  // namespace
