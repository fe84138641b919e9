#pragma once
// The message factory of the battle link: a new empty wire message for a frame id.
#include <cstdint>
#include <memory>

namespace google::protobuf {
class Message;
}

// A new instance of the id's message class; null for an id whose frames are not decoded
// (unknown ids, and the move request, which the client builds itself and never receives).
std::unique_ptr<google::protobuf::Message> CreateWireMessage(uint16_t id);
