/*
 * Writes a header or checks a whole frame, changing the caller's outputs only on success.
 */
#include "network/FrameHeader.h"

#include "core/ByteOrder.h"

bool WriteFrameHeader(std::span<uint8_t> out, const FrameHeader& header)
{
    if (out.size() < static_cast<size_t>(kFrameHeaderSize))
        return false;
    StoreLe16(out.data(), header.length);
    StoreLe16(out.data() + 2, header.id);
    return true;
}

bool ParseFrame(std::span<const uint8_t> frame, FrameHeader& header, std::span<const uint8_t>& payload)
{
    FrameHeader read;
    if (!ReadFrameHeader(frame, read) || !IsValidFrameLength(read.length) || frame.size() != read.length)
        return false;
    header = read;
    // A view into the caller's bytes, not a copy; empty for a 4-byte frame.
    payload = frame.subspan(kFrameHeaderSize);
    return true;
}
