#pragma once
// The fog display's upload in one pass over the displayed grid: the 5 x 5 smoothing fused with
// the writes of the fog texture and of the mirrored, inverted minimap texture, so that no
// smoothed grid is kept and each cell is read once for both textures.
#include <cstddef>
#include <cstdint>

// Where one texture's texels go: rows of pitch bytes from bytes, each texel 32 bits with the
// value in the byte at shift (24 or 0). A null bytes leaves the texture unwritten.
struct WarfogTexelTarget {
    uint8_t* bytes = nullptr;
    size_t pitch = 0;
    int shift = 24;
};

// How many bytes before the first and after the last cell the grid must be readable: the pass
// reads whole runs of 16 cells and lets the few beyond the grid fall away.
constexpr size_t kWarfogTexelSlack = 32;

// grid: w x h cells, cell (x, y) at x * h + y. When w and h are above 4, every cell at least two
// cells from every edge is smoothed to its 5 x 5 weighted sum (1 4 7 4 1 / 4 16 26 16 4 /
// 7 26 41 26 7 / ...) / 273; the others keep their values. Texel (x, y) of the fog texture gets
// the smoothed value v, texel (w - 1 - x, y) of the minimap 221 - v, or 0 from v = 222 on.
void WriteWarfogTexels(const uint8_t* grid, int w, int h, const WarfogTexelTarget& fog,
                       const WarfogTexelTarget& minimap);
