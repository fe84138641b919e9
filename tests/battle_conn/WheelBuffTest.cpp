/*
 * Checks a fixed-capacity byte ring that writes, reads, peeks and discards whole blocks or refuses
 * them. The tests first move the read and write positions forward, so that a later block has to
 * run past the end of the storage and continue at its start. Counting patterns make a lost,
 * repeated or misplaced byte visible in the output.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "network/WheelBuff.h"

namespace {

// Counting(8, 100) gives 100 to 107; different start values tell the blocks of one test apart.
std::vector<uint8_t> Counting(int n, uint8_t from)
{
    std::vector<uint8_t> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), from);
    return v;
}

TEST(WheelBuff, WritesReadsAndPeeksAcrossTheWrap)
{
    WheelBuff ring(10);
    EXPECT_EQ(ring.Capacity(), 10);
    EXPECT_TRUE(ring.Write(nullptr, 0));  // nothing to write always succeeds
    const auto first = Counting(7, 0);
    ASSERT_TRUE(ring.Write(first.data(), 7));
    uint8_t out[10] = {};
    // Leaves 5 and 6 stored with the write position at 7, so of the next 8 bytes three fit before
    // the end and five go to the start.
    ASSERT_TRUE(ring.Read(out, 5));
    EXPECT_EQ(ring.Size(), 2);

    // 8 more bytes run past the end of the buffer and on from its start.
    const auto second = Counting(8, 100);
    ASSERT_TRUE(ring.Write(second.data(), 8));
    EXPECT_EQ(ring.Size(), 10);
    EXPECT_EQ(ring.Free(), 0);

    ASSERT_TRUE(ring.Read(out, 4, false));  // a peek leaves everything in place
    EXPECT_EQ(ring.Size(), 10);
    ASSERT_TRUE(ring.Read(out, 10));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 10), (std::vector<uint8_t>{5, 6, 100, 101, 102, 103, 104, 105, 106, 107}));
    EXPECT_EQ(ring.Size(), 0);
}

TEST(WheelBuff, RefusesWhatDoesNotFitOrIsNotThere)
{
    WheelBuff ring(8);
    const auto bytes = Counting(8, 1);
    uint8_t out[8] = {};
    EXPECT_FALSE(ring.Read(out, 1));
    ASSERT_TRUE(ring.Write(bytes.data(), 6));
    // Two bytes are free here, so a block of 3 is refused and the size must stay 6.
    EXPECT_FALSE(ring.Write(bytes.data(), 3));  // all or nothing: no partial block goes in
    EXPECT_EQ(ring.Size(), 6);
    EXPECT_FALSE(ring.Write(bytes.data(), -1));
    EXPECT_FALSE(ring.Write(nullptr, 1));
    EXPECT_FALSE(ring.Read(out, 7));
    EXPECT_FALSE(ring.Read(nullptr, 1));
    ASSERT_TRUE(ring.Write(bytes.data(), 2));  // exactly full
    EXPECT_FALSE(ring.Write(bytes.data(), 1));
    ASSERT_TRUE(ring.Read(out, 8));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 1, 2}));
}

TEST(WheelBuff, DiscardSkipsAcrossTheWrapAndClearEmpties)
{
    WheelBuff ring(10);
    const auto first = Counting(8, 0);
    uint8_t out[10] = {};
    ASSERT_TRUE(ring.Write(first.data(), 8));
    ASSERT_TRUE(ring.Read(out, 6));
    const auto second = Counting(8, 50);  // runs past the end: 10 bytes stored, full
    ASSERT_TRUE(ring.Write(second.data(), 8));
    EXPECT_FALSE(ring.Discard(11));
    EXPECT_EQ(ring.Size(), 10);
    // The ring holds 6, 7 and 50 to 57. Dropping five removes 6, 7, 50, 51 and 52, which leaves 53
    // to 57.
    ASSERT_TRUE(ring.Discard(5));  // the full flag goes with the bytes
    EXPECT_EQ(ring.Size(), 5);
    ASSERT_TRUE(ring.Read(out, 5));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{53, 54, 55, 56, 57}));

    ASSERT_TRUE(ring.Write(first.data(), 7));
    ring.Clear();
    EXPECT_EQ(ring.Size(), 0);
    EXPECT_FALSE(ring.Read(out, 1));
    // Fits only because Clear gave back the 7 bytes written before it: 7 and 8 together exceed the
    // capacity of 10.
    EXPECT_TRUE(ring.Write(second.data(), 8));
    ASSERT_TRUE(ring.Read(out, 1));
    EXPECT_EQ(out[0], 50);
}

}  // namespace
