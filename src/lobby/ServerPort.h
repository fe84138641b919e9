#pragma once
// The account server's port as the server list writes it.
#include <cstdint>
#include <string_view>

// Decimal digits of a value from 0 to 65535; an empty text (a missing key) is port 0. Anything
// else, a sign, a blank or a larger number, is refused (false), so a port never wraps to another.
bool ParseServerPort(std::string_view text, uint16_t& port);
