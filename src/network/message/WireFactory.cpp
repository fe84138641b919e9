/*
 * Forwards the id to the message table, which decides what is decoded.
 */
#include "network/message/WireFactory.h"

#include <google/protobuf/message.h>

#include "network/message/MsgIdTable.h"

std::unique_ptr<google::protobuf::Message> CreateWireMessage(uint16_t id)
{
    return NewWireMessage(id);
}
