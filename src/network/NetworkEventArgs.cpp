/*
 * Moves one protobuf message between its object form and a framed byte form, using a single fixed
 * buffer. Pack serialises behind the space kept for the header, while Unpack checks the header and
 * parses from its own copy of the payload. Both overwrite the same buffer and length, so a holder
 * carries one frame at a time.
 */
#include "network/NetworkEventArgs.h"

#include <cstring>

#include <google/protobuf/message.h>

#include "core/Log.h"
#include "network/CMessageParse.h"
#include "network/message/WireFactory.h"
#include "network/message/WireMessageIo.h"

NetworkEventArgs::NetworkEventArgs(uint16_t id, std::unique_ptr<google::protobuf::Message> message)
    : GameEventArgs(kType), m_nId(id), mObject(std::move(message))
{
    std::memset(m_buffer, 0, sizeof(m_buffer));
}

NetworkEventArgs::~NetworkEventArgs() = default;

void NetworkEventArgs::ClearBuffer()
{
    std::memset(m_buffer, 0, sizeof(m_buffer));
}

bool NetworkEventArgs::Pack(uint16_t id)
{
    // Dropping the old bytes and length first keeps a failed Pack from leaving an earlier frame
    // that looks ready to send.
    ClearBuffer();
    m_nLength = 0;
    if (!mObject)
        return false;
    m_nId = id;
    int written = 0;
    if (!SerializeWireMessage(*mObject, m_buffer + kFrameHeaderSize, kMaxFramePayload, &written)) {
        ClearBuffer();
        return false;
    }
    // The header is written last because its length depends on the encoding: 20 bytes of message
    // give a frame length of 24.
    m_nLength = static_cast<uint16_t>(written + kFrameHeaderSize);
    WriteFrameHeader(std::span<uint8_t>(m_buffer, kFrameHeaderSize), FrameHeader{m_nLength, id});
    return true;
}

bool NetworkEventArgs::Unpack(const uint8_t* frame, size_t size)
{
    if (!mObject || !frame)
        return false;
    FrameHeader header;
    // The copy below relies on this check to bound the length; an incomplete frame is refused like
    // an invalid one.
    if (CutFrame(std::span<const uint8_t>(frame, size), header) != FrameCut::Complete)
        return false;
    m_nLength = header.length;
    m_nId = header.id;
    const int payload = header.length - kFrameHeaderSize;
    std::memcpy(m_buffer, frame + kFrameHeaderSize, payload);
    if (ParseWireMessage(*mObject, m_buffer, payload) == WireParseResult::Failed) {
        LogPrintf(LOG_MAIN, LOG_ERR, "google::protobuf::FatalException:size:%d, type:%d", header.length,
                  header.id);
        return false;
    }
    return true;
}

NetworkEventArgs* NewNetworkEventArgs(uint16_t id)
{
    if (!WorldMessageParse())
        return nullptr;
    std::unique_ptr<google::protobuf::Message> message = CreateWireMessage(id);
    if (!message)
        return nullptr;
    return new NetworkEventArgs(id, std::move(message));
}
