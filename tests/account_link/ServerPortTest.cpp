/*
 * Runs ParseServerPort over a table of accepted and refused port texts, including both range ends.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "lobby/ServerPort.h"

namespace {

TEST(ServerPort, OnlyUnsigned16BitDecimalsAreAccepted)
{
    const struct {
        const char* text;
        bool ok;
        uint16_t port;
    } cases[] = {
        {"20005", true, 20005}, {"0", true, 0}, {"", true, 0}, {"65535", true, 65535}, {"00080", true, 80},
        {"65536", false, 0}, {"70000", false, 0}, {"99999999999999999999", false, 0}, {"-1", false, 0},
        {"+80", false, 0}, {"80x", false, 0}, {"8 0", false, 0}, {"0x50", false, 0},
    };
    for (const auto& c : cases) {
        // 7 is no row's expected port, so a refused text must leave it alone, while empty text
        // must succeed and overwrite it with 0.
        uint16_t port = 7;
        EXPECT_EQ(ParseServerPort(c.text, port), c.ok) << c.text;
        EXPECT_EQ(port, c.ok ? c.port : 7) << c.text;
    }
}

}  // namespace
