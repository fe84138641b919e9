#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lobby/CRC5.h"
#include "lobby/RuntimeRandom.h"
#include "lobby/ScramblePassword.h"

namespace {

std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> out;
    for (size_t p = 0; p + 1 < text.size(); p += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(p, 2), nullptr, 16)));
    return out;
}

TEST(RuntimeRand, SequenceAndKeyBytes)
{
    // x' = x * 214013 + 2531011 (mod 2^32); each value is bits 16..30 of x'.
    CRuntimeRand rng(1);
    EXPECT_EQ(rng.Next(), 41);
    EXPECT_EQ(rng.Next(), 18467);
    EXPECT_EQ(rng.Next(), 6334);
    EXPECT_EQ(rng.Next(), 26500);

    uint8_t key[16];
    DeriveKeyBytes(0x12345678, key);
    EXPECT_EQ(std::vector<uint8_t>(key, key + 16), Hex("E93F0DA1969531" "04492D9E6183CF096F"));
}

TEST(ScramblePassword, SubstitutesKnownAccountAndPassword)
{
    // Account "player1": seed 702; key bytes 1B 4C DE A3 16 E9 9A FA B2 6C 47 8D 69 3A 4B 7D.
    // 'A' is the second character of code 23 -> 23; 'b' the first of code 80 -> 208;
    // '1' the second of code 79 -> 79; '~' the first of code 14 -> 142. Each becomes the
    // position of its value among the pairs sorted by falling w = v ^ key[v % 16].
    uint8_t field[kPasswordFieldBytes] = {'A', 'b', '1', '~', 0x55, 0x66};
    ASSERT_TRUE(ScramblePassword("player1", field, 4));
    const uint8_t expected[6] = {0x11, 0x37, 0xCE, 0x3C, 0x00, 0x66};
    EXPECT_EQ(0, memcmp(field, expected, 6));

    // A byte outside the character table maps to value 0, which stays at position 0.
    uint8_t unknown[kPasswordFieldBytes] = {0xFF, 0x01, 0x7F};
    ASSERT_TRUE(ScramblePassword("player1", unknown, 3));
    EXPECT_EQ(unknown[0], 0);
    EXPECT_EQ(unknown[1], 0);
    EXPECT_EQ(unknown[2], 0);
}

TEST(ScramblePassword, RefusesAndLeavesFieldAsTyped)
{
    uint8_t typed[kPasswordFieldBytes] = {'p', 'w', 0};
    struct { const char* account; bool nullField; size_t length; } cases[] = {
        {nullptr, false, 2}, {"", false, 2}, {" lead", false, 2}, {"ok", true, 2}, {"ok", false, 128},
    };
    for (const auto& c : cases) {
        uint8_t field[kPasswordFieldBytes];
        memcpy(field, typed, sizeof field);
        EXPECT_FALSE(ScramblePassword(c.account, c.nullField ? nullptr : field, c.length))
            << (c.account ? c.account : "(null)") << " " << c.length;
        EXPECT_EQ(0, memcmp(field, typed, sizeof field));
    }
    // The longest password fills the field up to its final NUL.
    uint8_t full[kPasswordFieldBytes];
    memset(full, 'a', sizeof full);
    ASSERT_TRUE(ScramblePassword("ok", full, 127));
    EXPECT_EQ(full[127], 0);
}

TEST(RC5, PublishedVectors)
{
    // RC5-32/12, 16-byte keys: each plaintext is the previous ciphertext.
    struct { const char* key; const char* plain; const char* cipher; } cases[] = {
        {"00000000000000000000000000000000", "0000000000000000", "21A5DBEE154B8F6D"},
        {"915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "F7C013AC5B2B8952"},
        {"783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "2F42B3B70369FC92"},
        {"DC49DB1375A5584F6485B413B5F12BAF", "2F42B3B70369FC92", "65C178B284D197CC"},
        {"5269F149D41BA0152497574D7F153125", "65C178B284D197CC", "EB44E415DA319824"},
    };
    for (const auto& c : cases) {
        CRC5 rc5;
        std::vector<uint8_t> key = Hex(c.key), block = Hex(c.plain);
        ASSERT_TRUE(rc5.SetKey(key.data(), key.size()));
        size_t length = block.size();
        ASSERT_TRUE(rc5.Encrypt(block.data(), length));
        EXPECT_EQ(block, Hex(c.cipher)) << c.key;
        ASSERT_TRUE(rc5.Decrypt(block.data(), block.size()));
        EXPECT_EQ(block, Hex(c.plain)) << c.key;
    }
}

TEST(RC5, KeyFromEncryptionCode)
{
    // Key bytes from code 0x12345678 as in RuntimeRand.SequenceAndKeyBytes.
    CRC5 fromSeed, direct;
    ASSERT_TRUE(fromSeed.SetKeyFromSeed(0x12345678));
    std::vector<uint8_t> key = Hex("E93F0DA196953104492D9E6183CF096F");
    ASSERT_TRUE(direct.SetKey(key.data(), key.size()));
    uint8_t a[8] = {}, b[8] = {};
    size_t la = 8, lb = 8;
    ASSERT_TRUE(fromSeed.Encrypt(a, la));
    ASSERT_TRUE(direct.Encrypt(b, lb));
    EXPECT_EQ(std::vector<uint8_t>(a, a + 8), Hex("08C9ED3654CD5975"));
    EXPECT_EQ(0, memcmp(a, b, 8));

    EXPECT_FALSE(direct.SetKey(key.data(), 15));
    EXPECT_FALSE(direct.SetKey(nullptr, 16));
}

TEST(RC5, LengthRules)
{
    CRC5 rc5;
    ASSERT_TRUE(rc5.SetKeyFromSeed(7));
    struct { size_t length; bool ok; size_t after; } enc[] = {{0, false, 0}, {7, false, 7}, {8, true, 8},
                                                              {15, true, 8}, {17, true, 16}};
    for (const auto& c : enc) {
        std::vector<uint8_t> buf(24, 0xAB), orig = buf;
        size_t length = c.length;
        EXPECT_EQ(rc5.Encrypt(buf.data(), length), c.ok) << c.length;
        EXPECT_EQ(length, c.after) << c.length;
        // Bytes past the whole blocks are never touched.
        EXPECT_TRUE(std::equal(buf.begin() + (c.ok ? c.after : 0), buf.end(), orig.begin() + (c.ok ? c.after : 0)));
        EXPECT_EQ(buf != orig, c.ok);
    }
    std::vector<uint8_t> buf(16, 0xAB), orig = buf;
    EXPECT_FALSE(rc5.Decrypt(buf.data(), 12));
    EXPECT_EQ(buf, orig);
    EXPECT_TRUE(rc5.Decrypt(buf.data(), 0));
    EXPECT_EQ(rc5.GetBlockSize(), 8);
    EXPECT_EQ(rc5.RoundUpToBlock(0), 0u);
    EXPECT_EQ(rc5.RoundUpToBlock(9), 16u);
    EXPECT_EQ(rc5.RoundUpToBlock(16), 16u);
    size_t length = 8;
    EXPECT_FALSE(rc5.Encrypt(nullptr, length));
}

}  // namespace
