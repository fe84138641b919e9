#pragma once
// Pushing a lobby result's arguments and firing its event (category 1, sub-id -1).
#include <cstdint>
#include <string>

namespace lobbyevent {
void Int(int32_t value);
// An unsigned or 64-bit value, delivered as a number.
void Number(double value);
void Text(const std::string& text);
void Fire(int eventId);
}  // namespace lobbyevent
