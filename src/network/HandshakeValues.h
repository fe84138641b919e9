#pragma once
// The two 32-bit values the battle handshake derives from the user id and the session's login
// value. The battle server derives the same values, so the formulas are part of the protocol.
#include <cstdint>

// Mixed into the re-key value; shared with the battle server, a parameter so a setting can
// replace it.
inline constexpr uint32_t kDefaultRekeyConstant = 0x6B43A9B5u;

// Carried in the connect record: (userId + loginValue) XOR (userId rotated left by 16).
uint32_t MakeConnectCheckValue(uint32_t userId, uint32_t loginValue);

// Mixed into the send tables after the connect record:
// ((userId XOR loginValue) + constant) XOR (userId << 13).
uint32_t MakeRekeyValue(uint32_t userId, uint32_t loginValue, uint32_t constant = kDefaultRekeyConstant);
