#pragma once
// The fog display's per-cell work runs on 16 cells at a time through the compiler's vector types
// (16-byte registers where the target has them, plain loops elsewhere). Widening and narrowing
// go by shifts and masks within lanes, which every target does in one step: 16 bytes become the
// 16-bit lanes of their even and odd bytes, 16-bit lanes the 32-bit lanes of their even and odd
// halves, and 16 bytes the four 32-bit quarters of byte 0, 1, 2 or 3 of each 32-bit lane. The
// cells are thus spread over the lanes out of order; every user puts them back the same way.
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the lanes take the low byte of a wider lane as its first");

namespace warfoglanes {

using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U32x4 = uint32_t __attribute__((vector_size(16)));
using I32x4 = int32_t __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));

constexpr int kLanes = 16;

inline U8x16 Load(const uint8_t* p)
{
    U8x16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(uint8_t* p, U8x16 v) { std::memcpy(p, &v, sizeof v); }

// Whether every lane of a comparison's result is set.
inline bool AllSet(U8x16 mask)
{
    uint64_t low, high;
    std::memcpy(&low, &mask, 8);
    std::memcpy(&high, reinterpret_cast<const uint8_t*>(&mask) + 8, 8);
    return (low & high) == ~uint64_t{0};
}

// Bytes 0, 2, .., 14 and 1, 3, .., 15 as 16-bit lanes.
inline U16x8 EvenBytes(U8x16 v) { return (U16x8)v & 0xFF; }
inline U16x8 OddBytes(U8x16 v) { return (U16x8)v >> 8; }

// 16-bit lanes 0, 2, 4, 6 and 1, 3, 5, 7 as 32-bit lanes.
inline I32x4 EvenHalves(U16x8 v) { return (I32x4)((U32x4)v & 0xFFFF); }
inline I32x4 OddHalves(U16x8 v) { return (I32x4)((U32x4)v >> 16); }

// Byte k (0..3) of each 32-bit lane: bytes k, k + 4, k + 8, k + 12.
inline I32x4 Bytes(U8x16 v, int k) { return (I32x4)(((U32x4)v >> (8 * k)) & 0xFF); }

// The inverse of Bytes: four quarters of values 0..255 back into 16 bytes.
inline U8x16 FromBytes(I32x4 b0, I32x4 b1, I32x4 b2, I32x4 b3)
{
    return (U8x16)((U32x4)b0 | (U32x4)b1 << 8 | (U32x4)b2 << 16 | (U32x4)b3 << 24);
}

}  // namespace warfoglanes
