#pragma once
// The battle link's message parser: turns received wire payloads into script tables. The world
// object owns one for its lifetime; without it no wire message is created for sending.
#include <cstdint>

struct lua_State;
namespace google::protobuf {
class Descriptor;
namespace io {
class CodedInputStream;
}
}

class CMessageParse {
public:
    // Nested messages and groups deeper than this below the top table end the decoding.
    static constexpr int kMaxNesting = 64;

    // Fills the table on the stack top from the stream, field by field under the descriptor;
    // the table stays on the stack. Every repeated field of a decoded table is present as a
    // list sub-table with "nNum" (0 when the wire holds none). Never fails as a whole: unknown
    // fields are skipped, and malformed or cut-off bytes end the decoding, leaving what was
    // read before them. Raises no script error.
    static void DecodeToLuaTable(lua_State* L, const google::protobuf::Descriptor* descriptor,
                                 google::protobuf::io::CodedInputStream* input);

    // Pushes a new table decoded from size payload bytes.
    static void PushPayloadTable(lua_State* L, const google::protobuf::Descriptor* descriptor,
                                 const uint8_t* payload, int size);

    // The routing of received frames (ReceiveMessage for a queued frame, ReceiveProtoMessage
    // for one wire payload) belongs here; it needs the world object and joins with it.
};

// The world object's parser, null while no world exists. The world sets it when it creates its
// parser and clears it before deleting it. Safe to read from any thread.
CMessageParse* WorldMessageParse();
void SetWorldMessageParse(CMessageParse* parse);
