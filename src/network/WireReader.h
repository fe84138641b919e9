#pragma once
// Reading wire bytes for the script-table decoders: varints, fixed values, lengths, the
// skipping of fields the plan does not map, and each scalar kind turned into its script number.
// Every read is bounded by the reader's end; false means the bytes were cut off or malformed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "network/WirePlan.h"

inline constexpr uint32_t kWireVarint = 0;
inline constexpr uint32_t kWireFixed64 = 1;
inline constexpr uint32_t kWireLengthDelimited = 2;
inline constexpr uint32_t kWireStartGroup = 3;
inline constexpr uint32_t kWireEndGroup = 4;
inline constexpr uint32_t kWireFixed32 = 5;

// The bytes still to read at one level.
struct WireReader {
    const uint8_t* p;
    const uint8_t* end;

    size_t Left() const { return static_cast<size_t>(end - p); }

    bool Varint64(uint64_t& value)
    {
        if (Left() >= 10) {  // the longest fits: no end test per byte
            uint64_t result = 0;
            for (int shift = 0; shift < 70; shift += 7) {
                const uint8_t byte = *p++;
                result |= static_cast<uint64_t>(byte & 0x7F) << shift;
                if (byte < 0x80) {
                    value = result;
                    return true;
                }
            }
            return false;  // longer than ten bytes
        }
        uint64_t result = 0;
        for (int shift = 0; shift < 70 && p < end; shift += 7) {
            const uint8_t byte = *p++;
            result |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if (byte < 0x80) {
                value = result;
                return true;
            }
        }
        return false;  // cut off, or longer than ten bytes
    }
    bool Varint32(uint32_t& value)
    {
        if (p < end && *p < 0x80) {  // most values and tags are one byte
            value = *p++;
            return true;
        }
        uint64_t wide = 0;
        if (!Varint64(wide))
            return false;
        value = static_cast<uint32_t>(wide);
        return true;
    }
    bool Fixed32(uint32_t& value)
    {
        if (Left() < 4)
            return false;
        std::memcpy(&value, p, 4);
        p += 4;
        return true;
    }
    bool Fixed64(uint64_t& value)
    {
        if (Left() < 8)
            return false;
        std::memcpy(&value, p, 8);
        p += 8;
        return true;
    }
    bool Skip(size_t n)
    {
        if (Left() < n)
            return false;
        p += n;
        return true;
    }
    // A length prefix; a length past the end still counts, the caller tells a cut-off part.
    bool Length(uint32_t& length) { return Varint32(length) && length <= static_cast<uint32_t>(INT32_MAX); }
};

// Skips one field of an unknown number or an unmapped wire type; nested groups may go as deep
// as the wire library allows.
bool SkipWireField(WireReader& in, uint32_t tag, int depth = 0);

// One scalar (any kind but text, message and group) as its script number: a boolean as 1 or 0.
// False when its bytes cannot be read. Inlined into the decoders' loops, where the kind's
// branch is all that is left of it.
[[gnu::always_inline]] inline bool ReadWireScalar(WireReader& in, WireKind kind, double& number)
{
    uint32_t v32 = 0;
    uint64_t v64 = 0;
    switch (kind) {
    case WireKind::UInt32:
        if (!in.Varint32(v32)) return false;
        number = v32;
        return true;
    case WireKind::Int32:
        // A negative value arrives sign-extended to ten bytes; its low 32 bits are the value.
        if (!in.Varint32(v32)) return false;
        number = static_cast<int32_t>(v32);
        return true;
    case WireKind::SInt32:
        if (!in.Varint32(v32)) return false;
        number = static_cast<int32_t>((v32 >> 1) ^ (~(v32 & 1) + 1));
        return true;
    case WireKind::UInt64:
        if (!in.Varint64(v64)) return false;
        number = static_cast<double>(v64);
        return true;
    case WireKind::Int64:
        if (!in.Varint64(v64)) return false;
        number = static_cast<double>(static_cast<int64_t>(v64));
        return true;
    case WireKind::SInt64:
        if (!in.Varint64(v64)) return false;
        number = static_cast<double>(static_cast<int64_t>((v64 >> 1) ^ (~(v64 & 1) + 1)));
        return true;
    case WireKind::Bool:
        if (!in.Varint64(v64)) return false;
        number = v64 != 0 ? 1.0 : 0.0;
        return true;
    case WireKind::Fixed32:
        if (!in.Fixed32(v32)) return false;
        number = v32;
        return true;
    case WireKind::SFixed32:
        if (!in.Fixed32(v32)) return false;
        number = static_cast<int32_t>(v32);
        return true;
    case WireKind::Float: {
        if (!in.Fixed32(v32)) return false;
        float value;
        std::memcpy(&value, &v32, sizeof(value));
        number = value;
        return true;
    }
    case WireKind::Fixed64:
        if (!in.Fixed64(v64)) return false;
        number = static_cast<double>(v64);
        return true;
    case WireKind::SFixed64:
        if (!in.Fixed64(v64)) return false;
        number = static_cast<double>(static_cast<int64_t>(v64));
        return true;
    case WireKind::Double:
        if (!in.Fixed64(v64)) return false;
        std::memcpy(&number, &v64, sizeof(number));
        return true;
    default:
        return false;
    }
}
