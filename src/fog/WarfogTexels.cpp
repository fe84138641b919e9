#include "fog/WarfogTexels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fog/WarfogLanes.h"

using namespace warfoglanes;

namespace {

// A strip of 16 rows of one column as the 16-bit lanes of its even and of its odd rows.
struct Rows {
    U16x8 even, odd;
};

Rows Split(U8x16 v) { return {EvenBytes(v), OddBytes(v)}; }

// The 5 x 5 weights are the separable [1 4 7 4 1] x [1 4 7 4 1] (sum 289) less 2 on the four cells
// beside the centre and 8 on the centre (sum 273). A strip of 16 rows first gets each column's
// vertical 5-tap sums; a cell's sum is then five of those and a correction, in two parts that
// each stay within 16 bits (the whole needs 17):
//   beside = tap[x-2] + tap[x+2] + 4 (tap[x-1] + tap[x+1]) - 2 (c[x-1] + c[x+1])   <= 43350
//   centre = 7 tap[x] - 2 (c[y-1] + c[y+1]) - 8 c                                    <= 30345
// Both are never negative: tap[x +- 1] >= 7 c[x +- 1] and 7 tap[x] >= 28 (c[y-1] + c[y+1]) + 49 c.
Rows ColumnTaps(const uint8_t* c)
{
    const Rows m2 = Split(Load(c - 2)), m1 = Split(Load(c - 1)), c0 = Split(Load(c)), p1 = Split(Load(c + 1)),
               p2 = Split(Load(c + 2));
    return {m2.even + p2.even + 4 * (m1.even + p1.even) + 7 * c0.even, m2.odd + p2.odd + 4 * (m1.odd + p1.odd) + 7 * c0.odd};
}

// sum / 273 exactly for every sum up to 273 x 255: the margin lies far inside the gap of 1/273
// between quotients and far above the float error.
I32x4 DivideBy273(I32x4 sum)
{
    const F32x4 q = __builtin_convertvector(sum, F32x4) * (1.0f / 273.0f) + 1.0e-4f;
    return __builtin_convertvector(q, I32x4);
}

// A column's strip as four quarters: quarter k holds rows k, k + 4, k + 8, k + 12.
struct Quarters {
    I32x4 q[4];
};

Quarters ToQuarters(const Rows& r)
{
    return {{EvenHalves(r.even), EvenHalves(r.odd), OddHalves(r.even), OddHalves(r.odd)}};
}

// Four columns of four lanes each into four rows of four columns.
void Transpose(const I32x4 (&in)[4], I32x4 (&out)[4])
{
    const I32x4 t0 = __builtin_shufflevector(in[0], in[1], 0, 4, 1, 5), t1 = __builtin_shufflevector(in[0], in[1], 2, 6, 3, 7);
    const I32x4 t2 = __builtin_shufflevector(in[2], in[3], 0, 4, 1, 5), t3 = __builtin_shufflevector(in[2], in[3], 2, 6, 3, 7);
    out[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    out[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    out[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

}  // namespace

void WriteWarfogTexels(const uint8_t* grid, int w, int h, const WarfogTexelTarget& fog,
                       const WarfogTexelTarget& minimap)
{
    if (w <= 0 || h <= 0 || (!fog.bytes && !minimap.bytes)) return;
    const bool smooth = w > 4 && h > 4;
    std::vector<Rows> taps(smooth ? static_cast<size_t>(w) : 0);

    for (int y0 = 0; y0 < h; y0 += kLanes) {
        const int rows = std::min(kLanes, h - y0);
        // Lanes of rows at least two from the top and the bottom edge: all ones.
        Quarters inner;
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j) {
                const int y = y0 + 4 * j + k;
                inner.q[k][j] = smooth && y >= 2 && y < h - 2 ? -1 : 0;
            }
        const bool allInner = smooth && y0 >= 2 && y0 + kLanes <= h - 2;
        if (smooth)
            for (int x = 0; x < w; ++x) taps[static_cast<size_t>(x)] = ColumnTaps(grid + static_cast<size_t>(x) * h + y0);

        // The strip's values of column x.
        auto column = [&](int x) {
            const uint8_t* c = grid + static_cast<size_t>(x) * h + y0;
            const Rows own = Split(Load(c));
            Quarters v = ToQuarters(own);
            if (!smooth || x < 2 || x >= w - 2) return v;
            const Rows* t = &taps[static_cast<size_t>(x)];
            const Rows left = Split(Load(c - h)), right = Split(Load(c + h));
            const Rows above = Split(Load(c - 1)), below = Split(Load(c + 1));
            const Rows beside = {t[-2].even + t[2].even + 4 * (t[-1].even + t[1].even) - 2 * (left.even + right.even),
                                 t[-2].odd + t[2].odd + 4 * (t[-1].odd + t[1].odd) - 2 * (left.odd + right.odd)};
            const Rows centre = {7 * t[0].even - 2 * (above.even + below.even) - 8 * own.even,
                                 7 * t[0].odd - 2 * (above.odd + below.odd) - 8 * own.odd};
            const Quarters a = ToQuarters(beside), b = ToQuarters(centre);
            for (int k = 0; k < 4; ++k) {
                const I32x4 smoothed = DivideBy273(a.q[k] + b.q[k]);
                v.q[k] = allInner ? smoothed : (smoothed & inner.q[k]) | (v.q[k] & ~inner.q[k]);
            }
            return v;
        };

        // Blocks of 16 columns: four columns at a time are turned into rows of four texels in
        // a small block that stays in the cache, and each row of the block then goes to the
        // textures in one run, so that every line of a texture is written whole at once.
        for (int x0 = 0; x0 < w; x0 += kLanes) {
            const int columns = std::min(kLanes, w - x0);
            alignas(16) int32_t fogBlock[kLanes][kLanes];
            alignas(16) int32_t minimapBlock[kLanes][kLanes];  // each row mirrored
            for (int g = 0; g < columns; g += 4) {
                Quarters values[4];
                for (int m = 0; m < 4; ++m) values[m] = g + m < columns ? column(x0 + g + m) : Quarters{};
                for (int k = 0; k < 4; ++k) {
                    const I32x4 byColumn[4] = {values[0].q[k], values[1].q[k], values[2].q[k], values[3].q[k]};
                    I32x4 byRow[4];  // byRow[j]: row 4 j + k of the four columns
                    Transpose(byColumn, byRow);
                    for (int j = 0; j < 4; ++j) {
                        const int r = 4 * j + k;
                        const I32x4 texels = byRow[j] << fog.shift;
                        const I32x4 inverted = (221 - byRow[j]) & (byRow[j] < 222);
                        const I32x4 mirrored = __builtin_shufflevector(inverted, inverted, 3, 2, 1, 0) << minimap.shift;
                        std::memcpy(&fogBlock[r][g], &texels, sizeof texels);
                        std::memcpy(&minimapBlock[r][kLanes - 4 - g], &mirrored, sizeof mirrored);
                    }
                }
            }
            auto copy = [columns](uint8_t* to, const int32_t* from) {
                if (columns == kLanes)
                    std::memcpy(to, from, sizeof(int32_t) * kLanes);
                else
                    std::memcpy(to, from, sizeof(int32_t) * static_cast<size_t>(columns));
            };
            for (int r = 0; r < rows; ++r) {
                const size_t y = static_cast<size_t>(y0 + r);
                if (fog.bytes) copy(fog.bytes + y * fog.pitch + static_cast<size_t>(x0) * 4, fogBlock[r]);
                // Mirrored: the block's columns end at column w - 1 - x0.
                if (minimap.bytes)
                    copy(minimap.bytes + y * minimap.pitch + static_cast<size_t>(w - x0 - columns) * 4,
                         &minimapBlock[r][kLanes - columns]);
            }
        }
    }
}
