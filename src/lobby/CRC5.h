#pragma once
// RC5-32/12 block cipher with a 16-byte key: protects the password field of the login request.
// A block is two little-endian 32-bit words, the first being A.
#include <cstddef>
#include <cstdint>

class CRC5 {
public:
    static constexpr int kRounds = 12;
    static constexpr int kKeyBytes = 16;
    static constexpr int kBlockBytes = 8;

    CRC5() = default;
    virtual ~CRC5();

    // Only a 16-byte key is accepted; anything else is refused and leaves the schedule as it was.
    virtual bool SetKey(const uint8_t* key, size_t length);
    // For heap objects only.
    virtual void Release() { delete this; }
    // Encrypts whole blocks in place; length is rounded down to whole blocks and written back.
    // Fails for a null buffer or when no whole block remains.
    virtual bool Encrypt(uint8_t* buffer, size_t& length);
    // Decrypts length / 8 blocks; fails, doing nothing, when length is not a multiple of 8.
    virtual bool Decrypt(uint8_t* buffer, size_t length);
    virtual int GetBlockSize() { return kBlockBytes; }
    virtual size_t RoundUpToBlock(size_t length) { return (length + kBlockBytes - 1) / kBlockBytes * kBlockBytes; }
    // Key from the server's encryption code: the 16 low bytes of the shared generator's draws.
    virtual bool SetKeyFromSeed(uint32_t seed);

private:
    void EncryptBlock(uint8_t* block) const;
    void DecryptBlock(uint8_t* block) const;

    uint32_t m_aKey[kKeyBytes / 4] = {};
    uint32_t m_aRoundKey[2 * kRounds + 2] = {};
};
