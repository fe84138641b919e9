#pragma once
// A PNG picture read back for a test: its size and its pixels as 0xAARRGGBB, row by row.
#include <cstdint>
#include <string>
#include <vector>

namespace gctest {

struct PngPicture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(unsigned x, unsigned y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False when the file is missing or not a PNG picture.
bool ReadPngPicture(const std::string& path, PngPicture& picture);

}  // namespace gctest
