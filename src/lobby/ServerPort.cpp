/*
 * Builds the port digit by digit and writes it only once the whole text has passed.
 */
#include "lobby/ServerPort.h"

bool ParseServerPort(std::string_view text, uint16_t& port)
{
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Checked after every digit, so value peaks at 65535 * 10 + 9 = 655359 and cannot
        // overflow.
        if (value > 65535)
            return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}
