#include "network/LinkScrambler.h"

#include <algorithm>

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
    // Indices from outside the valid range would read past the tables: fold them back.
    int i = state.i & 0xFF;
    int j = state.j & 0xFF;
    for (int n = 0; n < length; ++n) {
        data[n] ^= state.table1[i] ^ state.table2[j];
        if (++i == kScramblerTableSize) {
            i = 0;
            if (++j == kScramblerTableSize)
                j = 0;
        }
    }
    state.i = i;
    state.j = j;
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
}

void ResetScramblerIndices(ScramblerState& state)
{
    state.i = 0;
    state.j = 0;
}
