#pragma once
// Pixel memory of textures made in memory: formats, the locked region and the buffer that hands
// it out. Texels are 32-bit, stored as native integers (the top byte is the first channel named).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "types/Referenced.h"

namespace zeph {

enum PixelFormat { PF_UNKNOWN = 0, PF_A8R8G8B8 = 12, PF_A8B8G8R8 = 28 };
enum TextureUsage { TU_DYNAMIC_WRITE_ONLY_DISCARDABLE = 14 };
enum LockOptions { HBL_DISCARD = 1 };

struct PixelBox {
    void* data = nullptr;
    size_t rowPitch = 0;  // texels per row
    size_t width = 0;
    size_t height = 0;
    int format = PF_UNKNOWN;
};

class PixelUtil {
public:
    // 4 for the 32-bit formats, 0 for any other.
    static size_t getNumElemBytes(int format);
};

class CHardwarePixelBuffer : public CReferenced {
public:
    CHardwarePixelBuffer(size_t width, size_t height, int format);

    // The whole buffer; a second lock before unlock gives no memory.
    PixelBox LockAll(int options);
    void unlock() { m_bLocked = false; }
    bool isLocked() const { return m_bLocked; }
    int GetLockCount() const { return m_nLocks; }

    size_t getWidth() const { return m_nWidth; }
    size_t getHeight() const { return m_nHeight; }
    int getFormat() const { return m_nFormat; }
    // The texel at (x, y), 0 outside.
    uint32_t texel(size_t x, size_t y) const;

private:
    size_t m_nWidth;
    size_t m_nHeight;
    int m_nFormat;
    std::vector<uint32_t> m_vTexels;
    bool m_bLocked = false;
    int m_nLocks = 0;
};

}  // namespace zeph
