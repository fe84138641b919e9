#pragma once
// Screen coordinates made from script and settings values (offsets, widths, positions that move
// each frame) are summed or multiplied in double and brought back to a whole pixel here, so that
// no such value overflows int. A coordinate beyond the range, or NaN, lands far off the screen
// (NaN to the top and left), where it stays while it moves.

inline constexpr int kScreenPixelLimit = 1000000000;

// Truncated toward zero, then clamped to -kScreenPixelLimit .. kScreenPixelLimit.
inline int ScreenPixel(double value)
{
    if (!(value > -kScreenPixelLimit)) return -kScreenPixelLimit;
    if (value > kScreenPixelLimit) return kScreenPixelLimit;
    return static_cast<int>(value);
}
