#pragma once
// The account server's side of the link ciphers, for tests: the XOR stream scrambler with the
// server's two position pairs, and the decipher of the login request's password field (block
// decryption, then the inverse of the account-keyed byte substitution). Written apart from the
// module's own code so that one mistaken algorithm cannot pass on both sides.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace account_peer {

// x' = x * (m * x + a) + b (mod 256) from seed x0; protocol constants shared with the module.
struct TableRecipe {
    uint8_t seed, m, a, b;
};
inline constexpr TableRecipe kTable1Recipe = {0x5A, 0x26, 0x8B, 0x3D};
inline constexpr TableRecipe kTable2Recipe = {0xC3, 0x4E, 0x3B, 0x71};

std::array<uint8_t, 256> BuildTable(const TableRecipe& recipe);

// Position pair walking the two tables: i every byte, j once per lap of i.
struct StreamPosition {
    uint32_t i = 0;
    uint32_t j = 0;
};

class PeerLinkScrambler {
public:
    PeerLinkScrambler(const TableRecipe& table1 = kTable1Recipe, const TableRecipe& table2 = kTable2Recipe);

    // What the server sends: the module reads it with its receive pair.
    void ScrambleToModule(std::span<uint8_t> bytes) { Xor(m_toModule, bytes); }
    // What the module sent with its send pair.
    void UnscrambleFromModule(std::span<uint8_t> bytes) { Xor(m_fromModule, bytes); }
    void ResetPositions() { m_toModule = {}; m_fromModule = {}; }
    // Back to a position taken earlier.
    void RewindToModule(StreamPosition mark) { m_toModule = mark; }
    void RewindFromModule(StreamPosition mark) { m_fromModule = mark; }

    StreamPosition ToModule() const { return m_toModule; }
    StreamPosition FromModule() const { return m_fromModule; }
    const std::array<uint8_t, 256>& Table1() const { return m_table1; }
    const std::array<uint8_t, 256>& Table2() const { return m_table2; }

private:
    void Xor(StreamPosition& pos, std::span<uint8_t> bytes) const;

    std::array<uint8_t, 256> m_table1;
    std::array<uint8_t, 256> m_table2;
    StreamPosition m_toModule;
    StreamPosition m_fromModule;
};

// The runtime generator the account server draws its keys with: x' = x * 214013 + 2531011
// (mod 2^32) from the seed, each draw (x' >> 16) & 0x7FFF. Its state is its own, so a peer
// thread never shares draws with anything else.
class PeerRandom {
public:
    explicit PeerRandom(uint32_t seed) : m_state(seed) {}
    int Next();

private:
    uint32_t m_state;
};

// The low bytes of 16 successive draws after seeding with the value.
std::array<uint8_t, 16> KeyBytesFromSeed(uint32_t seed);

// RC5 with 32-bit words, 12 rounds, 16-byte key; a block is two little-endian words, A first.
class PeerRc5 {
public:
    explicit PeerRc5(std::span<const uint8_t, 16> key);
    void DecryptBlock(uint8_t* block) const;
    // False, with nothing done, when the length is not a multiple of 8.
    bool Decrypt(std::span<uint8_t> bytes) const;

private:
    std::array<uint32_t, 26> m_s{};
};

// One entry of the password character table: a code, the character sent as code + 128 and
// the character sent as the code itself. The table is a protocol constant the module shares.
struct PasswordCharEntry {
    uint8_t code;
    uint8_t first;
    uint8_t second;
};
inline constexpr int kPasswordCharEntries = 59;
extern const std::array<PasswordCharEntry, kPasswordCharEntries> kPasswordCharTable;

// Reverses the substitution keyed on the account: bytes up to the first 0 (at most 127).
// nullopt when a byte decodes to no character of the table, which the module never sends.
std::optional<std::string> UnsubstitutePassword(std::string_view account, std::span<const uint8_t, 128> field);

// The whole decipher of a login request's 128-byte password field under the encryption code the
// server sent. An account that is empty or begins with a space was not substituted: the
// password then stands in clear after decryption, up to its NUL.
std::optional<std::string> DecipherPassword(uint32_t encryptionCode, std::string_view account,
                                            std::span<const uint8_t, 128> field);

}  // namespace account_peer
