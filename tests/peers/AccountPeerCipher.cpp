/*
 * Scrambles and unscrambles the link's byte stream and recovers the password from a login request.
 * The stream side XORs bytes with two generated tables and keeps a separate position for each
 * direction. For a password, DecipherPassword decrypts the field with RC5 and, for a substituted
 * account, hands the result to UnsubstitutePassword, which rebuilds the account's permutation and
 * looks the codes up in the character table. Both steps draw their key from KeyBytesFromSeed,
 * seeded once with the encryption code and once with a sum over the account name.
 */
#include "peers/AccountPeerCipher.h"

#include <bit>
#include <cstring>

namespace account_peer {

// Each entry is stored before x steps on, so entry 0 is the seed itself. With seed 1, m 2, a 3 and
// b 4 the table starts 1, then 1 * (2 * 1 + 3) + 4 = 9, then 9 * (2 * 9 + 3) + 4 = 193.
std::array<uint8_t, 256> BuildTable(const TableRecipe& recipe)
{
    std::array<uint8_t, 256> table{};
    unsigned x = recipe.seed;
    for (auto& entry : table) {
        entry = static_cast<uint8_t>(x);
        x = (x * (recipe.m * x + recipe.a) + recipe.b) & 0xFFu;
    }
    return table;
}

PeerLinkScrambler::PeerLinkScrambler(const TableRecipe& table1, const TableRecipe& table2)
    : m_table1(BuildTable(table1)), m_table2(BuildTable(table2))
{
}

// XOR is its own inverse, so one routine serves both directions. How far pos moves depends on the
// number of bytes, not their values: from (0, 0), 300 bytes end at i = 44, j = 1, and after 65536
// the pair is back at its start.
void PeerLinkScrambler::Xor(StreamPosition& pos, std::span<uint8_t> bytes) const
{
    for (uint8_t& b : bytes) {
        b ^= m_table1[pos.i & 0xFF] ^ m_table2[pos.j & 0xFF];
        if (++pos.i == 256) {
            pos.i = 0;
            pos.j = (pos.j + 1) % 256;
        }
    }
}

int PeerRandom::Next()
{
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFFu);
}

std::array<uint8_t, 16> KeyBytesFromSeed(uint32_t seed)
{
    // Seed 0 draws 38 and then 7719, so its key begins with the bytes 38 and 7719 & 0xFF = 39.
    PeerRandom random(seed);
    std::array<uint8_t, 16> key{};
    for (auto& k : key)
        k = static_cast<uint8_t>(random.Next() & 0xFF);
    return key;
}

namespace {
constexpr uint32_t kP32 = 0xB7E15163u;
constexpr uint32_t kQ32 = 0x9E3779B9u;
constexpr int kRounds = 12;

uint32_t LoadLe(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void StoreLe(uint8_t* p, uint32_t v)
{
    for (int n = 0; n < 4; ++n)
        p[n] = static_cast<uint8_t>(v >> (8 * n));
}
}  // namespace

PeerRc5::PeerRc5(std::span<const uint8_t, 16> key)
{
    uint32_t l[4];
    for (int n = 0; n < 4; ++n)
        l[n] = LoadLe(key.data() + 4 * n);
    m_s[0] = kP32;
    for (size_t n = 1; n < m_s.size(); ++n)
        m_s[n] = m_s[n - 1] + kQ32;
    uint32_t a = 0, b = 0;
    size_t i = 0, j = 0;
    // The 78 steps pass three times over the 26 schedule words while the 4 key words cycle
    // underneath. b is computed from the a just stored, so the two assignments cannot change
    // places.
    for (int step = 0; step < 3 * 26; ++step) {
        a = m_s[i] = std::rotl(m_s[i] + a + b, 3);
        b = l[j] = std::rotl(l[j] + a + b, static_cast<int>((a + b) & 31));
        i = (i + 1) % m_s.size();
        j = (j + 1) % 4;
    }
}

void PeerRc5::DecryptBlock(uint8_t* block) const
{
    uint32_t a = LoadLe(block);
    uint32_t b = LoadLe(block + 4);
    // Encryption changes a first and then b from the new a, so each round here undoes b first,
    // while a still holds the value mixed into it. Round 12 uses words 25 and 24, round 1 words 3
    // and 2; words 1 and 0 come off after the loop.
    for (int r = kRounds; r >= 1; --r) {
        b = std::rotr(b - m_s[2 * r + 1], static_cast<int>(a & 31)) ^ a;
        a = std::rotr(a - m_s[2 * r], static_cast<int>(b & 31)) ^ b;
    }
    b -= m_s[1];
    a -= m_s[0];
    StoreLe(block, a);
    StoreLe(block + 4, b);
}

bool PeerRc5::Decrypt(std::span<uint8_t> bytes) const
{
    // Blocks are decrypted independently, with no chaining between them. An empty span succeeds.
    if (bytes.size() % 8 != 0)
        return false;
    for (size_t n = 0; n < bytes.size(); n += 8)
        DecryptBlock(bytes.data() + n);
    return true;
}

namespace {
// Sorted (v, w) pairs of the substitution; position p of a sent byte names pair p.
std::array<uint8_t, 256> SubstitutionValues(std::string_view account)
{
    // Characters count as signed whatever the platform's char is: byte 0xE9 adds -23, and a
    // negative sum wraps to a large seed.
    int sum = 0;
    for (char c : account)
        sum += static_cast<signed char>(c);
    const std::array<uint8_t, 16> key = KeyBytesFromSeed(static_cast<uint32_t>(sum));
    std::array<uint8_t, 256> v{};
    std::array<uint8_t, 256> w{};
    // Index 0 is left out here and in the sort, so v[0] stays 0 and the zero byte remains free to
    // end the password.
    for (int p = 1; p < 256; ++p) {
        v[p] = static_cast<uint8_t>(p);
        w[p] = static_cast<uint8_t>(p ^ key[p % 16]);
    }
    // Largest w comes first. Different p can share a w: with key[1] = 0 and key[2] = 3, both 1 and
    // 2 give 1. The order of such ties follows from this exact sequence of swaps, so another sort
    // could yield a different permutation.
    for (int p = 1; p < 256; ++p) {
        for (int q = p; q < 256; ++q) {
            if (w[p] < w[q]) {
                std::swap(v[p], v[q]);
                std::swap(w[p], w[q]);
            }
        }
    }
    return v;
}

std::optional<uint8_t> CharForCode(uint8_t c)
{
    // For the entry with code 39, c = 167 gives the first character, a backquote, and c = 39 gives
    // 'a'.
    for (const PasswordCharEntry& e : kPasswordCharTable) {
        if (static_cast<uint8_t>(e.code + 128) == c)
            return e.first;
        if (e.code == c)
            return e.second;
    }
    return std::nullopt;
}

bool IsSubstitutedAccount(std::string_view account)
{
    return !account.empty() && account.front() != ' ';
}
}  // namespace

// Every code is below 128, so code + 128 fits in a byte and cannot be mistaken for a plain code.
const std::array<PasswordCharEntry, kPasswordCharEntries> kPasswordCharTable = {{
    {7, ' ', '!'}, {48, '"', '#'}, {89, '$', '%'}, {2, '&', '\''}, {43, '(', ')'}, {84, '*', '+'},
    {125, ',', '-'}, {38, '.', '/'}, {79, '0', '1'}, {120, '2', '3'}, {33, '4', '5'}, {74, '6', '7'},
    {115, '8', '9'}, {28, ':', ';'}, {69, '<', '='}, {110, '>', '?'}, {23, '@', 'A'}, {64, 'B', 'C'},
    {105, 'D', 'E'}, {18, 'F', 'G'}, {59, 'H', 'I'}, {100, 'J', 'K'}, {13, 'L', 'M'}, {54, 'N', 'O'},
    {95, 'P', 'Q'}, {8, 'R', 'S'}, {49, 'T', 'U'}, {90, 'V', 'W'}, {3, 'X', 'Y'}, {44, 'Z', '['},
    {85, '\\', ']'}, {126, '^', '_'}, {39, '`', 'a'}, {80, 'b', 'c'}, {121, 'd', 'e'}, {34, 'f', 'g'},
    {75, 'h', 'i'}, {116, 'j', 'k'}, {29, 'l', 'm'}, {70, 'n', 'o'}, {111, 'p', 'q'}, {24, 'r', 's'},
    {65, 't', 'u'}, {106, 'v', 'w'}, {19, 'x', 'y'}, {60, 'z', '{'}, {101, '|', '}'}, {14, '~', 0x80},
    {55, 0x81, 0x82}, {96, 0x83, 0x84}, {9, 0x85, 0x86}, {50, 0x87, 0x88}, {91, 0x89, 0x8A},
    {4, 0x8B, 0x8C}, {45, 0x8D, 0x8E}, {86, 0x8F, 0x90}, {127, 0x91, 0x92}, {40, 0x93, 0x94},
    {81, 0x95, 0x96},
}};

std::optional<std::string> UnsubstitutePassword(std::string_view account, std::span<const uint8_t, 128> field)
{
    if (!IsSubstitutedAccount(account))
        return std::nullopt;
    const std::array<uint8_t, 256> v = SubstitutionValues(account);
    std::string password;
    // A field byte is a position, v turns it into a code and the table turns that into a
    // character: if v[5] is 39, byte 5 reads as 'a'.
    for (size_t n = 0; n < 127 && field[n] != 0; ++n) {
        const std::optional<uint8_t> c = CharForCode(v[field[n]]);
        if (!c)
            return std::nullopt;
        password.push_back(static_cast<char>(*c));
    }
    return password;
}

std::optional<std::string> DecipherPassword(uint32_t encryptionCode, std::string_view account,
                                            std::span<const uint8_t, 128> field)
{
    std::array<uint8_t, 128> plain{};
    std::memcpy(plain.data(), field.data(), plain.size());
    // Decryption works in place, hence the copy of the caller's field. 128 is a multiple of 8, so
    // Decrypt cannot refuse and its result is not checked.
    PeerRc5(KeyBytesFromSeed(encryptionCode)).Decrypt(plain);
    if (IsSubstitutedAccount(account))
        return UnsubstitutePassword(account, plain);
    const char* text = reinterpret_cast<const char*>(plain.data());
    return std::string(text, strnlen(text, 127));
}

}  // namespace account_peer
