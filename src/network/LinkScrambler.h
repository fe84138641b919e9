#pragma once
// Keystream scrambler of the battle link: each direction XORs its bytes with two byte tables
// walked by an index pair. The step is its own inverse, so one routine serves both directions.
#include <cstdint>
#include <span>
#include <vector>

// Seed and degree-two recurrence x' = x * (m * x + a) + b (mod 256) of one table. The values are
// protocol constants the battle server shares; they are parameters so a setting can replace them.
struct ScramblerTableRecipe {
    uint8_t seed;
    uint8_t m;
    uint8_t a;
    uint8_t b;
};

struct ScramblerRecipe {
    ScramblerTableRecipe table1;
    ScramblerTableRecipe table2;
};

// Both recurrences run through all 256 byte values before repeating.
inline constexpr ScramblerRecipe kDefaultScramblerRecipe = {{0x5A, 0x26, 0x8B, 0x3D}, {0xC3, 0x4E, 0x3B, 0x71}};

inline constexpr int kScramblerTableSize = 256;
// The keystream depends on the position (j, i) alone, so it repeats after this many bytes.
inline constexpr int kKeystreamPeriod = kScramblerTableSize * kScramblerTableSize;

// One direction: i walks table 1 on every byte, j walks table 2 once per lap of i.
// The tables change only through RekeyScramblerTables, which drops the keystream built from them.
struct ScramblerState {
    int i = 0;
    int j = 0;
    uint8_t table1[kScramblerTableSize] = {};
    uint8_t table2[kScramblerTableSize] = {};
    // One whole period of keystream, byte j * 256 + i, built on first use: scrambling a block
    // is then one XOR with a run of it instead of two table reads per byte.
    std::vector<uint8_t> keystream;
};

// Fills table 1 (bytes 0..255) and table 2 (bytes 256..511).
void InitScramblerTables(std::span<uint8_t, 2 * kScramblerTableSize> tables,
                         const ScramblerRecipe& recipe = kDefaultScramblerRecipe);

// A direction in its starting position: fresh tables, indices (0, 0).
ScramblerState MakeScramblerState(const ScramblerRecipe& recipe = kDefaultScramblerRecipe);

// Combines the bytes in place with the keystream and advances the state. A length of 0 or
// less, or a null buffer, does nothing.
void ScrambleBuffer(ScramblerState& state, int length, uint8_t* data);
void ScrambleBuffer(ScramblerState& state, std::span<uint8_t> data);

// XORs every little-endian 32-bit word of table 1 with k and of table 2 with k * k (mod 2^32).
// The indices stay where they are.
void RekeyScramblerTables(ScramblerState& state, uint32_t k);

// Back to (0, 0), tables kept: done on every new connection.
void ResetScramblerIndices(ScramblerState& state);
