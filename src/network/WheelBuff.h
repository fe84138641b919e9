#pragma once
// The battle receive ring: bytes received but not yet cut into frames. Writes are all or
// nothing, so a block never goes in half.
#include <cstdint>
#include <memory>

class WheelBuff {
public:
    static constexpr int kDefaultCapacity = 1024000;

    explicit WheelBuff(int capacity = kDefaultCapacity);
    WheelBuff(const WheelBuff&) = delete;
    WheelBuff& operator=(const WheelBuff&) = delete;

    // Appends n bytes; false, writing nothing, when they do not fit (or n < 0, or data is null
    // with n > 0). n = 0 succeeds.
    bool Write(const uint8_t* data, int n);
    // Copies n bytes from the front; false, copying nothing, when fewer are stored. Consuming
    // removes them; a peek (consume false) changes nothing.
    bool Read(uint8_t* out, int n, bool consume = true);
    // Removes n bytes from the front without copying them (after a peek); false, removing
    // nothing, when fewer are stored.
    bool Discard(int n);
    // Empties the ring: a new connection's stream must not follow the old one's leftovers.
    void Clear();

    int Size() const;
    int Capacity() const { return m_nCapacity; }
    int Free() const { return m_nCapacity - Size(); }

private:
    std::unique_ptr<uint8_t[]> m_pBuffer;
    int m_nCapacity;
    int m_nRead = 0;
    int m_nWrite = 0;
    bool m_bFull = false;  // read == write means full when set, empty otherwise
};
