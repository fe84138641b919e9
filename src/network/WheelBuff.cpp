/*
 * A circular byte queue: Write copies in at one index and Read out at the other, splitting the
 * copy at the buffer's end. Read consumes through Discard, so only Discard and Clear free space.
 */
#include "network/WheelBuff.h"

#include <algorithm>
#include <cstring>

// A capacity below 1 becomes 1, so the modulo steps never divide by zero.
WheelBuff::WheelBuff(int capacity)
    : m_pBuffer(new uint8_t[static_cast<size_t>(std::max(capacity, 1))]), m_nCapacity(std::max(capacity, 1))
{
}

int WheelBuff::Size() const
{
    if (m_bFull)
        return m_nCapacity;
    if (m_nWrite >= m_nRead)
        return m_nWrite - m_nRead;
    // Wrapped: capacity 10, read 8, write 3 hold 10 - 8 + 3 = 5 bytes.
    return m_nCapacity - m_nRead + m_nWrite;
}

bool WheelBuff::Write(const uint8_t* data, int n)
{
    if (n == 0)
        return true;
    if (n < 0 || !data || Free() < n)
        return false;
    const int first = std::min(n, m_nCapacity - m_nWrite);
    std::memcpy(m_pBuffer.get() + m_nWrite, data, static_cast<size_t>(first));
    std::memcpy(m_pBuffer.get(), data + first, static_cast<size_t>(n - first));
    m_nWrite = (m_nWrite + n) % m_nCapacity;
    // n is above 0 here, so equal indices mean full.
    if (m_nWrite == m_nRead)
        m_bFull = true;
    return true;
}

bool WheelBuff::Read(uint8_t* out, int n, bool consume)
{
    if (n == 0)
        return true;
    if (n < 0 || !out || Size() < n)
        return false;
    const int first = std::min(n, m_nCapacity - m_nRead);
    std::memcpy(out, m_pBuffer.get() + m_nRead, static_cast<size_t>(first));
    std::memcpy(out + first, m_pBuffer.get(), static_cast<size_t>(n - first));
    if (consume)
        Discard(n);
    return true;
}

bool WheelBuff::Discard(int n)
{
    if (n < 0 || Size() < n)
        return false;
    // Discarding 0 bytes must keep the flag, or a full ring would count as empty.
    if (n > 0) {
        m_nRead = (m_nRead + n) % m_nCapacity;
        m_bFull = false;
    }
    return true;
}

void WheelBuff::Clear()
{
    m_nRead = 0;
    m_nWrite = 0;
    m_bFull = false;
}
