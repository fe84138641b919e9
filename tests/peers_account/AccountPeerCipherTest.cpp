/*
 * Checks the account cipher code against fixed values, from the single pieces up to a whole
 * password field. The scrambler tests cover both directions of the stream and its positions, the
 * next ones the random draws, the key bytes made from a seed and RC5 decryption. The password
 * tests then run a complete 128-byte field through DecipherPassword and try the substitution step
 * alone. Hex and Field turn the literals into the buffers these calls take.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "peers/AccountPeerCipher.h"

// Expected values were worked out by hand from the algorithms: the table recurrence, the XOR
// stream, the runtime generator's recurrence, RC5-32/12 and the substitution.
namespace account_peer {
namespace {

std::vector<uint8_t> Hex(const char* text)
{
    // Digits are taken in pairs, so a lone last digit is dropped: "ABC" gives the single byte
    // 0xAB.
    std::vector<uint8_t> out;
    for (size_t n = 0; text[n] && text[n + 1]; n += 2)
        out.push_back(static_cast<uint8_t>(std::strtoul(std::string(text + n, 2).c_str(), nullptr, 16)));
    return out;
}

// Short input is padded with zeros and long input cut at 128 bytes, so a test can write just the
// bytes that matter.
std::array<uint8_t, 128> Field(const std::vector<uint8_t>& bytes)
{
    std::array<uint8_t, 128> field{};
    std::memcpy(field.data(), bytes.data(), std::min(bytes.size(), field.size()));
    return field;
}

TEST(AccountPeerScrambler, TablesAndStreamMatchHandValues)
{
    PeerLinkScrambler s;
    // The first stream byte is 0x5A ^ 0xC3 = 0x99, which turns the code message's leading 0x08
    // into 0x91. The second is 0x73 ^ 0xC3 = 0xB0: the first table's index moves with each byte
    // while the second table's stays for 256 bytes.
    EXPECT_EQ(s.Table1()[0], 0x5A);
    EXPECT_EQ(s.Table1()[1], 0x73);
    EXPECT_EQ(s.Table1()[255], 0xD5);
    EXPECT_EQ(s.Table2()[0], 0xC3);
    EXPECT_EQ(s.Table2()[7], 0x06);
    EXPECT_EQ(s.Table2()[255], 0x2E);

    // Encryption code message {8, 1059, 0x11223344}, then a refusal {6, 1212, 2} on the same stream.
    std::vector<uint8_t> code = {0x08, 0x00, 0x23, 0x04, 0x44, 0x33, 0x22, 0x11};
    s.ScrambleToModule(code);
    EXPECT_EQ(code, Hex("91B024CEA1C7C14F"));
    std::vector<uint8_t> refusal = {0x06, 0x00, 0xBC, 0x04, 0x02, 0x00};
    // The expected bytes hold only after the code message, which used up the first 8 stream
    // positions; these 6 bring the index to 14.
    s.ScrambleToModule(refusal);
    EXPECT_EQ(refusal, Hex("97182356" "1F9C"));
    EXPECT_EQ(s.ToModule().i, 14u);

    // The module's own stream starts afresh: its request header {280, 1120}.
    std::vector<uint8_t> header = Hex("81B167CE");
    s.UnscrambleFromModule(header);
    EXPECT_EQ(header, (std::vector<uint8_t>{0x18, 0x01, 0x60, 0x04}));
    EXPECT_EQ(s.FromModule().i, 4u);
}

TEST(AccountPeerScrambler, StreamContinuesAndWrapsLikeOneBuffer)
{
    // 300 bytes carry the stream past index 255, and the second part of the split buffer crosses
    // that point, so both the wrap and the hand-over between calls are covered.
    std::vector<uint8_t> whole(300);
    std::iota(whole.begin(), whole.end(), uint8_t{1});
    std::vector<uint8_t> split = whole;
    PeerLinkScrambler a, b;
    a.ScrambleToModule(whole);
    b.ScrambleToModule(std::span(split).first(100));
    b.ScrambleToModule(std::span(split).subspan(100));
    EXPECT_EQ(split, whole);

    // Scrambling again from the same position restores the bytes; the other pair stays put.
    std::vector<uint8_t> original(300);
    std::iota(original.begin(), original.end(), uint8_t{1});
    // Without this check a scrambler that changed nothing would pass the restore below.
    EXPECT_NE(whole, original);
    PeerLinkScrambler again;
    again.ScrambleToModule(whole);
    EXPECT_EQ(whole, original);
    EXPECT_EQ(again.FromModule().i, 0u);

    // 256 * 256 = 65536 bytes is one full period, after which both indexes are back at 0. A
    // further 256 bytes bring i round to 0 again and move j to 1.
    std::vector<uint8_t> period(65536);
    PeerLinkScrambler p;
    p.UnscrambleFromModule(period);
    EXPECT_EQ(p.FromModule().i, 0u);
    EXPECT_EQ(p.FromModule().j, 0u);
    EXPECT_EQ(p.ToModule().i, 0u);
    std::vector<uint8_t> lap(256);
    p.UnscrambleFromModule(lap);
    EXPECT_EQ(p.FromModule().j, 1u);
    p.ResetPositions();
    EXPECT_EQ(p.FromModule().j, 0u);
}

// The draws fit state = state * 214013 + 2531011, with bits 16 to 30 as the result. From seed 1
// the state becomes 2745024, and 2745024 >> 16 is 41.
TEST(AccountPeerRandom, DrawsFollowTheRuntimeRecurrence)
{
    struct Case { uint32_t seed; std::vector<int> draws; };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238}},
        {0x1234ABCD, {19090, 6808, 28183}},  // the state wraps at 32 bits
    };
    for (const Case& c : cases) {
        PeerRandom random(c.seed);
        std::vector<int> draws;
        for (size_t n = 0; n < c.draws.size(); ++n)
            draws.push_back(random.Next());
        EXPECT_EQ(draws, c.draws) << c.seed;
    }

    // Two generators keep their own state.
    PeerRandom a(1), b(1);
    EXPECT_EQ(a.Next(), 41);
    EXPECT_EQ(a.Next(), 18467);
    EXPECT_EQ(b.Next(), 41);

    // The key starts with the low bytes of this seed's draws listed above: 19090 is 0x4A92, 6808
    // is 0x1A98 and 28183 is 0x6E17, giving 92 98 17.
    const std::array<uint8_t, 16> key = KeyBytesFromSeed(0x1234ABCD);
    EXPECT_EQ(std::vector<uint8_t>(key.begin(), key.end()), Hex("929817122c6bf5b4d2117cf8be6c55f2"));
}

TEST(AccountPeerRc5, DecryptsThePublishedVectors)
{
    struct Vector { const char* key; const char* plain; const char* cipher; };
    const Vector vectors[] = {
        {"00000000000000000000000000000000", "0000000000000000", "21A5DBEE154B8F6D"},
        {"915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "F7C013AC5B2B8952"},
        {"783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "2F42B3B70369FC92"},
        {"DC49DB1375A5584F6485B413B5F12BAF", "2F42B3B70369FC92", "65C178B284D197CC"},
        {"5269F149D41BA0152497574D7F153125", "65C178B284D197CC", "EB44E415DA319824"},
    };
    for (const Vector& v : vectors) {
        // The span has a fixed extent of 16, so each key literal must be exactly 32 digits.
        const std::vector<uint8_t> key = Hex(v.key);
        PeerRc5 rc5(std::span<const uint8_t, 16>(key.data(), 16));
        std::vector<uint8_t> block = Hex(v.cipher);
        ASSERT_TRUE(rc5.Decrypt(block));
        EXPECT_EQ(block, Hex(v.plain)) << v.key;
    }
    const std::vector<uint8_t> zero(16, 0);
    PeerRc5 rc5(std::span<const uint8_t, 16>(zero.data(), 16));
    // Nine bytes are not a multiple of the 8-byte block. The call must refuse before it starts,
    // leaving even the complete first block as it was.
    std::vector<uint8_t> ragged = Hex("21A5DBEE154B8F6D00");
    EXPECT_FALSE(rc5.Decrypt(ragged));
    EXPECT_EQ(ragged, Hex("21A5DBEE154B8F6D00"));  // nothing done
}

// Each field literal is 128 bytes. Equal blocks encrypt to equal bytes, so the blocks are not
// chained: "abc" fills part of the first block and the other 15 are the same. The first case's
// code is the seed used in the key check above. In the last case the account literal is split
// before "a", which would otherwise be read as part of the hex escape.
TEST(AccountPeerPassword, DeciphersWhatTheLoginRequestCarries)
{
    struct Case { const char* account; uint32_t code; const char* field; std::string password; const char* what; };
    // Fields: the 16 encrypted blocks; all-zero blocks after the password repeat one value.
    const Case cases[] = {
        {"player01", 0x1234ABCD,
         "b565575c8170702ea6b3d1dfb102ca4e" "5132ccc4cfbcd5b35132ccc4cfbcd5b35132ccc4cfbcd5b35132ccc4cfbcd5b3"
         "5132ccc4cfbcd5b35132ccc4cfbcd5b35132ccc4cfbcd5b35132ccc4cfbcd5b35132ccc4cfbcd5b35132ccc4cfbcd5b3"
         "5132ccc4cfbcd5b35132ccc4cfbcd5b35132ccc4cfbcd5b35132ccc4cfbcd5b3",
         "Secret-9!", "substituted and encrypted"},
        {" spaced", 7,
         "dde6517c44760897956be805a748163a" "956be805a748163a956be805a748163a956be805a748163a956be805a748163a"
         "956be805a748163a956be805a748163a956be805a748163a956be805a748163a956be805a748163a956be805a748163a"
         "956be805a748163a956be805a748163a956be805a748163a956be805a748163a",
         "abc", "account beginning with a space: encrypted only"},
        {"\xd5\xc5" "a", 0xFFFFFFFF,
         "9c6fcea4e3cff438318e49d877f1d124" "318e49d877f1d124318e49d877f1d124318e49d877f1d124318e49d877f1d124"
         "318e49d877f1d124318e49d877f1d124318e49d877f1d124318e49d877f1d124318e49d877f1d124318e49d877f1d124"
         "318e49d877f1d124318e49d877f1d124318e49d877f1d124318e49d877f1d124",
         "p", "negative character sum; a byte outside the table became 0 and ends the text"},
    };
    for (const Case& c : cases) {
        const std::array<uint8_t, 128> field = Field(Hex(c.field));
        const std::optional<std::string> password = DecipherPassword(c.code, c.account, field);
        ASSERT_TRUE(password.has_value()) << c.what;
        EXPECT_EQ(*password, c.password) << c.what;
    }
}

TEST(AccountPeerPassword, UnsubstitutionRefusesBytesTheModuleNeverSends)
{
    // Both letters "e" of the password are 0x30 here, so a character's code does not depend on its
    // place in the text.
    const std::array<uint8_t, 128> good = Field(Hex("663018f6309e2b0fe300"));
    EXPECT_EQ(UnsubstitutePassword("player01", good), "Secret-9!");

    // Positions 1 and 2 hold values 140 and 159 for this account: no character has those codes.
    for (uint8_t position : {uint8_t{1}, uint8_t{2}}) {
        std::array<uint8_t, 128> bad = good;
        // Replaces only the byte of the letter "c"; one impossible byte must refuse the whole
        // password, not shorten it.
        bad[2] = position;
        EXPECT_FALSE(UnsubstitutePassword("player01", bad).has_value()) << int(position);
    }
    EXPECT_FALSE(UnsubstitutePassword("", good).has_value());
    // An account beginning with a space has no substitution to undo, so this step refuses it,
    // while DecipherPassword still handles such an account.
    EXPECT_FALSE(UnsubstitutePassword(" x", good).has_value());

    // A field with no 0 stops after 127 bytes.
    std::array<uint8_t, 128> full{};
    full.fill(0x66);  // 'S' for this account
    EXPECT_EQ(UnsubstitutePassword("player01", full), std::string(127, 'S'));
}

}  // namespace
}  // namespace account_peer
