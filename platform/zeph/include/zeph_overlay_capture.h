#pragma once
// A picture of the overlay that the GUI drew in a frame (DrawRecord::overlay), for a person to
// look at bars, names and numbers: images as their flat colours times the drawn colour, filled
// and outlined rectangles, and text in a small block font scaled to the text's cell. Alpha is
// blended over a plain background; every item is cut to its clipping region and the picture.
#include <cstdint>
#include <string>
#include <vector>

#include "tessaryn_geometry.h"

namespace zeph {

// Pixels are 0xAARRGGBB, row by row from the top. False for a size that is not 1 to 16384.
bool RasteriseOverlay(const std::vector<Tessaryn::OverlayItem>& items, int width, int height, uint32_t background,
                      std::vector<uint32_t>& pixels);

// Writes the pixels as an 8-bit RGBA PNG; false (and a log line) when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);

// The last frame's overlay at the camera's window size over a dark grey, written to path.
bool CaptureOverlay(const std::string& path);

}  // namespace zeph
