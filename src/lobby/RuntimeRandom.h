#pragma once
// The pseudo-random generator the account server uses to derive the password keys. Both sides
// must draw the same sequence from the same seed, so this is a fixed linear congruential
// generator with its own state rather than the host C library's rand(), whose sequence differs
// between platforms and whose shared state other threads could disturb.
#include <cstdint>

class CRuntimeRand {
public:
    explicit CRuntimeRand(uint32_t seed) : m_uState(seed) {}
    // Next value in 0 .. 32767.
    int Next();

private:
    uint32_t m_uState;
};

// The 16 key bytes both password ciphers derive from a seed: the low bytes of 16 draws.
void DeriveKeyBytes(uint32_t seed, uint8_t key[16]);
