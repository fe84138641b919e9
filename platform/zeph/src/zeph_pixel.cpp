/*
 * Keeps a texture's texels in ordinary memory, row by row, and lends out the whole block under one
 * lock at a time.
 */
#include "zeph_pixel.h"

namespace zeph {

size_t PixelUtil::getNumElemBytes(int format)
{
    return format == PF_A8R8G8B8 || format == PF_A8B8G8R8 ? 4 : 0;
}

CHardwarePixelBuffer::CHardwarePixelBuffer(size_t width, size_t height, int format)
    : m_nWidth(width), m_nHeight(height), m_nFormat(format), m_vTexels(width * height, 0)
{
}

PixelBox CHardwarePixelBuffer::LockAll(int /*options*/)
{
    PixelBox box;
    // A buffer that is already locked or has no texels yields the default box, so callers test its
    // data pointer before writing.
    if (m_bLocked || m_vTexels.empty()) return box;
    m_bLocked = true;
    ++m_nLocks;
    box.data = m_vTexels.data();
    // The pitch counts texels, not bytes.
    box.rowPitch = m_nWidth;
    box.width = m_nWidth;
    box.height = m_nHeight;
    box.format = m_nFormat;
    return box;
}

uint32_t CHardwarePixelBuffer::texel(size_t x, size_t y) const
{
    // With width 4, texel (1, 2) is element 2 * 4 + 1 = 9; coordinates outside the buffer read as
    // 0.
    return x < m_nWidth && y < m_nHeight ? m_vTexels[y * m_nWidth + x] : 0;
}

}  // namespace zeph
