/*
 * Converts colours between four float channels and one 32-bit value that carries alpha in the top
 * byte, then red, green and blue. Packing scales, truncates and masks each channel by itself, and
 * unpacking shifts the bytes out again.
 */
#include "types/Colour.h"

#include <cmath>
#include <cstdint>

namespace {

// Truncation toward zero into 32 bits without the undefined cases: NaN reads 0 and a value
// outside the range reads its nearest limit.
int32_t TruncateToInt32(float value)
{
    if (std::isnan(value)) return 0;
    // The limit is 2 to the 31st, exact as a float; INT32_MAX itself has no float form.
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t ChannelByte(float channel)
{
    // For example -0.5 scales to -127.5, truncates to -127 and leaves the low byte 0x81.
    return static_cast<uint32_t>(TruncateToInt32(channel * 255.0f)) & 0xFFu;
}

}  // namespace

uint32_t ColourToARGB(float red, float green, float blue, float alpha)
{
    return (ChannelByte(alpha) << 24) + (ChannelByte(red) << 16) + (ChannelByte(green) << 8) + ChannelByte(blue);
}

uint32_t ColourToARGB(const zeph::ColourValue& colour)
{
    return ColourToARGB(colour.r, colour.g, colour.b, colour.a);
}

zeph::ColourValue ColourFromARGB(uint32_t argb)
{
    constexpr float inv255 = 1.0f / 255.0f;
    return zeph::ColourValue(static_cast<float>((argb >> 16) & 0xFF) * inv255,
                             static_cast<float>((argb >> 8) & 0xFF) * inv255,
                             static_cast<float>(argb & 0xFF) * inv255,
                             static_cast<float>((argb >> 24) & 0xFF) * inv255);
}
