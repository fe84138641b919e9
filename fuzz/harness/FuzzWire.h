#pragma once
// The round trip of the battle link's codec between wire bytes and script tables, for the
// decoder's and the encoder's targets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace fuzz {

// A received message id (one the id table decodes): the value itself when it is one, else the
// value modulo their count picks one.
uint16_t PickDecodedId(uint16_t value);

// Encodes the table on the stack top as the id's frame payload, as a script's send does; false
// when the encoder gives no frame (a table too large, or malformed: then malformed is set). A
// frame given must parse with the wire library and be as long as the size query says. The
// stack is left as it was.
bool EncodeTop(lua_State* L, uint16_t id, std::string& payload, bool* malformed = nullptr);

// Decodes the payload into a table, encodes that table, decodes and encodes once more: the
// second encoding must hold the same message as the first (the codec settles after one pass:
// what a decoded table cannot send, such as a single embedded message's plain table, is left
// out of both). The stack is left as it was.
void CheckRoundTrip(lua_State* L, uint16_t id, const std::string& payload);

}  // namespace fuzz
