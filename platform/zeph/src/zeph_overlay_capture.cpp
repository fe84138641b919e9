/*
 * Draws a frame's recorded overlay items into a plain pixel array on the CPU and saves the picture
 * as a PNG. CaptureOverlay takes the items from the system's draw record and the size from the
 * camera, has RasteriseOverlay paint them in list order, and passes the result to WritePng. Pixels
 * are 32-bit values with alpha in the top byte, then red, green and blue, and stay opaque
 * throughout. Text is drawn with a small built-in block font, and images appear as flat blocks of
 * colour.
 */
#include "zeph_overlay_capture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "zeph_camera.h"
#include "zeph_log.h"
#include "zeph_system.h"

namespace zeph {
namespace {

// At the limit a picture has 16384 x 16384 pixels, which is 1 GiB at four bytes each.
constexpr int kMaxSide = 16384;
constexpr uint32_t kCaptureBackground = 0xFF303030u;

// A 3 x 5 block font: five rows of three bits (the high bit is the left column).
struct Glyph {
    char c;
    uint8_t rows[5];
};
// A row value of 5 is binary 101 and lights the left and right columns; 7 lights all three.
// Letters are listed in upper case only, and FindGlyph folds lower case onto them.
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'-', {0, 0, 7, 0, 0}}, {'+', {0, 2, 7, 2, 0}}, {':', {0, 2, 0, 2, 0}}, {'.', {0, 0, 0, 0, 2}},
    {'/', {1, 1, 2, 4, 4}}, {'%', {5, 1, 2, 4, 5}}, {'_', {0, 0, 0, 0, 7}}, {'!', {2, 2, 2, 0, 2}},
};

const Glyph* FindGlyph(unsigned char c)
{
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (static_cast<unsigned char>(g.c) == c) return &g;
    return nullptr;
}

// Multiplies two colours channel by channel, alpha included, where 255 counts as one. Adding 127
// rounds to nearest: 128 by 255 stays 128, and 128 by 128 gives 64.
uint32_t Modulate(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * cb + 127) / 255) << shift;
    }
    return out;
}

// Draws into a pixel array it does not own. The array must hold width times height pixels and must
// not be resized while the canvas is in use.
class Canvas {
public:
    Canvas(std::vector<uint32_t>& pixels, int width, int height) : m_pixels(pixels), m_w(width), m_h(height) {}

    // Fills [x0, x1) x [y0, y1) cut to the clip and the picture.
    void Fill(float x0, float y0, float x1, float y1, const Tessaryn::Rect& clip, uint32_t argb)
    {
        // A clip without width or height means no clipping, not an empty result.
        if (clip.width() > 0 && clip.height() > 0) {
            x0 = std::max(x0, clip.left);
            y0 = std::max(y0, clip.top);
            x1 = std::min(x1, clip.right);
            y1 = std::min(y1, clip.bottom);
        }
        // Both edges are rounded the same way, so rectangles that share an edge neither overlap
        // nor leave a gap: 0 to 2.5 fills columns 0 to 2, and 2.5 to 5 fills columns 3 and 4. An
        // inverted rectangle fills nothing, as the loops below do not run.
        const int ix0 = Clamp(x0, m_w), ix1 = Clamp(x1, m_w), iy0 = Clamp(y0, m_h), iy1 = Clamp(y1, m_h);
        const uint32_t alpha = argb >> 24;
        if (alpha == 0) return;
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) Blend(m_pixels[static_cast<size_t>(y) * m_w + x], argb, alpha);
    }

private:
    static int Clamp(float v, int side)
    {
        if (!(v > 0)) return 0;  // NaN too
        // Large values are cut before the conversion, since lround's result is unspecified when
        // the value does not fit a long.
        if (v >= static_cast<float>(side)) return side;
        return static_cast<int>(std::lround(v));
    }
    // Mixes source over destination and rounds to nearest. Source 255 at alpha 128 over 48 gives
    // (32640 + 6096 + 127) / 255 = 152. The result's alpha is fixed at 255, so the picture stays
    // opaque.
    static void Blend(uint32_t& dst, uint32_t src, uint32_t alpha)
    {
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
            out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
        }
        dst = out;
    }

    std::vector<uint32_t>& m_pixels;
    int m_w, m_h;
};

// Each character gets a cell charAdvance wide and as tall as the item's area. With an advance of 8
// and a height of 14, a font block is 2 x 2 pixels and the glyph covers 6 x 10 of the 8 x 14 cell.
void DrawText(Canvas& canvas, const Tessaryn::OverlayItem& item)
{
    const float advance = item.charAdvance;
    const float height = item.area.height();
    if (!(advance > 0) || !(height > 0)) return;
    // The glyph takes three quarters of its cell's width and five sevenths of its height.
    const float px = advance / 4.0f, py = height / 7.0f;
    float x = item.area.left;
    for (size_t i = 0; i < item.name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(item.name[i]);
        // In UTF-8 the bytes after the first have the form 10xxxxxx. Skipping them without
        // advancing gives a multi-byte character one cell and one box.
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte belongs to the character before
        if (const Glyph* g = FindGlyph(c)) {
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (g->rows[row] & (4 >> col)) {
                        // row + 1 leaves a blank strip of one block above the glyph; five rows out
                        // of seven leave another below.
                        const float gx = x + px * static_cast<float>(col), gy = item.area.top + py * static_cast<float>(row + 1);
                        canvas.Fill(gx, gy, gx + px, gy + py, item.clip, item.colour);
                    }
        } else if (c > ' ') {
            // Characters the block font lacks show as a small box, so that they are seen.
            canvas.Fill(x, item.area.top + py, x + 3 * px, item.area.top + 6 * py, item.clip, item.colour);
        }
        // Spaces and control characters draw nothing but still take a cell.
        x += advance;
    }
}

}  // namespace

bool RasteriseOverlay(const std::vector<Tessaryn::OverlayItem>& items, int width, int height, uint32_t background,
                      std::vector<uint32_t>& pixels)
{
    // Checked before the allocation, so a refused size leaves the caller's pixels as they were.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), background | 0xFF000000u);
    Canvas canvas(pixels, width, height);
    // The order of the list is the drawing order: later items cover or blend over earlier ones.
    for (const Tessaryn::OverlayItem& item : items) {
        const Tessaryn::Rect& a = item.area;
        switch (item.kind) {
        case Tessaryn::OverlayItem::kImage:
            // No texture is read here; the item's fill stands for the image and is tinted by its
            // colour.
            canvas.Fill(a.left, a.top, a.right, a.bottom, item.clip, Modulate(item.fill, item.colour));
            break;
        case Tessaryn::OverlayItem::kRect:
            canvas.Fill(a.left, a.top, a.right, a.bottom, item.clip, item.colour);
            break;
        case Tessaryn::OverlayItem::kRectOutline:
            // The outline is four strips one unit thick that lie inside the item's area.
            canvas.Fill(a.left, a.top, a.right, a.top + 1, item.clip, item.colour);
            canvas.Fill(a.left, a.bottom - 1, a.right, a.bottom, item.clip, item.colour);
            canvas.Fill(a.left, a.top, a.left + 1, a.bottom, item.clip, item.colour);
            canvas.Fill(a.right - 1, a.top, a.right, a.bottom, item.clip, item.colour);
            break;
        case Tessaryn::OverlayItem::kText:
            DrawText(canvas, item);
            break;
        }
    }
    return true;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    // The pixel count must match the size exactly, since the write loop below indexes by width and
    // height without further checks.
    if (width < 1 || height < 1 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        EngineLog("PNG not written: cannot open %s", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The row buffer is made before the jump point, so a long jump does not skip its destructor.
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    bool ok = png && info;
    // libpng reports its failures by a long jump back here; nothing with a destructor is made
    // between this point and the writes.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // A pixel is unpacked by shifts into the R, G, B, A byte order of the PNG,
                // whatever the byte order of the machine: 0xFF303030 becomes 30 30 30 FF.
                const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
                png_byte* out = &row[static_cast<size_t>(x) * 4];
                out[0] = static_cast<png_byte>(p >> 16);
                out[1] = static_cast<png_byte>(p >> 8);
                out[2] = static_cast<png_byte>(p);
                out[3] = static_cast<png_byte>(p >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    // Reached after success and failure alike; libpng accepts null pointers here, so a failed
    // creation needs no path of its own.
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
    // After a false result a partial file may remain at the path.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) EngineLog("PNG not written: %s", path.c_str());
    return ok && closed;
}

// The system and the camera must both exist, and a camera without a size fails in RasteriseOverlay
// before a file is opened.
bool CaptureOverlay(const std::string& path)
{
    const CSystem* system = GetSystem();
    const CCamera* camera = GetCamera();
    if (!system || !camera) return false;
    std::vector<uint32_t> pixels;
    const int width = camera->GetWidth(), height = camera->GetHeight();
    if (!RasteriseOverlay(system->GetDrawRecord().overlay, width, height, kCaptureBackground, pixels)) return false;
    return WritePng(path, pixels, width, height);
}

}  // namespace zeph
