#pragma once
// Single-precision math constants. They are constant-initialised, so they hold their values
// before any load-time code or thread can read them.
#include <limits>

// 4 * atan(1) rounded to single precision (3.14159274).
inline constexpr float PI = 0x1.921fb6p+1f;
inline constexpr float TWO_PI = PI + PI;
// PI times the single-precision 1/180, one unit in the last place above pi/180 in floats.
inline constexpr float DEG2RAD = PI * (1.0f / 180.0f);
inline constexpr float RAD2DEG = 180.0f / PI;
inline constexpr float POS_INFINITY = std::numeric_limits<float>::infinity();
