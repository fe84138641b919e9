#pragma once
// A battle frame parked by value until its lock-step frame comes: four bytes the dispatch does
// not use, then the whole frame (header and payload).
#include <cstdint>
#include <cstring>

#include "network/FrameHeader.h"

struct RawFrameRecord {
    uint32_t m_uReserved = 0;
    uint8_t m_frame[kMaxFrameSize] = {};

    // The first length bytes of frame (at most a whole frame's size); the rest stays zero.
    static RawFrameRecord FromFrame(const uint8_t* frame, int length)
    {
        RawFrameRecord record;
        if (frame && length > 0)
            std::memcpy(record.m_frame, frame, length < kMaxFrameSize ? length : kMaxFrameSize);
        return record;
    }
};

static_assert(sizeof(RawFrameRecord) == 4 + kMaxFrameSize, "a parked frame is 1028 bytes");
