#pragma once
// The 4-byte header in front of every battle frame: u16 total length (header included) and
// u16 message id, both little-endian. A frame is 4 to 1024 bytes long.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/ByteOrder.h"

inline constexpr int kFrameHeaderSize = 4;
inline constexpr int kMaxFrameSize = 1024;
inline constexpr int kMaxFramePayload = kMaxFrameSize - kFrameHeaderSize;

struct FrameHeader {
    uint16_t length = 0;
    uint16_t id = 0;
};

// Writes the header into the first 4 bytes; false when fewer than 4 bytes are given.
bool WriteFrameHeader(std::span<uint8_t> out, const FrameHeader& header);

// Reads the header's two fields as they stand, without judging them; false when fewer than 4
// bytes are given.
inline bool ReadFrameHeader(std::span<const uint8_t> in, FrameHeader& header)
{
    if (in.size() < static_cast<size_t>(kFrameHeaderSize))
        return false;
    header.length = LoadLe16(in.data());
    header.id = LoadLe16(in.data() + 2);
    return true;
}

// True when the length is a possible frame length (4 to 1024).
inline bool IsValidFrameLength(uint16_t length)
{
    return length >= kFrameHeaderSize && length <= kMaxFrameSize;
}

// Where a byte stream stands for cutting the next frame off its front.
enum class FrameCut {
    Complete,  // the header is sound and all of its length is present
    NeedMore,  // fewer than 4 bytes, or a sound header whose frame is not all there yet
    Invalid,   // the header's length is below 4 or above 1024: the stream cannot be cut
};

// Judges the front of a received stream; the header is filled whenever 4 bytes are present.
// Inline: the receive loop runs it once per frame.
inline FrameCut CutFrame(std::span<const uint8_t> stream, FrameHeader& header)
{
    if (!ReadFrameHeader(stream, header))
        return FrameCut::NeedMore;
    if (!IsValidFrameLength(header.length))
        return FrameCut::Invalid;
    return stream.size() < header.length ? FrameCut::NeedMore : FrameCut::Complete;
}

// Takes one whole frame: true when the header is sound and its length equals the bytes given;
// then the payload is the frame less its header.
bool ParseFrame(std::span<const uint8_t> frame, FrameHeader& header, std::span<const uint8_t>& payload);
