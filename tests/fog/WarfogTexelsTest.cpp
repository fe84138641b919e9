#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fog/WarfogTexels.h"

namespace {

// The display's first upload, kept as the oracle of the fused pass: the whole grid smoothed into
// a copy (two separable passes and a correction), then each texture written from the copy.
std::vector<uint8_t> OracleSmooth(const uint8_t* in, int w, int h)
{
    const size_t cells = static_cast<size_t>(w) * h;
    std::vector<uint8_t> out(in, in + cells);
    if (w <= 4 || h <= 4) return out;
    std::vector<uint16_t> tap(cells);
    for (int x = 0; x < w; ++x) {
        const uint8_t* c = in + static_cast<size_t>(x) * h;
        uint16_t* t = tap.data() + static_cast<size_t>(x) * h;
        for (int y = 2; y < h - 2; ++y)
            t[y] = static_cast<uint16_t>(c[y - 2] + 4 * c[y - 1] + 7 * c[y] + 4 * c[y + 1] + c[y + 2]);
    }
    for (int x = 2; x < w - 2; ++x) {
        const uint16_t* t0 = tap.data() + static_cast<size_t>(x - 2) * h;
        const uint16_t* t1 = t0 + h;
        const uint16_t* t2 = t1 + h;
        const uint16_t* t3 = t2 + h;
        const uint16_t* t4 = t3 + h;
        const uint8_t* c = in + static_cast<size_t>(x) * h;
        const uint8_t* left = c - h;
        const uint8_t* right = c + h;
        uint8_t* o = out.data() + static_cast<size_t>(x) * h;
        for (int y = 2; y < h - 2; ++y) {
            const int sum = t0[y] + 4 * t1[y] + 7 * t2[y] + 4 * t3[y] + t4[y] -
                            2 * (left[y] + right[y] + c[y - 1] + c[y + 1]) - 8 * c[y];
            const int q = static_cast<int>(static_cast<float>(sum) * (1.0f / 273.0f) + 1.0e-4f);
            o[y] = static_cast<uint8_t>(std::min(q, 255));
        }
    }
    return out;
}

template <class Value>
void OracleWrite(std::vector<uint32_t>& texels, size_t pitch, const std::vector<uint8_t>& grid, int w, int h,
                 bool mirror, int shift, Value value)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texels[static_cast<size_t>(y) * pitch + static_cast<size_t>(mirror ? w - 1 - x : x)] =
                value(grid[static_cast<size_t>(x) * h + y]) << shift;
}

// The first texel (as "x, y") where two textures differ, or "" when they agree.
std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t pitch)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return std::to_string(i % pitch) + ", " + std::to_string(i / pitch);
    return "";
}

struct Case {
    int w, h;
    int pad;  // texels beyond each row
    int shift;
    int fill;  // 0 random, 1 all 255, 2 sparse 255 on level 0, 3 all 0
};

}  // namespace

// Grids of every shape around the edges of the 16-row strips and the 2-cell border, with a row
// pitch wider than the grid, both texel layouts and either texture alone.
TEST(WarfogTexels, TheFusedUploadWritesWhatTheFirstUploadWrote)
{
    std::mt19937 random(20240611);
    std::vector<Case> cases = {{256, 256, 0, 24, 0}, {256, 256, 0, 24, 1}, {256, 256, 0, 24, 2}, {5, 5, 0, 24, 1},
                               {4, 40, 0, 24, 0},    {40, 4, 0, 24, 0},    {1, 1, 0, 24, 0},    {16, 16, 3, 0, 0},
                               {17, 33, 5, 24, 1},   {70, 18, 0, 0, 2},    {3, 300, 1, 24, 3},  {300, 21, 2, 24, 0}};
    for (int i = 0; i < 40; ++i)
        cases.push_back({1 + static_cast<int>(random() % 60), 1 + static_cast<int>(random() % 60),
                         static_cast<int>(random() % 4), random() % 2 ? 24 : 0, static_cast<int>(random() % 3)});

    for (const Case& c : cases) {
        const size_t cells = static_cast<size_t>(c.w) * c.h;
        // Whatever lies around the grid must not reach a texel.
        std::vector<uint8_t> store(cells + 2 * kWarfogTexelSlack);
        for (uint8_t& b : store) b = static_cast<uint8_t>(random());
        uint8_t* grid = store.data() + kWarfogTexelSlack;
        for (size_t i = 0; i < cells; ++i) {
            switch (c.fill) {
            case 0: grid[i] = static_cast<uint8_t>(random()); break;
            case 1: grid[i] = 255; break;
            case 2: grid[i] = random() % 7 == 0 ? 255 : 30; break;
            default: grid[i] = 0; break;
            }
        }
        const std::vector<uint8_t> smoothed = OracleSmooth(grid, c.w, c.h);
        const size_t pitch = static_cast<size_t>(c.w + c.pad);
        std::vector<uint32_t> wantFog(pitch * c.h, 0xDEADBEEFu), wantMinimap(pitch * c.h, 0xDEADBEEFu);
        OracleWrite(wantFog, pitch, smoothed, c.w, c.h, false, c.shift, [](uint8_t v) { return static_cast<uint32_t>(v); });
        OracleWrite(wantMinimap, pitch, smoothed, c.w, c.h, true, c.shift,
                    [](uint8_t v) { return v < 222 ? static_cast<uint32_t>(221 - v) : 0u; });

        for (int which = 0; which < 3; ++which) {  // both, the fog texture alone, the minimap alone
            std::vector<uint32_t> fog(pitch * c.h, 0xDEADBEEFu), minimap(pitch * c.h, 0xDEADBEEFu);
            WarfogTexelTarget fogTarget{which != 2 ? reinterpret_cast<uint8_t*>(fog.data()) : nullptr, pitch * 4, c.shift};
            WarfogTexelTarget minimapTarget{which != 1 ? reinterpret_cast<uint8_t*>(minimap.data()) : nullptr, pitch * 4,
                                            c.shift};
            WriteWarfogTexels(grid, c.w, c.h, fogTarget, minimapTarget);
            const std::vector<uint32_t> untouched(pitch * c.h, 0xDEADBEEFu);
            EXPECT_EQ(FirstDifference(fog, which != 2 ? wantFog : untouched, pitch), "")
                << c.w << " x " << c.h << " fill " << c.fill << " shift " << c.shift << " textures " << which;
            EXPECT_EQ(FirstDifference(minimap, which != 1 ? wantMinimap : untouched, pitch), "")
                << c.w << " x " << c.h << " fill " << c.fill << " shift " << c.shift << " textures " << which;
        }
    }
}
