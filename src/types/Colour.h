#pragma once
// Colours: the engine's float channels and the packed 0xAARRGGBB form.
#include <cstdint>

namespace zeph {

// Channels nominally 0 to 1.
struct ColourValue {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr ColourValue() = default;
    constexpr ColourValue(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    bool operator==(const ColourValue& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

}  // namespace zeph

// Each channel times 255, cut toward zero, low 8 bits: channels outside 0 to 1 wrap rather
// than clamp. A product beyond the 32-bit range counts as the nearest limit and NaN as 0.
uint32_t ColourToARGB(const zeph::ColourValue& colour);
uint32_t ColourToARGB(float red, float green, float blue, float alpha);
// Each byte times the single-precision 1/255.
zeph::ColourValue ColourFromARGB(uint32_t argb);
