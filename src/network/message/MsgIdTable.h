#pragma once
// The battle link's message-id table: which wire schema message a 16-bit frame id carries.
#include <cstdint>
#include <memory>
#include <span>

#include "network/FrameIds.h"

namespace google::protobuf {
class Descriptor;
class Message;
}


struct MsgIdEntry {
    uint16_t id;
    const google::protobuf::Message& (*prototype)();
    bool decodedOnReceipt;
};

// Every row of the table in ascending id order, the send-only move request included.
std::span<const MsgIdEntry> MsgIdEntries();

// The descriptor of the message a received frame of this id carries; null for any id whose
// frames are not decoded (unknown ids and the send-only move request).
const google::protobuf::Descriptor* FindWireDescriptor(uint16_t id);

// A new empty message for a received frame of this id; null where FindWireDescriptor is null.
std::unique_ptr<google::protobuf::Message> NewWireMessage(uint16_t id);
