/*
 * Steps a 32-bit linear congruential state and fills a 16-byte key from successive draws.
 */
#include "lobby/RuntimeRandom.h"

int CRuntimeRand::Next()
{
    // Unsigned arithmetic wraps modulo 2^32. From state 1 the new state is 2745024, and the draw
    // is 2745024 >> 16 = 41.
    m_uState = m_uState * 214013u + 2531011u;
    return static_cast<int>((m_uState >> 16) & 0x7FFFu);
}

void DeriveKeyBytes(uint32_t seed, uint8_t key[16])
{
    CRuntimeRand rng(seed);
    for (int n = 0; n < 16; ++n)
        key[n] = static_cast<uint8_t>(rng.Next() & 0xFF);
}
