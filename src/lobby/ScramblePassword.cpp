/*
 * Substitutes password bytes in place in two steps: the fixed table turns a byte into a code, and
 * a permutation of 0 to 255 turns the code into the stored byte. The permutation depends on the
 * account name alone: its characters add up to a seed, DeriveKeyBytes expands that to 16 key
 * bytes, and a sort on keyed weights orders the values. The password itself never influences the
 * mapping.
 */
#include "lobby/ScramblePassword.h"

#include <utility>

#include "lobby/RuntimeRandom.h"
#include "lobby/WipeMemory.h"

namespace {

struct PasswordCharEntry {
    uint8_t code;
    uint8_t first;   // maps to code + 128
    uint8_t second;  // maps to code
};

// Shared with the account server, which reverses the substitution with the same table.
constexpr PasswordCharEntry kCharTable[59] = {
    {7, ' ', '!'}, {48, '"', '#'}, {89, '$', '%'}, {2, '&', '\''},
    {43, '(', ')'}, {84, '*', '+'}, {125, ',', '-'}, {38, '.', '/'},
    {79, '0', '1'}, {120, '2', '3'}, {33, '4', '5'}, {74, '6', '7'},
    {115, '8', '9'}, {28, ':', ';'}, {69, '<', '='}, {110, '>', '?'},
    {23, '@', 'A'}, {64, 'B', 'C'}, {105, 'D', 'E'}, {18, 'F', 'G'},
    {59, 'H', 'I'}, {100, 'J', 'K'}, {13, 'L', 'M'}, {54, 'N', 'O'},
    {95, 'P', 'Q'}, {8, 'R', 'S'}, {49, 'T', 'U'}, {90, 'V', 'W'},
    {3, 'X', 'Y'}, {44, 'Z', '['}, {85, '\\', ']'}, {126, '^', '_'},
    {39, '`', 'a'}, {80, 'b', 'c'}, {121, 'd', 'e'}, {34, 'f', 'g'},
    {75, 'h', 'i'}, {116, 'j', 'k'}, {29, 'l', 'm'}, {70, 'n', 'o'},
    {111, 'p', 'q'}, {24, 'r', 's'}, {65, 't', 'u'}, {106, 'v', 'w'},
    {19, 'x', 'y'}, {60, 'z', '{'}, {101, '|', '}'}, {14, '~', 0x80},
    {55, 0x81, 0x82}, {96, 0x83, 0x84}, {9, 0x85, 0x86}, {50, 0x87, 0x88},
    {91, 0x89, 0x8A}, {4, 0x8B, 0x8C}, {45, 0x8D, 0x8E}, {86, 0x8F, 0x90},
    {127, 0x91, 0x92}, {40, 0x93, 0x94}, {81, 0x95, 0x96},
};

uint8_t CharCode(uint8_t byte)
{
    for (const PasswordCharEntry& e : kCharTable) {
        // For the entry {23, '@', 'A'}, '@' gives 23 + 128 = 151 and 'A' gives 23.
        if (e.first == byte)
            return static_cast<uint8_t>(e.code + 128);
        if (e.second == byte)
            return e.code;
    }
    // No entry yields 0, so this value stands only for bytes the table lacks.
    return 0;
}

}  // namespace

bool ScramblePassword(const char* account, uint8_t* field, size_t length)
{
    if (!account || !field || account[0] == '\0' || account[0] == ' ' || length >= kPasswordFieldBytes)
        return false;

    int32_t seed = 0;
    // The cast fixes the sign on platforms where plain char is unsigned: byte 0xE9 always counts
    // as -23.
    for (const char* p = account; *p; ++p)
        seed += static_cast<int8_t>(*p);
    uint8_t key[16];
    DeriveKeyBytes(static_cast<uint32_t>(seed), key);

    struct Pair { uint8_t v, w; };
    Pair pairs[256];
    pairs[0] = {0, 0};
    // Weights can repeat between different p, and the exchange sort below is not stable. Another
    // sort algorithm could order equal weights differently and so change the result.
    for (int p = 1; p < 256; ++p)
        pairs[p] = {static_cast<uint8_t>(p), static_cast<uint8_t>(p ^ key[p % 16])};
    // Pair 0 stays in place, so a byte the table does not hold always becomes 0.
    for (int p = 1; p < 256; ++p)
        for (int q = p; q < 256; ++q)
            if (pairs[p].w < pairs[q].w)
                std::swap(pairs[p], pairs[q]);

    // The inverse of the sorted order: for each value v, the index where it ended up.
    uint8_t positionOf[256];
    for (int p = 255; p >= 0; --p)
        positionOf[pairs[p].v] = static_cast<uint8_t>(p);

    for (size_t n = 0; n < length; ++n)
        field[n] = positionOf[CharCode(field[n])];
    // In bounds because length is at most 127 here.
    field[length] = 0;

    WipeMemory(key, sizeof key);
    return true;
}
