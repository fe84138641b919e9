#include "network/message/WireMessageIo.h"

#include <exception>

#include <google/protobuf/message.h>

// The library reports a fatal error by throwing; that must end as a result here, since the
// callers run on the network path and a thrown error would take the module down.
WireParseResult ParseWireMessage(google::protobuf::Message& message, const void* data, int size)
{
    if (!data && size > 0)
        return WireParseResult::Failed;
    try {
        // The partial form skips the completeness check and its log line.
        return message.ParsePartialFromArray(data, size) ? WireParseResult::Parsed
                                                         : WireParseResult::Malformed;
    } catch (const std::exception&) {
        return WireParseResult::Failed;
    }
}

bool SerializeWireMessage(const google::protobuf::Message& message, void* buffer, int capacity,
                          int* written)
{
    try {
        const size_t size = message.ByteSizeLong();
        if (capacity < 0 || size > static_cast<size_t>(capacity) || (!buffer && size > 0))
            return false;
        if (!message.SerializePartialToArray(buffer, static_cast<int>(size)))
            return false;
        if (written)
            *written = static_cast<int>(size);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
