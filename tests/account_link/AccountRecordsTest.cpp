/*
 * Checks the byte layout of account messages by packing requests and parsing replies against fixed
 * offsets and known bytes. The login tests key a cipher from a numeric code, pack a body, then
 * compare the ciphertext or reverse it to recover the password that went in. Both login bodies
 * start with a 4-byte number, followed by fixed-width text fields cut to leave room for a zero.
 * The parsing tests show that input shorter than its record is refused and the caller's values
 * stay as they were.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lobby/AccountRecords.h"
#include "lobby/CRC5.h"
#include "lobby/LoginSettings.h"
#include "peers/AccountPeer.h"

namespace {

// Little-endian read. The top byte is widened first because 0x80 or more shifted left by 24 does
// not fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Stops at the first zero or at n, so a field without a terminator is not overrun. Bytes after the
// zero go unseen, hence the separate padding checks.
std::string FieldText(const uint8_t* p, size_t n)
{
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
}

TEST(AccountRecords, HeaderPackAndParse)
{
    std::array<uint8_t, 4> hdr{};
    PackAccountHeader(hdr, 280, ACCOUNT_MSG_NORMAL_LOGIN);
    // The length counts the 4 header bytes: 280 = 0x0118 gives 18 01, and type 1120 = 0x0460 gives
    // 60 04.
    EXPECT_EQ(hdr, (std::array<uint8_t, 4>{0x18, 0x01, 0x60, 0x04}));

    AccountMsgHeader h;
    const uint8_t in[4] = {0x24, 0x00, 0x1F, 0x04};
    ASSERT_TRUE(ParseAccountHeader(in, h));
    EXPECT_EQ(h.length, 36);
    EXPECT_EQ(h.type, ACCOUNT_MSG_LOGIN_REPLY);
    EXPECT_FALSE(ParseAccountHeader(std::span<const uint8_t>(in, 3), h));

    struct { uint16_t type; size_t body; } bodies[] = {{1055, 32}, {1059, 4}, {1212, 2}, {1120, 2}, {1538, 0}, {9, 0}};
    for (const auto& b : bodies)
        EXPECT_EQ(ServerBodyLength(b.type), b.body) << b.type;
}

TEST(AccountRecords, NormalLoginRequestLayout)
{
    // Code 0x12345678 keys the cipher; "Ab1~" under account "player1" substitutes to
    // 11 37 CE 3C, so block 0 is RC5(11 37 CE 3C 00 00 00 00) and the other 15 blocks RC5(0).
    CRC5 rc5;
    ASSERT_TRUE(rc5.SetKeyFromSeed(0x12345678));
    std::array<uint8_t, kNormalLoginBodyBytes> body;
    // A nonzero fill exposes any byte the packer leaves unwritten; padding must come out as zero.
    body.fill(0xEE);
    ASSERT_TRUE(PackNormalLoginRequest(body, "player1", "Ab1~", "zone-north-01-long-name", rc5));

    EXPECT_EQ(U32(&body[0]), 0u);
    EXPECT_EQ(FieldText(&body[4], 128), "player1");
    EXPECT_TRUE(std::all_of(&body[4 + 7], &body[132], [](uint8_t b) { return b == 0; }));
    const uint8_t block0[8] = {0xC7, 0x19, 0x5C, 0x46, 0x29, 0x6A, 0xAF, 0x4E};
    const uint8_t zeroBlock[8] = {0x08, 0xC9, 0xED, 0x36, 0x54, 0xCD, 0x59, 0x75};
    EXPECT_EQ(0, memcmp(&body[132], block0, 8));
    // Equal plain blocks give equal ciphertext, so blocks are encrypted independently, without
    // chaining.
    for (int b = 1; b < 16; ++b)
        EXPECT_EQ(0, memcmp(&body[132 + 8 * b], zeroBlock, 8)) << "block " << b;
    // The field starts at 4 + 128 + 128 = 260 and keeps 15 characters plus the zero at 275.
    EXPECT_EQ(FieldText(&body[260], 16), "zone-north-01-l");
    EXPECT_EQ(body[275], 0);

    // An account the substitution refuses still gets the typed password encrypted.
    CRC5 key2;
    ASSERT_TRUE(key2.SetKeyFromSeed(0x12345678));
    ASSERT_TRUE(PackNormalLoginRequest(body, " lead", "Ab1~", "s", key2));
    // rc5 was keyed from the same code as key2, so it can undo key2's encryption in place.
    ASSERT_TRUE(rc5.Decrypt(&body[132], 128));
    EXPECT_EQ(FieldText(&body[132], 128), "Ab1~");
    EXPECT_TRUE(std::all_of(&body[136], &body[260], [](uint8_t b) { return b == 0; }));
}

TEST(AccountRecords, LongTextsAreCutToTheirFields)
{
    const std::string account(130, 'a'), token(200, 't'), server(70, 's');
    std::array<uint8_t, kWebLoginBodyBytes> web;
    web.fill(0xEE);
    PackWebLoginRequest(web, account, token, server);
    EXPECT_EQ(U32(&web[0]), 19u);
    EXPECT_EQ(FieldText(&web[4], 128), std::string(127, 'a'));
    EXPECT_EQ(web[131], 0);
    EXPECT_EQ(FieldText(&web[132], 128), std::string(127, 't'));
    EXPECT_EQ(FieldText(&web[260], 64), std::string(63, 's'));
    EXPECT_EQ(web[323], 0);

    // The substitution is keyed on the account as sent: 127 'a's, not 130.
    CRC5 a, b;
    // Separate ciphers with equal keys, so any difference between the bodies can come only from
    // the account text.
    a.SetKeyFromSeed(1);
    b.SetKeyFromSeed(1);
    std::array<uint8_t, kNormalLoginBodyBytes> longAcc, cutAcc;
    ASSERT_TRUE(PackNormalLoginRequest(longAcc, account, "secret", "s", a));
    ASSERT_TRUE(PackNormalLoginRequest(cutAcc, std::string(127, 'a'), "secret", "s", b));
    EXPECT_EQ(longAcc, cutAcc);
    EXPECT_EQ(FieldText(&longAcc[4], 128), std::string(127, 'a'));

    // A password longer than its field is substituted over the 127 bytes it is cut to.
    CRC5 c;
    c.SetKeyFromSeed(9);
    std::array<uint8_t, kNormalLoginBodyBytes> longPw;
    ASSERT_TRUE(PackNormalLoginRequest(longPw, "acc", std::string(130, 'p'), "s", c));
    // Decoding needs both the cipher code 9 and the account, since the substitution depends on the
    // account.
    EXPECT_EQ(accountpeer::DecodePasswordField(&longPw[132], 9, "acc"), std::string(127, 'p'));
}

TEST(AccountRecords, ServerBodiesRefuseShortInput)
{
    // Four little-endian numbers, 16 bytes in all: 40 1F 00 00 is 0x1F40 = 8000. The 16 text bytes
    // appended below complete the 32-byte body.
    std::vector<uint8_t> reply = {0x01, 0x02, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,
                                  0x40, 0x1F, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00};
    const std::string addr16 = "10.20.30.40:abcd";  // fills all 16 bytes, no NUL
    reply.insert(reply.end(), addr16.begin(), addr16.end());
    AccountLoginReply r;
    ASSERT_TRUE(ParseLoginReply(reply, r));
    EXPECT_EQ(r.accountId, 0x0201u);
    EXPECT_EQ(r.uin, 16u);
    EXPECT_EQ(r.lobbyPort, 8000u);
    EXPECT_EQ(r.dataValue, 7u);
    EXPECT_EQ(r.text, addr16);
    // A zero over the fifth text byte ends "10.20..." after "10.2".
    reply[16 + 4] = 0;
    ASSERT_TRUE(ParseLoginReply(reply, r));
    EXPECT_EQ(r.text, "10.2");

    AccountLoginReply untouched;
    uint32_t code = 99;
    uint16_t refusal = 99;
    // 1, 3 and 31 are each one byte short of a record: 2 for a refusal, 4 for a code, 32 for a
    // reply. The inner guards skip sizes that the smaller records would accept.
    for (size_t n : {0, 1, 3, 31}) {
        EXPECT_FALSE(ParseLoginReply(std::span<const uint8_t>(reply.data(), n), untouched)) << n;
        if (n < 4) {
            EXPECT_FALSE(ParseEncryptCode(std::span<const uint8_t>(reply.data(), n), code)) << n;
        }
        if (n < 2) {
            EXPECT_FALSE(ParseRefusalCode(std::span<const uint8_t>(reply.data(), n), refusal)) << n;
        }
    }
    EXPECT_EQ(untouched.accountId, 0u);
    EXPECT_EQ(code, 99u);
    EXPECT_EQ(refusal, 99);

    const uint8_t codeBytes[4] = {0x78, 0x56, 0x34, 0x12};
    ASSERT_TRUE(ParseEncryptCode(codeBytes, code));
    EXPECT_EQ(code, 0x12345678u);
    const uint8_t two[2] = {0x02, 0x00};
    ASSERT_TRUE(ParseRefusalCode(two, refusal));
    EXPECT_STREQ(RefusalCodeText(refusal), "同一IP登陆太频繁");
}

TEST(AccountRecords, RefusalTextsAndLobbyOverride)
{
    struct { uint16_t code; const char* text; } texts[] = {
        {0, nullptr}, {1, "IP被禁止"}, {2, "同一IP登陆太频繁"}, {3, "协议非法"},
        {4, "账号名非法"}, {5, "无权限"}, {6, nullptr}, {0xFFFF, nullptr},
    };
    for (const auto& t : texts) {
        if (t.text)
            EXPECT_STREQ(RefusalCodeText(t.code), t.text);
        else
            EXPECT_EQ(RefusalCodeText(t.code), nullptr) << t.code;
    }

    // The override applies only when the address is in the public list; then address and port
    // change together, 9100 becoming 8000. An unlisted address keeps both.
    LoginSettings s;
    s.publicLobbyAddresses = {"1.1.1.1", "2.2.2.2"};
    s.lanLobbyAddress = "10.0.0.5";
    std::string addr = "2.2.2.2";
    uint32_t port = 9100;
    ApplyLobbyAddressOverride(s, addr, port);
    EXPECT_EQ(addr, "10.0.0.5");
    EXPECT_EQ(port, 8000u);
    addr = "3.3.3.3";
    port = 9100;
    ApplyLobbyAddressOverride(s, addr, port);
    EXPECT_EQ(addr, "3.3.3.3");
    EXPECT_EQ(port, 9100u);
}

}  // namespace
