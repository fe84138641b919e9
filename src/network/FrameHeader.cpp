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

bool ReadFrameHeader(std::span<const uint8_t> in, FrameHeader& header)
{
    if (in.size() < static_cast<size_t>(kFrameHeaderSize))
        return false;
    header.length = LoadLe16(in.data());
    header.id = LoadLe16(in.data() + 2);
    return true;
}

bool IsValidFrameLength(uint16_t length)
{
    return length >= kFrameHeaderSize && length <= kMaxFrameSize;
}

FrameCut CutFrame(std::span<const uint8_t> stream, FrameHeader& header)
{
    if (!ReadFrameHeader(stream, header))
        return FrameCut::NeedMore;
    if (!IsValidFrameLength(header.length))
        return FrameCut::Invalid;
    return stream.size() < header.length ? FrameCut::NeedMore : FrameCut::Complete;
}

bool ParseFrame(std::span<const uint8_t> frame, FrameHeader& header, std::span<const uint8_t>& payload)
{
    FrameHeader read;
    if (!ReadFrameHeader(frame, read) || !IsValidFrameLength(read.length) || frame.size() != read.length)
        return false;
    header = read;
    payload = frame.subspan(kFrameHeaderSize);
    return true;
}
