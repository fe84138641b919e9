/*
 * Checks the account protocol's records byte by byte in both directions. Server messages are built
 * and compared with literal bytes, headers are packed and parsed, and client request bodies are
 * assembled with Body and Put, then parsed. The faulty bodies differ from a good one in a single
 * respect, so each refusal has one cause. One test also works out how much of a cut-off stream a
 * client would have consumed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "peers/AccountPeerRecords.h"

namespace account_peer {
namespace {

TEST(AccountPeerRecords, ServerMessagesAreByteExact)
{
    // Numbers are little-endian and the length counts the 4-byte header: 4 + 4 = 8, then 0x0423 =
    // 1059 as the type.
    EXPECT_EQ(BuildEncryptCode(0x11223344u), (std::vector<uint8_t>{0x08, 0x00, 0x23, 0x04, 0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(BuildRefusal(2), (std::vector<uint8_t>{0x06, 0x00, 0xBC, 0x04, 0x02, 0x00}));
    EXPECT_EQ(BuildIgnoredNotice(0x0102), (std::vector<uint8_t>{0x06, 0x00, 0x60, 0x04, 0x02, 0x01}));

    // The text starts at byte 20, after the header and four 32-bit numbers, and its 16-byte field
    // brings the total to 36.
    const std::vector<uint8_t> reply = BuildLoginReply({0x01020304u, 77, 8000, 0xAABBCCDDu, "10.0.0.5"});
    const std::vector<uint8_t> expected = {
        0x24, 0x00, 0x1F, 0x04,  // length 36, type 1055
        0x04, 0x03, 0x02, 0x01, 0x4D, 0x00, 0x00, 0x00, 0x40, 0x1F, 0x00, 0x00, 0xDD, 0xCC, 0xBB, 0xAA,
        '1', '0', '.', '0', '.', '0', '.', '5', 0, 0, 0, 0, 0, 0, 0, 0,
    };
    EXPECT_EQ(reply, expected);

    // A 16-byte text fills its field without a NUL; longer texts are cut.
    const std::vector<uint8_t> full = BuildLoginReply({0, 0, 0, 0, "abcdefghijklmnopqrst"});
    // Has to stop the test on a wrong size, since the next line steps 20 bytes into the buffer.
    ASSERT_EQ(full.size(), 36u);
    EXPECT_EQ(std::string(full.begin() + 20, full.end()), "abcdefghijklmnop");
}

TEST(AccountPeerRecords, HeaderRoundTripAndRequestSizes)
{
    EXPECT_EQ(PackHeader({280, 1120}), (std::array<uint8_t, 4>{0x18, 0x01, 0x60, 0x04}));
    const std::array<uint8_t, 4> web = {0x48, 0x01, 0x02, 0x06};
    const std::optional<Header> header = ParseHeader(web);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->length, 328);
    EXPECT_EQ(header->type, 1538);
    EXPECT_FALSE(ParseHeader(std::span(web).first(3)));

    // A request body is the header's length less 4: 280 - 4 = 276 and 328 - 4 = 324. Type 1120 is
    // used in both directions with different bodies, 276 bytes from the client but 2 from the
    // server, which is why there are two size functions.
    EXPECT_EQ(RequestBodySize(1120), 276);
    EXPECT_EQ(RequestBodySize(1538), 324);
    EXPECT_EQ(RequestBodySize(1055), 0);
    // What the module reads after each header it receives; other types have no body.
    const std::pair<uint16_t, int> server[] = {{1059, 4}, {1055, 32}, {1212, 2}, {1120, 2}, {1538, 0}, {777, 0}};
    for (const auto& [type, size] : server)
        EXPECT_EQ(ServerBodySize(type), size) << type;
}

TEST(AccountPeerRecords, AClientTakesWholeHeadersAndWholeBodiesOnly)
{
    // A code, a refusal and a reply in a row (8 + 6 + 36 bytes), ended after n bytes.
    std::vector<uint8_t> stream = BuildEncryptCode(7);
    for (const auto& part : {BuildRefusal(2), BuildLoginReply({1, 2, 3, 4, "10.0.0.1"})})
        stream.insert(stream.end(), part.begin(), part.end());
    const std::pair<size_t, size_t> cuts[] = {
        {0, 0}, {3, 0}, {4, 4}, {7, 4}, {8, 8}, {11, 8}, {12, 12}, {13, 12}, {14, 14},
        {18, 18}, {19, 18}, {49, 18}, {50, 50},
    };
    // A header counts as taken as soon as its 4 bytes are there, its body only when complete. With
    // 13 bytes sent, the code (8) and the refusal's header (4) are taken, but one of two body
    // bytes is not, so the result is 12.
    for (const auto& [sent, taken] : cuts)
        EXPECT_EQ(BytesTakenWhole(std::span(stream).first(sent)), taken) << sent;
    // A type without a body: the next bytes are the next header.
    const std::vector<uint8_t> odd = {4, 0, 0x09, 0x03, 6, 0, 0xBC, 0x04, 2};
    // Type 0x0309 = 777 has no body, so 4 bytes are taken, then the 4 of the refusal's header; its
    // lone body byte stays.
    EXPECT_EQ(BytesTakenWhole(odd), 8u);
}

std::vector<uint8_t> Body(size_t size, uint32_t lead)
{
    std::vector<uint8_t> body(size, 0);
    std::memcpy(body.data(), &lead, 4);  // test host is little-endian
    return body;
}

// Writes no NUL of its own: the end of a text is a zero already in the body. A text as long as its
// field therefore leaves it unterminated, which the fault cases use. The text must fit in the body
// from the offset on.
void Put(std::vector<uint8_t>& body, size_t offset, const std::string& text)
{
    std::memcpy(body.data() + offset, text.data(), text.size());
}

TEST(AccountPeerRecords, NormalLoginRequestFields)
{
    // Layout: a 4-byte word, the account at 4 (128 bytes), the password field at 132 (128) and the
    // server name at 260 (16), together 276.
    std::vector<uint8_t> body = Body(276, 0);
    Put(body, 4, std::string(127, 'a'));
    for (int n = 0; n < 128; ++n)
        body[132 + n] = static_cast<uint8_t>(n + 1);
    Put(body, 260, "zone-01");
    const std::optional<NormalLoginRequest> request = ParseNormalLoginRequest(body);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->account, std::string(127, 'a'));
    EXPECT_EQ(request->passwordField[0], 1);
    EXPECT_EQ(request->passwordField[127], 128);
    EXPECT_EQ(request->serverName, "zone-01");

    struct Fault { size_t offset; std::string bytes; const char* what; };
    const Fault faults[] = {
        {0, std::string("\x01", 1), "leading word not 0"},
        {4, std::string(128, 'a'), "account without NUL"},
        {260, std::string(16, 's'), "server name without NUL"},
    };
    for (const Fault& f : faults) {
        std::vector<uint8_t> bad = body;
        Put(bad, f.offset, f.bytes);
        EXPECT_FALSE(ParseNormalLoginRequest(bad)) << f.what;
    }
    // One byte too few and one too many are both refused; the size must match exactly.
    EXPECT_FALSE(ParseNormalLoginRequest(std::span(body).first(275)));
    body.push_back(0);
    EXPECT_FALSE(ParseNormalLoginRequest(body));
}

TEST(AccountPeerRecords, WebLoginRequestFields)
{
    // Same offsets as the normal request, but the leading word must be 19, the token takes the
    // password's place and the server name has 64 bytes: 260 + 64 = 324. A name of 63 characters
    // is the longest that keeps its NUL.
    std::vector<uint8_t> body = Body(324, 19);
    Put(body, 4, "web-user");
    Put(body, 132, "token-xyz");
    Put(body, 260, std::string(63, 'n'));
    const std::optional<WebLoginRequest> request = ParseWebLoginRequest(body);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->account, "web-user");
    EXPECT_EQ(request->token, "token-xyz");
    EXPECT_EQ(request->serverName, std::string(63, 'n'));

    std::vector<uint8_t> noNul = body;
    Put(noNul, 260, std::string(64, 'n'));
    EXPECT_FALSE(ParseWebLoginRequest(noNul));
    std::vector<uint8_t> tokenNoNul = body;
    Put(tokenNoNul, 132, std::string(128, 't'));
    EXPECT_FALSE(ParseWebLoginRequest(tokenNoNul));
    EXPECT_FALSE(ParseWebLoginRequest(Body(324, 0)));
    EXPECT_FALSE(ParseWebLoginRequest(Body(323, 19)));
}

}  // namespace
}  // namespace account_peer
