#include "network/LinkScrambler.h"

#include <algorithm>
#include <cstring>

namespace {

void FillTable(uint8_t* table, const ScramblerTableRecipe& recipe)
{
    uint8_t x = recipe.seed;
    for (int n = 0; n < kScramblerTableSize; ++n) {
        table[n] = x;
        x = static_cast<uint8_t>(x * (recipe.m * x + recipe.a) + recipe.b);
    }
}

void XorWords(uint8_t* table, uint32_t k)
{
    for (int w = 0; w < kScramblerTableSize; w += 4) {
        // Byte-wise so the word order is little-endian whatever the host's order.
        for (int b = 0; b < 4; ++b)
            table[w + b] ^= static_cast<uint8_t>(k >> (8 * b));
    }
}

const uint8_t* Keystream(ScramblerState& state)
{
    if (state.keystream.size() != static_cast<size_t>(kKeystreamPeriod)) {
        state.keystream.resize(kKeystreamPeriod);
        uint8_t* out = state.keystream.data();
        for (int j = 0; j < kScramblerTableSize; ++j)
            for (int i = 0; i < kScramblerTableSize; ++i)
                *out++ = state.table1[i] ^ state.table2[j];
    }
    return state.keystream.data();
}

// Sixteen bytes at a time through the compiler's vector type, so the XOR runs at memory speed
// at any optimisation level; the tail goes byte by byte.
void XorRun(uint8_t* data, const uint8_t* key, size_t n)
{
    typedef uint8_t Block __attribute__((vector_size(16)));
    size_t k = 0;
    for (; k + sizeof(Block) <= n; k += sizeof(Block)) {
        Block d;
        Block s;
        std::memcpy(&d, data + k, sizeof(Block));
        std::memcpy(&s, key + k, sizeof(Block));
        d ^= s;
        std::memcpy(data + k, &d, sizeof(Block));
    }
    for (; k < n; ++k)
        data[k] ^= key[k];
}

}  // namespace

void InitScramblerTables(std::span<uint8_t, 2 * kScramblerTableSize> tables, const ScramblerRecipe& recipe)
{
    FillTable(tables.data(), recipe.table1);
    FillTable(tables.data() + kScramblerTableSize, recipe.table2);
}

ScramblerState MakeScramblerState(const ScramblerRecipe& recipe)
{
    ScramblerState state;
    FillTable(state.table1, recipe.table1);
    FillTable(state.table2, recipe.table2);
    return state;
}

void ScrambleBuffer(ScramblerState& state, int length, uint8_t* data)
{
    if (data == nullptr || length <= 0)
        return;
    const uint8_t* key = Keystream(state);
    // Indices from outside the valid range would read past the tables: fold them back.
    size_t position = static_cast<size_t>((state.j & 0xFF) << 8 | (state.i & 0xFF));
    size_t left = static_cast<size_t>(length);
    while (left > 0) {
        const size_t run = std::min(left, static_cast<size_t>(kKeystreamPeriod) - position);
        XorRun(data, key + position, run);
        data += run;
        left -= run;
        position = (position + run) % kKeystreamPeriod;
    }
    state.i = static_cast<int>(position & 0xFF);
    state.j = static_cast<int>(position >> 8);
}

void ScrambleBuffer(ScramblerState& state, std::span<uint8_t> data)
{
    // Spans longer than an int are walked in pieces; the stream is continuous anyway.
    constexpr size_t kChunk = 1u << 30;
    while (!data.empty()) {
        const size_t n = std::min(data.size(), kChunk);
        ScrambleBuffer(state, static_cast<int>(n), data.data());
        data = data.subspan(n);
    }
}

void RekeyScramblerTables(ScramblerState& state, uint32_t k)
{
    XorWords(state.table1, k);
    XorWords(state.table2, k * k);
    state.keystream.clear();
}

void ResetScramblerIndices(ScramblerState& state)
{
    state.i = 0;
    state.j = 0;
}
