/*
 * Pins the byte layout of the fixed network records and the rules for filling them from typed
 * values or from received bytes. A record keeps its data in a 1024-byte buffer that starts with a
 * little-endian length and id, two bytes each. Create writes the fields and Parse copies received
 * bytes in; the getters then read from that buffer. The tests compare raw bytes as well as getter
 * results, so a refused call that still wrote something is noticed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "network/FixedRecords.h"

namespace {

// Copies n bytes from the buffer whatever length the record states, so bytes beyond its end can be
// compared too. n must not exceed the 1024 bytes of the buffer.
std::vector<uint8_t> Bytes(const CNetMsg& msg, size_t n)
{
    return std::vector<uint8_t>(msg.GetData(), msg.GetData() + n);
}

TEST(FixedRecords, FreshRecordIsZeroedAndInvalid)
{
    CNetMsg msg;
    EXPECT_EQ(msg.GetLength(), 0);
    EXPECT_EQ(msg.GetId(), 0);
    EXPECT_FALSE(msg.IsValid());
    EXPECT_EQ(Bytes(msg, 1024), std::vector<uint8_t>(1024, 0));
}

TEST(FixedRecords, TickIsItsEightFixedBytes)
{
    CMsgTick tick;
    // Read as little-endian words, 08 00 is length 8 and 26 27 is 0x2726, id 10022.
    EXPECT_EQ(Bytes(tick, 8), (std::vector<uint8_t>{0x08, 0x00, 0x26, 0x27, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(tick.IsValid());
    EXPECT_EQ(tick.GetLength(), 8);
}

TEST(FixedRecords, ConnectRecordLayout)
{
    CMsgConnect connect;
    ASSERT_TRUE(connect.Create("107", 0x12345678u, 0xCAFEBABEu));
    // The version text starts at offset 12 and fills 16 bytes, which brings the record to 12 + 16
    // = 28.
    const std::vector<uint8_t> expected = {
        0x1C, 0x00, 0x1C, 0x04,  // length 28, id 1052
        0x78, 0x56, 0x34, 0x12,  // user id
        0xBE, 0xBA, 0xFE, 0xCA,  // check value
        '1', '0', '7', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    EXPECT_EQ(Bytes(connect, 28), expected);
    EXPECT_EQ(connect.GetUserId(), 0x12345678u);
    EXPECT_EQ(connect.GetCheckValue(), 0xCAFEBABEu);
    EXPECT_EQ(connect.GetVersionText(), "107");
}

TEST(FixedRecords, ConnectVersionTextLimit)
{
    CMsgConnect connect;
    ASSERT_TRUE(connect.Create("123456789012345", 1, 2));  // 15 characters
    EXPECT_EQ(connect.GetVersionText(), "123456789012345");
    // Fifteen characters occupy bytes 12 to 26, and byte 27, the last of the field, must stay free
    // for the NUL.
    EXPECT_EQ(connect.GetData()[27], 0);

    // The whole buffer is saved, so a refused Create is shown to change nothing, not even the user
    // id, which could have been written before the text was checked.
    const std::vector<uint8_t> before = Bytes(connect, 1024);
    EXPECT_FALSE(connect.Create("1234567890123456", 3, 4));  // 16 characters
    EXPECT_FALSE(connect.Create(nullptr, 3, 4));
    EXPECT_EQ(Bytes(connect, 1024), before);

    // A shorter text clears what a longer one left behind.
    ASSERT_TRUE(connect.Create("9", 1, 2));
    // Byte 13 held the '2' of the longer text. Without clearing, the old tail would go out with
    // the record.
    EXPECT_EQ(Bytes(connect, 28)[13], 0);
    EXPECT_EQ(connect.GetVersionText(), "9");
}

// Builds raw bytes whose header may claim a length other than the real size. size must be at least
// 4, because the header is written without a check; the rest is filled with 0xEE so that copied
// bytes stand out from a zeroed buffer.
std::vector<uint8_t> Record(uint16_t length, uint16_t id, size_t size)
{
    std::vector<uint8_t> r(size, 0xEE);
    r[0] = static_cast<uint8_t>(length);
    r[1] = static_cast<uint8_t>(length >> 8);
    r[2] = static_cast<uint8_t>(id);
    r[3] = static_cast<uint8_t>(id >> 8);
    return r;
}

TEST(FixedRecords, ParseRefusesMalformedInputWithoutCopying)
{
    // length is what Parse is told, kept apart from the header's claim and from the vector's size
    // so that each can disagree with the others.
    struct Case { std::vector<uint8_t> bytes; int length; const char* what; };
    const Case cases[] = {
        {Record(28, 1052, 28), 27, "length shorter than the header says"},
        {Record(27, 1052, 27), 27, "connect record shorter than 28 bytes"},
        {{0x03, 0x00, 0x1C}, 3, "shorter than a header"},
        {Record(28, 0, 28), 28, "id 0"},
        {Record(1025, 1052, 1025), 1025, "longer than a frame"},
        {Record(29, 1052, 29), 28, "header claims more than is given"},
    };
    for (const Case& c : cases) {
        // A fresh record has id 0, so an id of 0 after the refusal shows that the header was not
        // copied.
        CMsgConnect connect;
        EXPECT_FALSE(connect.Parse(c.bytes.data(), c.length)) << c.what;
        EXPECT_EQ(connect.GetId(), 0) << c.what;
    }
    CMsgConnect connect;
    EXPECT_FALSE(connect.Parse(nullptr, 28));
    // The temporary vector lives until the end of the full expression, so its pointer is valid
    // during the call and the length of -1 is what gets refused.
    EXPECT_FALSE(connect.Parse(Record(28, 1052, 28).data(), -1));

    CNetMsg base;
    const std::vector<uint8_t> three = {0x03, 0x00, 0x05};  // exactly 3 bytes, so an overread shows
    EXPECT_FALSE(base.Parse(three.data(), 3));
    EXPECT_FALSE(base.IsValid());
}

TEST(FixedRecords, ParseCopiesGoodRecords)
{
    CMsgConnect sent;
    ASSERT_TRUE(sent.Create("107", 42, 0x01020304u));
    CMsgConnect received;
    ASSERT_TRUE(received.Parse(sent.GetData(), 28));
    EXPECT_EQ(received.GetUserId(), 42u);
    EXPECT_EQ(received.GetCheckValue(), 0x01020304u);
    EXPECT_EQ(received.GetVersionText(), "107");

    // Another id with the right length is copied but not taken as a connect record.
    std::vector<uint8_t> ping = Record(28, 1038, 28);
    CMsgConnect other;
    // False from Parse does not always mean an unchanged record: this one is well formed, so it is
    // stored and valid, with 1038 as its id, but it is not a connect record.
    EXPECT_FALSE(other.Parse(ping.data(), 28));
    EXPECT_EQ(other.GetId(), 1038);
    EXPECT_TRUE(other.IsValid());

    // A version field without a NUL is read no further than its 16 bytes.
    std::vector<uint8_t> unterminated = Record(28, 1052, 28);
    // Bytes 12 to 27 are the whole version field, so no NUL is left in it or after it within the
    // record.
    std::memset(unterminated.data() + 12, 'x', 16);
    ASSERT_TRUE(received.Parse(unterminated.data(), 28));
    EXPECT_EQ(received.GetVersionText(), std::string(16, 'x'));

    // The base record takes any id but 0, up to a full frame.
    std::vector<uint8_t> full = Record(1024, 4010, 1024);
    CNetMsg base;
    ASSERT_TRUE(base.Parse(full.data(), 1024));
    EXPECT_EQ(base.GetLength(), 1024);
    // The last byte of the frame arrives too, so a full 1024-byte record is copied without being
    // cut.
    EXPECT_EQ(base.GetData()[1023], 0xEE);
}

TEST(FixedRecords, CopiesKeepTheirOwnBuffer)
{
    CMsgConnect a;
    ASSERT_TRUE(a.Create("107", 7, 8));
    CMsgConnect b = a;
    // If the copies shared one buffer, the second Create on a would also change what b reports.
    EXPECT_NE(b.GetData(), a.GetData());
    ASSERT_TRUE(a.Create("108", 9, 10));
    EXPECT_EQ(b.GetUserId(), 7u);
    EXPECT_EQ(b.GetVersionText(), "107");
    b = a;
    EXPECT_EQ(b.GetUserId(), 9u);
    EXPECT_NE(b.GetData(), a.GetData());
}

}  // namespace
