#include "peers/AccountPeerCipher.h"

#include <bit>
#include <cstring>

namespace account_peer {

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

PeerRandom::PeerRandom(uint32_t seed)
{
    std::memset(m_state, 0, sizeof(m_state));
    initstate_r(seed, m_state, sizeof(m_state), &m_data);
}

int PeerRandom::Next()
{
    int32_t value = 0;
    random_r(&m_data, &value);
    return value;
}

std::array<uint8_t, 16> KeyBytesFromSeed(uint32_t seed)
{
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
    if (bytes.size() % 8 != 0)
        return false;
    for (size_t n = 0; n < bytes.size(); n += 8)
        DecryptBlock(bytes.data() + n);
    return true;
}

namespace {
// 95 printable characters, then 23 bytes above 0x7F, two to an entry, codes 1 to 59.
constexpr char kCharPool[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

constexpr std::array<PasswordCharEntry, kPasswordCharEntries> MakeCharTable()
{
    std::array<uint8_t, 2 * kPasswordCharEntries> pool{};
    size_t n = 0;
    for (; n < sizeof(kCharPool) - 1; ++n)
        pool[n] = static_cast<uint8_t>(kCharPool[n]);
    for (uint8_t high = 0x80; n < pool.size(); ++n, ++high)
        pool[n] = high;
    std::array<PasswordCharEntry, kPasswordCharEntries> table{};
    for (int e = 0; e < kPasswordCharEntries; ++e)
        table[e] = {static_cast<uint8_t>(e + 1), pool[2 * e], pool[2 * e + 1]};
    return table;
}

// Sorted (v, w) pairs of the substitution; position p of a sent byte names pair p.
std::array<uint8_t, 256> SubstitutionValues(std::string_view account)
{
    int sum = 0;
    for (char c : account)
        sum += static_cast<signed char>(c);
    const std::array<uint8_t, 16> key = KeyBytesFromSeed(static_cast<uint32_t>(sum));
    std::array<uint8_t, 256> v{};
    std::array<uint8_t, 256> w{};
    for (int p = 1; p < 256; ++p) {
        v[p] = static_cast<uint8_t>(p);
        w[p] = static_cast<uint8_t>(p ^ key[p % 16]);
    }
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

const std::array<PasswordCharEntry, kPasswordCharEntries> kPasswordCharTable = MakeCharTable();

std::optional<std::string> UnsubstitutePassword(std::string_view account, std::span<const uint8_t, 128> field)
{
    if (!IsSubstitutedAccount(account))
        return std::nullopt;
    const std::array<uint8_t, 256> v = SubstitutionValues(account);
    std::string password;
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
    PeerRc5(KeyBytesFromSeed(encryptionCode)).Decrypt(plain);
    if (IsSubstitutedAccount(account))
        return UnsubstitutePassword(account, plain);
    const char* text = reinterpret_cast<const char*>(plain.data());
    return std::string(text, strnlen(text, 127));
}

}  // namespace account_peer
