#include "network/WireReader.h"

namespace {

// Nested groups skipped as unknown fields may go this deep, as the wire library allows.
constexpr int kMaxSkipDepth = 100;

}  // namespace

bool SkipWireField(WireReader& in, uint32_t tag, int depth)
{
    uint64_t v64 = 0;
    uint32_t v32 = 0;
    if ((tag >> 3) == 0)
        return false;  // field number 0 is no field: the bytes are not a message
    switch (tag & 7) {
    case kWireVarint: return in.Varint64(v64);
    case kWireFixed64: return in.Skip(8);
    case kWireLengthDelimited: return in.Length(v32) && in.Skip(v32);
    case kWireFixed32: return in.Skip(4);
    case kWireStartGroup:
        if (depth >= kMaxSkipDepth)
            return false;
        for (;;) {
            uint32_t inner = 0;
            if (in.p == in.end || !in.Varint32(inner) || inner == 0)
                return false;
            if ((inner & 7) == kWireEndGroup)
                return (inner >> 3) == (tag >> 3);
            if (!SkipWireField(in, inner, depth + 1))
                return false;
        }
    default: return false;
    }
}
