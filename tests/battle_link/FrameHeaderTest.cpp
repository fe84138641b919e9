/*
 * Tests the four-byte frame header, a little-endian length followed by an id, and the two ways of
 * judging a frame. CutFrame looks at the front of a growing stream and says whether to wait, take
 * a frame or give up, while ParseFrame expects one frame and nothing after it. In both the length
 * counts the header itself, so it ranges from 4 to 1024.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "network/FrameHeader.h"

namespace {

TEST(FrameHeader, WritesAndReadsLittleEndian)
{
    std::array<uint8_t, 4> bytes{};
    // 0x0408 is 1032, more than a frame may hold, and is still written and read back: these two
    // functions convert the bytes and leave the range check to CutFrame and ParseFrame.
    ASSERT_TRUE(WriteFrameHeader(bytes, {0x0408, 10022}));
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{0x08, 0x04, 0x26, 0x27}));

    FrameHeader header;
    ASSERT_TRUE(ReadFrameHeader(bytes, header));
    EXPECT_EQ(header.length, 0x0408);
    EXPECT_EQ(header.id, 10022);

    std::array<uint8_t, 3> shortBuffer{};
    EXPECT_FALSE(WriteFrameHeader(shortBuffer, {4, 1}));
    EXPECT_FALSE(ReadFrameHeader(shortBuffer, header));
}

TEST(FrameHeader, CutFrameJudgesTheFrontOfAStream)
{
    struct Case { std::vector<uint8_t> stream; FrameCut cut; const char* what; };
    const std::vector<uint8_t> ping = {0x06, 0x00, 0x0E, 0x04, 0xAA, 0xBB};
    std::vector<uint8_t> pingAndMore = ping;
    pingAndMore.push_back(0x99);
    std::vector<uint8_t> maxFrame(1024, 0);
    maxFrame[0] = 0x00; maxFrame[1] = 0x04; maxFrame[2] = 0x01;
    // The length is judged as soon as the header is there. 65535 with four bytes present is
    // Invalid, not NeedMore, since otherwise a reader would wait for bytes that cannot form a
    // frame.
    const Case cases[] = {
        {{}, FrameCut::NeedMore, "empty"},
        {{0x06, 0x00, 0x0E}, FrameCut::NeedMore, "partial header"},
        {{0x06, 0x00, 0x0E, 0x04, 0xAA}, FrameCut::NeedMore, "partial payload"},
        {ping, FrameCut::Complete, "exact frame"},
        {pingAndMore, FrameCut::Complete, "frame and the next one's start"},
        {{0x04, 0x00, 0x10, 0x27}, FrameCut::Complete, "header-only frame"},
        {maxFrame, FrameCut::Complete, "1024-byte frame"},
        {{0x03, 0x00, 0x01, 0x00, 0x00}, FrameCut::Invalid, "length below the header"},
        {{0x00, 0x00, 0x01, 0x00}, FrameCut::Invalid, "length 0"},
        {{0x01, 0x04, 0x01, 0x00}, FrameCut::Invalid, "length 1025"},
        {{0xFF, 0xFF, 0x01, 0x00}, FrameCut::Invalid, "length 65535"},
    };
    for (const Case& c : cases) {
        FrameHeader header;
        EXPECT_EQ(CutFrame(c.stream, header), c.cut) << c.what;
    }
}

TEST(FrameHeader, ParseFrameNeedsASoundHeaderAndExactlyItsLength)
{
    const std::vector<uint8_t> frame = {0x07, 0x00, 0x1C, 0x04, 'a', 'b', 'c'};
    FrameHeader header;
    std::span<const uint8_t> payload;
    ASSERT_TRUE(ParseFrame(frame, header, payload));
    EXPECT_EQ(header.length, 7);
    EXPECT_EQ(header.id, 1052);
    ASSERT_EQ(payload.size(), 3u);
    // The payload is a view into the caller's bytes, not a copy, so the frame must outlive it.
    EXPECT_EQ(payload.data(), frame.data() + 4);

    const std::vector<uint8_t> empty = {0x04, 0x00, 0x0F, 0x27};
    ASSERT_TRUE(ParseFrame(empty, header, payload));
    EXPECT_TRUE(payload.empty());

    // Bytes beyond the length are refused here, though CutFrame accepts them as the start of the
    // next frame.
    const std::vector<std::vector<uint8_t>> refused = {
        {0x07, 0x00, 0x1C},                          // short of a header
        {0x08, 0x00, 0x1C, 0x04, 'a', 'b', 'c'},     // length beyond the bytes present
        {0x06, 0x00, 0x1C, 0x04, 'a', 'b', 'c'},     // bytes beyond the length
        {0x02, 0x00, 0x1C, 0x04},                    // length below the header
    };
    for (const auto& bytes : refused) {
        // The marker values 1 and 2 are set again for each case, so a header written before the
        // refusal would show.
        header = {1, 2};
        EXPECT_FALSE(ParseFrame(bytes, header, payload));
        EXPECT_EQ(header.length, 1);  // untouched on refusal
    }
    // The header says 1025 and all 1025 bytes are present, so the size limit alone is the reason
    // for the refusal.
    std::vector<uint8_t> tooLong(1025, 0);
    tooLong[0] = 0x01; tooLong[1] = 0x04; tooLong[2] = 0x01;
    EXPECT_FALSE(ParseFrame(tooLong, header, payload));
}

}  // namespace
