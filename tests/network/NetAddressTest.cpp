/*
 * Checks how address text is split into host and port, which texts count as dotted quads, and how
 * an address gets resolved. Bad ports are judged by the fallback port together with the captured
 * log text. Addresses are kept in network byte order, so the tests convert them with ntohl before
 * comparing.
 */
#include <gtest/gtest.h>

#include "core/NetAddress.h"
#include "support/LogCapture.h"

namespace {

TEST(NetAddress, HostAndPortTextAndBadPorts)
{
    struct Case {
        const char* text;
        const char* host;
        uint16_t port;
        bool logsIncorrectPort;
    };
    const Case cases[] = {
        {"gamehost", "gamehost", 2323, false},
        {"gamehost:8080", "gamehost", 8080, false},
        {"gamehost:0", "gamehost", 2323, true},
        {"gamehost:abc", "gamehost", 2323, true},
        {"gamehost:", "gamehost", 2323, true},
        {"gamehost:65535", "gamehost", 65535, false},
        {"gamehost:65536", "gamehost", 2323, true},  // no 16-bit wrap to another port
        {"gamehost:99999999999999999999", "gamehost", 2323, true},
        {"gamehost:-5", "gamehost", 2323, true},
        {"gamehost:81x", "gamehost", 81, false},  // leading digits count, as a decimal read does
        {":80", "", 80, false},
        {"a:1:2", "a", 1, false},
    };
    for (const Case& c : cases) {
        // One capture per row, so a line logged for one text cannot count for the next.
        gctest::LogCapture log;
        NetAddress address(c.text, 2323);
        EXPECT_EQ(address.Host(), c.host) << c.text;
        EXPECT_EQ(address.Port(), c.port) << c.text;
        EXPECT_FALSE(address.IsResolved());
        const bool logged = log.Text().find("NETWORK(ERR): Incorrect Port\r\n") != std::string::npos;
        EXPECT_EQ(logged, c.logsIncorrectPort) << c.text;
    }
}

TEST(NetAddress, DottedQuadRule)
{
    struct Case {
        const char* text;
        bool quad;
        uint32_t hostOrder;
    };
    // The first and last parts must be non-zero, while zeros in the middle are fine, as in
    // 10.0.0.1. Blanks, signs and trailing characters are refused.
    const Case cases[] = {
        {"10.0.0.1", true, 0x0A000001u},
        {"127.0.0.1", true, 0x7F000001u},
        {"255.255.255.255", true, 0xFFFFFFFFu},
        {"0.1.2.3", false, 0},
        {"1.2.3.0", false, 0},
        {"1.2.3.4 ", false, 0},
        {" 1.2.3.4", false, 0},
        {"\t1.2.3.4", false, 0},
        {"1. 2.3.4", false, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"256.1.1.1", false, 0},
        {"1..2.3", false, 0},
        {"1.2.3.4x", false, 0},
        {"1.-0.3.4", false, 0},
        {"99999999999999999999.1.1.1", false, 0},
        {"", false, 0},
        {"gamehost", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t address = 0;
        EXPECT_EQ(IsDottedQuad(c.text, &address), c.quad) << '"' << c.text << '"';
        // The output value is checked just for accepted texts.
        if (c.quad) {
            EXPECT_EQ(ntohl(address), c.hostOrder) << c.text;
        }
    }
    EXPECT_FALSE(IsDottedQuad(nullptr, nullptr));
}

TEST(NetAddress, ResolvesQuadsDirectlyAndNamesByLookup)
{
    gctest::LogCapture log;
    NetAddress quad("127.0.0.1", 2323);
    // The quad needs no explicit Resolve call before these checks, unlike the name below.
    EXPECT_EQ(quad.ToText(), "127.0.0.1");
    EXPECT_TRUE(quad.IsResolved());
    EXPECT_EQ(quad.Port(), 2323);
    EXPECT_EQ(ntohl(quad.Address()), 0x7F000001u);

    NetAddress name("localhost:99", 2323);
    name.Resolve();
    EXPECT_TRUE(name.IsResolved());
    EXPECT_EQ(name.Port(), 99);

    NetAddress empty(":99", 2323);
    EXPECT_EQ(empty.ToText(), "0.0.0.0");
    EXPECT_FALSE(empty.IsResolved());
    EXPECT_EQ(log.Text().find("NETWORK(ERR): gethostbyname error: \r\n") != std::string::npos, true);
}

}  // namespace
