/*
 * Expands a 16-byte key into 26 round words, then transforms buffers in place, block by block,
 * with nothing carried from one block to the next. A key must be set before the first Encrypt or
 * Decrypt, because the schedule starts out as zeros.
 */
#include "lobby/CRC5.h"

#include <cstring>

#include "core/ByteOrder.h"
#include "lobby/RuntimeRandom.h"
#include "lobby/WipeMemory.h"

namespace {

constexpr uint32_t kP32 = 0xB7E15163u;
constexpr uint32_t kQ32 = 0x9E3779B9u;

uint32_t Rotl(uint32_t x, uint32_t n)
{
    // Only the low five bits count, so 35 rotates by 3. Zero is handled apart because shifting a
    // 32-bit value by 32 is undefined.
    n &= 31;
    return n ? (x << n) | (x >> (32 - n)) : x;
}

uint32_t Rotr(uint32_t x, uint32_t n)
{
    n &= 31;
    return n ? (x >> n) | (x << (32 - n)) : x;
}

}  // namespace

CRC5::~CRC5()
{
    WipeMemory(m_aKey, sizeof m_aKey);
    WipeMemory(m_aRoundKey, sizeof m_aRoundKey);
}

bool CRC5::SetKey(const uint8_t* key, size_t length)
{
    if (!key || length != kKeyBytes)
        return false;
    constexpr int kWords = kKeyBytes / 4;
    constexpr int kTable = 2 * kRounds + 2;
    for (int n = 0; n < kWords; ++n)
        m_aKey[n] = LoadLe32(key + 4 * n);
    uint32_t L[kWords];
    std::memcpy(L, m_aKey, sizeof L);
    m_aRoundKey[0] = kP32;
    for (int n = 1; n < kTable; ++n)
        m_aRoundKey[n] = m_aRoundKey[n - 1] + kQ32;
    uint32_t A = 0, B = 0;
    // 78 steps: the 26 round words are each mixed three times while j cycles through the four key
    // words.
    for (int s = 0, i = 0, j = 0; s < 3 * kTable; ++s) {
        A = m_aRoundKey[i] = Rotl(m_aRoundKey[i] + A + B, 3);
        B = L[j] = Rotl(L[j] + A + B, A + B);
        i = (i + 1) % kTable;
        j = (j + 1) % kWords;
    }
    WipeMemory(L, sizeof L);
    return true;
}

bool CRC5::SetKeyFromSeed(uint32_t seed)
{
    uint8_t key[kKeyBytes];
    DeriveKeyBytes(seed, key);
    bool ok = SetKey(key, sizeof key);
    WipeMemory(key, sizeof key);
    return ok;
}

void CRC5::EncryptBlock(uint8_t* block) const
{
    uint32_t A = LoadLe32(block) + m_aRoundKey[0];
    uint32_t B = LoadLe32(block + 4) + m_aRoundKey[1];
    for (int r = 1; r <= kRounds; ++r) {
        // The second line uses the A just computed, so the two cannot be swapped.
        A = Rotl(A ^ B, B) + m_aRoundKey[2 * r];
        B = Rotl(B ^ A, A) + m_aRoundKey[2 * r + 1];
    }
    StoreLe32(block, A);
    StoreLe32(block + 4, B);
}

void CRC5::DecryptBlock(uint8_t* block) const
{
    uint32_t A = LoadLe32(block), B = LoadLe32(block + 4);
    for (int r = kRounds; r >= 1; --r) {
        // B is undone first, since its rotation count was the finished A of that round.
        B = Rotr(B - m_aRoundKey[2 * r + 1], A) ^ A;
        A = Rotr(A - m_aRoundKey[2 * r], B) ^ B;
    }
    StoreLe32(block, A - m_aRoundKey[0]);
    StoreLe32(block + 4, B - m_aRoundKey[1]);
}

bool CRC5::Encrypt(uint8_t* buffer, size_t& length)
{
    if (!buffer || length == 0)
        return false;
    // 20 bytes give 16, and the last 4 stay unencrypted; 7 give 0 and fail with length unchanged.
    size_t whole = length / kBlockBytes * kBlockBytes;
    if (whole == 0)
        return false;
    length = whole;
    for (size_t off = 0; off < whole; off += kBlockBytes)
        EncryptBlock(buffer + off);
    return true;
}

bool CRC5::Decrypt(uint8_t* buffer, size_t length)
{
    // Zero length succeeds, even with a null buffer.
    if (length % kBlockBytes != 0 || (!buffer && length))
        return false;
    for (size_t off = 0; off < length; off += kBlockBytes)
        DecryptBlock(buffer + off);
    return true;
}
