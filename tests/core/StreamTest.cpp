/*
 * Checks the in-memory stream: plain reads and writes, strings with a length prefix, and splitting
 * into lines. Read and write positions are separate, so a test fills a stream and then reads it
 * from the start without rewinding. A request that cannot be met in full fails, and a failed plain
 * read moves nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "types/Stream.h"

namespace {
ref_ptr<MemStream> StreamOf(const std::string& bytes)
{
    ref_ptr<MemStream> s = MemStream::Create(static_cast<int>(bytes.size()));
    if (!bytes.empty()) s->Write(static_cast<int>(bytes.size()), bytes.data());
    return s;
}
} // namespace

TEST(Stream, ReadIsAllOrNothingAndEndsTheData)
{
    ref_ptr<MemStream> s = StreamOf("abcd");
    EXPECT_EQ(s->GetState(), STREAM_STATE_DATA);
    // Index 4 lies just past the four data bytes: the buffer carries a terminating NUL that Size
    // does not count.
    EXPECT_EQ(s->Data()[4], '\0');
    char buf[8] = {};
    EXPECT_FALSE(s->Read(5, buf));
    EXPECT_EQ(s->GetReadPos(), 0);
    EXPECT_TRUE(s->Read(3, buf));
    EXPECT_FALSE(s->Read(2, buf));  // one byte more than remains
    EXPECT_EQ(s->GetState(), STREAM_STATE_DATA);
    EXPECT_EQ(s->GetReadPos(), 3);
    EXPECT_TRUE(s->Read(1, buf + 3));
    // The state changes with the read that takes the last byte, not with the first one that fails.
    EXPECT_EQ(s->GetState(), STREAM_STATE_END);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_FALSE(s->Read(1, buf));
    EXPECT_FALSE(s->Read(-1, buf));

    EXPECT_FALSE(s->Write(1, "x"));  // never grows
    s->Rewind();
    EXPECT_EQ(s->GetReadPos(), 0);
    // Rewinding moves only the read position; the state stays at the end.
    EXPECT_EQ(s->GetState(), STREAM_STATE_END);
    EXPECT_EQ(s->Size(), 4);

    EXPECT_EQ(MemStream::Create(0)->GetState(), STREAM_STATE_END);
    EXPECT_FALSE(MemStream::Create(-1).valid());
    ref_ptr<FileMemStream> file = FileMemStream::Create(3);
    ASSERT_TRUE(file.valid());
    EXPECT_EQ(file->Data()[3], '\0');
}

TEST(Stream, LengthPrefixedStrings)
{
    // 303 is exactly the 300 characters plus a 3-byte prefix: the marker 255, then the length in
    // two bytes, low byte first (2C 01 for 300).
    ref_ptr<MemStream> s = MemStream::Create(303);
    const std::string long300(300, 'q');
    ASSERT_TRUE(s->WriteString(String(long300.c_str())));
    EXPECT_EQ(s->GetWritePos(), 303);
    const unsigned char* d = reinterpret_cast<unsigned char*>(s->Data());
    EXPECT_EQ(d[0], 255);
    EXPECT_EQ(d[1] | (d[2] << 8), 300);

    // The three short strings take 3 + 4 + 1 = 8 of the 16 bytes. The null pointer is stored as an
    // empty string.
    ref_ptr<MemStream> t = MemStream::Create(16);
    ASSERT_TRUE(t->WriteString(String("hi")));
    ASSERT_TRUE(t->WriteCString("abcdef", 3));
    ASSERT_TRUE(t->WriteCString(nullptr, 10));
    EXPECT_FALSE(t->WriteString(String(long300.c_str())));  // does not fit
    char buf[256];
    ASSERT_TRUE(t->ReadString(buf));
    EXPECT_STREQ(buf, "hi");
    ASSERT_TRUE(t->ReadString(buf));
    EXPECT_STREQ(buf, "abc");
    ASSERT_TRUE(t->ReadString(buf));
    EXPECT_STREQ(buf, "");

    // A length byte announcing more than the stream holds gives an empty text.
    ref_ptr<MemStream> cut = StreamOf("\x09" "abc");
    std::memset(buf, 'z', sizeof buf);
    EXPECT_FALSE(cut->ReadString(buf));
    EXPECT_STREQ(buf, "");
}

TEST(Stream, ReadStreamLineSplitsDropsCarriageReturnsAndCutsLongLines)
{
    const std::string longLine(1500, 'L');
    // Carriage returns vanish wherever they stand, so the second line is empty. The 1500 L fill
    // the buffer with 1023 characters and its NUL, and the remaining 477 come back as the next
    // line.
    ref_ptr<MemStream> s = StreamOf("a\rb\r\n\r\r\r\n" + longLine + "\nlast");
    char buf[1024];
    ASSERT_TRUE(ReadStreamLine(sizeof buf, buf, *s));
    EXPECT_STREQ(buf, "ab");
    ASSERT_TRUE(ReadStreamLine(sizeof buf, buf, *s));
    EXPECT_STREQ(buf, "");
    ASSERT_TRUE(ReadStreamLine(sizeof buf, buf, *s));
    EXPECT_EQ(std::strlen(buf), 1023u);
    ASSERT_TRUE(ReadStreamLine(sizeof buf, buf, *s));
    EXPECT_EQ(std::strlen(buf), 477u);
    ASSERT_TRUE(ReadStreamLine(sizeof buf, buf, *s));
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(s->GetState(), STREAM_STATE_END);
    EXPECT_FALSE(ReadStreamLine(sizeof buf, buf, *s));
    EXPECT_STREQ(buf, "");

    ref_ptr<MemStream> tiny = StreamOf("xyz");
    char small[2];
    ASSERT_TRUE(ReadStreamLine(sizeof small, small, *tiny));
    EXPECT_STREQ(small, "x");
    // A buffer of one byte has room only for the NUL, so the call fails although "yz" is still
    // unread.
    EXPECT_FALSE(ReadStreamLine(1, small, *tiny));
    EXPECT_EQ(small[0], '\0');
}
