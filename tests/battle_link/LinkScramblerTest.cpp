/*
 * Checks the stream scrambler of the link and the values derived for its handshake. A state holds
 * two 256-byte tables and the indices i and j; each data byte is XORed with one entry of each
 * table, then i advances, and j follows when i completes a lap. Both ends must therefore process
 * the same number of bytes and re-key at the same position, or the receiver no longer restores the
 * text. The tests compare tables, keystream and indices with fixed values, and the fast path with
 * a simple byte loop.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "network/HandshakeValues.h"
#include "network/LinkScrambler.h"

// Expected bytes below were worked out by hand from the recurrence
// x' = x * (m * x + a) + b (mod 256) with the default recipe, e.g. table 1:
// 0x5A -> 0x5A * (0x26 * 0x5A + 0x8B) + 0x3D = 320371 = 0x73 (mod 256).
namespace {

// Scrambling zeros yields the keystream itself, because x XOR 0 is x.
std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

TEST(LinkScrambler, TablesFollowTheRecurrence)
{
    // Both tables lie in one array: table 1 in bytes 0 to 255 and table 2 in 256 to 511.
    std::array<uint8_t, 512> tables{};
    InitScramblerTables(tables);
    const uint8_t head1[] = {0x5A, 0x73, 0xC4, 0x09, 0x26, 0x37, 0x20, 0x9D};
    const uint8_t head2[] = {0xC3, 0x20, 0xD1, 0xAA, 0x17, 0xEC, 0xB5, 0x06};
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(tables[n], head1[n]) << n;
        EXPECT_EQ(tables[256 + n], head2[n]) << n;
    }
    // Each entry is computed from the one before, so the last entry of a table is right only if
    // the chain leading to it holds.
    EXPECT_EQ(tables[255], 0xD5);
    EXPECT_EQ(tables[511], 0x2E);

    const ScramblerState state = MakeScramblerState();
    EXPECT_EQ(0, std::memcmp(state.table1, tables.data(), 256));
    EXPECT_EQ(0, std::memcmp(state.table2, tables.data() + 256, 256));
    EXPECT_EQ(state.i, 0);
    EXPECT_EQ(state.j, 0);
}

TEST(LinkScrambler, KeystreamIsTable1AtIXorTable2AtJ)
{
    ScramblerState state = MakeScramblerState();
    std::vector<uint8_t> hello = {'H', 'e', 'l', 'l', 'o'};
    ScrambleBuffer(state, static_cast<int>(hello.size()), hello.data());
    // First byte: 'H' is 0x48, the tables start with 0x5A and 0xC3, and 0x48 ^ 0x5A ^ 0xC3 = 0xD1.
    // For the second, i has moved on and j has not: 0x65 ^ 0x73 ^ 0xC3 = 0xD5.
    EXPECT_EQ(hello, (std::vector<uint8_t>{0xD1, 0xD5, 0x6B, 0xA6, 0x8A}));

    // Across the first lap of i (j steps to 1) and across the full period.
    struct Window { size_t start; std::vector<uint8_t> bytes; };
    // Byte 255 is 0xD5 ^ 0xC3 = 0x16. At byte 256 i is back at 0 and j is 1, giving 0x5A ^ 0x20 =
    // 0x7A. From byte 65536 the stream starts over with 0x99, 0xB0.
    const Window windows[] = {
        {0, {0x99, 0xB0, 0x07, 0xCA, 0xE5, 0xF4, 0xE3, 0x5E}},
        {254, {0x8B, 0x16, 0x7A, 0x53, 0xE4, 0x29}},
        {65534, {0x66, 0xFB, 0x99, 0xB0}},
    };
    for (const Window& w : windows) {
        ScramblerState s = MakeScramblerState();
        std::vector<uint8_t> stream = Zeros(w.start + w.bytes.size());
        ScrambleBuffer(s, stream);
        EXPECT_EQ(std::vector<uint8_t>(stream.begin() + static_cast<long>(w.start), stream.end()), w.bytes)
            << "from byte " << w.start;
    }
}

TEST(LinkScrambler, SecondStateInSamePositionRestoresTheBytes)
{
    std::vector<uint8_t> original(1000);
    std::iota(original.begin(), original.end(), uint8_t{7});
    ScramblerState sender = MakeScramblerState();
    // XOR with the same keystream undoes itself, but the receiver needs a state of its own: the
    // sender's has already moved 1000 bytes on and would produce different bytes.
    ScramblerState receiver = MakeScramblerState();
    std::vector<uint8_t> wire = original;
    ScrambleBuffer(sender, wire);
    EXPECT_NE(wire, original);
    ScrambleBuffer(receiver, wire);
    EXPECT_EQ(wire, original);
}

TEST(LinkScrambler, StreamIsContinuousAcrossCalls)
{
    std::vector<uint8_t> whole(300);
    std::iota(whole.begin(), whole.end(), uint8_t{0});
    std::vector<uint8_t> split = whole;

    ScramblerState one = MakeScramblerState();
    ScrambleBuffer(one, whole);
    ScramblerState two = MakeScramblerState();
    // The second call has to pick up at i = 100. Starting again from 0 would make the result
    // depend on how the data was split into calls.
    ScrambleBuffer(two, 100, split.data());
    ScrambleBuffer(two, 200, split.data() + 100);
    EXPECT_EQ(split, whole);
    EXPECT_EQ(two.i, one.i);
    EXPECT_EQ(two.j, one.j);
}

TEST(LinkScrambler, IndicesWrapAtTheirPeriods)
{
    struct Case { size_t bytes; int i; int j; };
    // After n bytes i is n % 256 and j is (n / 256) % 256, so 257 bytes give 1 and 1, and 65536
    // bytes bring both back to 0.
    const Case cases[] = {{255, 255, 0}, {256, 0, 1}, {257, 1, 1}, {65535, 255, 255}, {65536, 0, 0}};
    for (const Case& c : cases) {
        ScramblerState s = MakeScramblerState();
        std::vector<uint8_t> data = Zeros(c.bytes);
        ScrambleBuffer(s, data);
        EXPECT_EQ(s.i, c.i) << c.bytes;
        EXPECT_EQ(s.j, c.j) << c.bytes;
    }
}

TEST(LinkScrambler, NothingHappensForEmptyNegativeOrNullInput)
{
    ScramblerState s = MakeScramblerState();
    uint8_t byte = 0x42;
    ScrambleBuffer(s, 0, &byte);
    ScrambleBuffer(s, -5, &byte);
    // A refused call must leave the indices alone as well as the data, or this end would drift
    // away from its peer.
    ScrambleBuffer(s, 10, nullptr);
    EXPECT_EQ(byte, 0x42);
    EXPECT_EQ(s.i, 0);
    EXPECT_EQ(s.j, 0);
}

TEST(LinkScrambler, RekeyXorsLittleEndianWordsWithKAndKSquared)
{
    ScramblerState unchanged = MakeScramblerState();
    RekeyScramblerTables(unchanged, 0);
    const ScramblerState fresh = MakeScramblerState();
    EXPECT_EQ(0, std::memcmp(unchanged.table1, fresh.table1, 256));
    EXPECT_EQ(0, std::memcmp(unchanged.table2, fresh.table2, 256));

    // k = 0x01020304, k * k = 0x14191810 (mod 2^32).
    ScramblerState s = MakeScramblerState();
    // Three bytes are consumed first, so the re-key happens with i at 3 and a reset of the indices
    // would be noticed.
    std::vector<uint8_t> head = Zeros(3);
    ScrambleBuffer(s, head);
    RekeyScramblerTables(s, 0x01020304u);
    EXPECT_EQ(s.i, 3);  // indices stay
    // The bytes of k in memory order are 04 03 02 01, so table 1 begins with 0x5A ^ 0x04 = 0x5E.
    // Table 2 takes k * k, stored as 10 18 19 14, and begins with 0xC3 ^ 0x10 = 0xD3.
    const uint8_t t1[] = {0x5E, 0x70, 0xC6, 0x08, 0x22, 0x34, 0x22, 0x9C};
    const uint8_t t2[] = {0xD3, 0x38, 0xC8, 0xBE, 0x07, 0xF4, 0xAC, 0x12};
    EXPECT_EQ(0, std::memcmp(s.table1, t1, 8));
    EXPECT_EQ(0, std::memcmp(s.table2, t2, 8));
    // The last four bytes show that the XOR reaches the end of each table.
    const uint8_t t1Tail[] = {0xEA, 0x8C, 0x4A, 0xD4};
    const uint8_t t2Tail[] = {0xDF, 0xAC, 0xD4, 0x3A};
    EXPECT_EQ(0, std::memcmp(s.table1 + 252, t1Tail, 4));
    EXPECT_EQ(0, std::memcmp(s.table2 + 252, t2Tail, 4));

    std::vector<uint8_t> next = Zeros(3);
    ScrambleBuffer(s, next);
    // The stream goes on at i = 3 with the new tables: 0x08 ^ 0xD3 = 0xDB.
    EXPECT_EQ(next, (std::vector<uint8_t>{0xDB, 0xF1, 0xE7}));

    ResetScramblerIndices(s);
    EXPECT_EQ(s.i, 0);
    EXPECT_EQ(s.j, 0);
    EXPECT_EQ(s.table1[0], 0x5E);  // a reset keeps the re-keyed tables
}

// The byte-at-a-time walk of the two tables, against which the block path is checked.
void ReferenceScramble(uint8_t t1[256], uint8_t t2[256], int& i, int& j, std::vector<uint8_t>& data, size_t from,
                       size_t n)
{
    // i and j belong to the caller, so successive pieces continue one walk just as the state does
    // in ScrambleBuffer.
    for (size_t k = from; k < from + n; ++k) {
        data[k] ^= t1[i] ^ t2[j];
        if (++i == 256) {
            i = 0;
            j = (j + 1) % 256;
        }
    }
}

TEST(LinkScrambler, BlocksAcrossThePeriodAndReKeysMatchTheByteWalk)
{
    // Pieces that end one byte short of, exactly at and past the 65,536-byte wrap, with re-keys
    // between pieces (one after a piece that stopped mid-lap of i).
    struct Piece { size_t bytes; uint32_t rekeyAfter; };
    // Positions within the period after each piece: 65535, 0, 4464, 65535, 2, 2, 19. The piece of
    // 131072 bytes is exactly two periods and so ends where it began. A rekeyAfter of 0 means no
    // re-key.
    const Piece pieces[] = {{65535, 0}, {1, 0}, {70000, 0x01020304u}, {61071, 0}, {3, 0xDEADBEEFu}, {131072, 0},
                            {17, 0}};
    size_t total = 0;
    for (const Piece& p : pieces) total += p.bytes;
    std::vector<uint8_t> data(total);
    std::iota(data.begin(), data.end(), uint8_t{11});
    std::vector<uint8_t> expected = data;

    ScramblerState s = MakeScramblerState();
    ScramblerState ref = MakeScramblerState();
    int i = 0, j = 0;
    size_t at = 0;
    for (const Piece& p : pieces) {
        ScrambleBuffer(s, static_cast<int>(p.bytes), data.data() + at);
        ReferenceScramble(ref.table1, ref.table2, i, j, expected, at, p.bytes);
        at += p.bytes;
        // Stopping at the first index mismatch names the piece where the two walks part; the data
        // itself is compared once at the end.
        ASSERT_EQ(s.i, i) << at;
        ASSERT_EQ(s.j, j) << at;
        if (p.rekeyAfter) {
            RekeyScramblerTables(s, p.rekeyAfter);
            // Both states use the same re-key function, so this test says nothing about the re-key
            // itself; the test with fixed table bytes covers that.
            RekeyScramblerTables(ref, p.rekeyAfter);
        }
    }
    EXPECT_EQ(data, expected);
}

TEST(HandshakeValues, DeriveFromUserIdAndLoginValue)
{
    // (0x12345678 + 0x9ABCDEF0) ^ rotl(0x12345678, 16) = 0xACF13568 ^ 0x56781234
    EXPECT_EQ(MakeConnectCheckValue(0x12345678u, 0x9ABCDEF0u), 0xFA89275Cu);
    // ((0x12345678 ^ 0x9ABCDEF0) + 0x6B43A9B5) ^ (0x12345678 << 13)
    EXPECT_EQ(MakeRekeyValue(0x12345678u, 0x9ABCDEF0u), 0x7903323Du);
    // A result of 0 is possible, and RekeyScramblerTables leaves the tables unchanged for it.
    EXPECT_EQ(MakeRekeyValue(0, 0, 0), 0u);
}

}  // namespace
