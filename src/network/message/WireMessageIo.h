#pragma once
// Reading and writing wire schema messages without acting on required fields: the battle
// link delivers whatever arrived and sends whatever was set.
#include <cstddef>

namespace google::protobuf {
class Message;
}

enum class WireParseResult {
    Parsed,     // every byte was read; required fields are not checked
    Malformed,  // the bytes did not parse; the message keeps what was read before the fault
    Failed,     // nothing usable: the library raised its fatal error or the input was unreadable
};

// Clears the message and reads size bytes into it. Never throws; the caller decides what to log.
WireParseResult ParseWireMessage(google::protobuf::Message& message, const void* data, int size);

// Writes the message's standard encoding into buffer; unset required fields are simply absent.
// False, with nothing promised about the buffer, when it does not fit in capacity bytes or the
// library fails. Never throws.
bool SerializeWireMessage(const google::protobuf::Message& message, void* buffer, int capacity,
                          int* written);
