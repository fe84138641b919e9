#pragma once
// The reference-counted holder of one wire message and its frame: Pack writes the message as a
// frame into the buffer for sending, Unpack takes a received frame's payload into the buffer
// and parses it into the message.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/GameEvent.h"
#include "network/FrameHeader.h"

namespace google::protobuf {
class Message;
}

class NetworkEventArgs : public GameEventArgs {
public:
    static constexpr int kType = 3;

    // Takes the message; the reference count starts at 0.
    NetworkEventArgs(uint16_t id, std::unique_ptr<google::protobuf::Message> message);
    ~NetworkEventArgs() override;

    // Writes the frame (header, then the message's encoding) at the start of the buffer. False,
    // with the buffer cleared and the length 0, without a message, when the frame would exceed
    // 1024 bytes or when serialising fails.
    bool Pack(uint16_t id);
    // Takes a received frame of size readable bytes: the header's length must be 4 to 1024 and
    // no more than size. Copies the payload to the start of the buffer and parses it into the
    // message; a payload that parses only partly still counts as unpacked (the message keeps
    // what was read). False without a message, for a refused header, or when the library fails
    // fatally (logged).
    bool Unpack(const uint8_t* frame, size_t size);

    void ClearBuffer();
    // After Unpack: the payload's byte count (the frame length less the header).
    int GetPayloadSize() const { return m_nLength >= kFrameHeaderSize ? m_nLength - kFrameHeaderSize : 0; }

    uint16_t m_nLength = 0;  // frame length, header included, after Pack or Unpack
    uint16_t m_nId = 0;
    std::unique_ptr<google::protobuf::Message> mObject;
    // After Pack the whole frame; after Unpack the payload alone, from its first byte.
    uint8_t m_buffer[kMaxFrameSize];
};

// A new holder owning a new message of the id's class, or null when the world has no message
// parser or the factory knows no message for the id. The caller takes the first reference.
NetworkEventArgs* NewNetworkEventArgs(uint16_t id);
