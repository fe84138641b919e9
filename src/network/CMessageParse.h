#pragma once
// The battle link's message parser: routes received frames by id (dropped, to the navigation
// map, parked in the world's lock-step queue, or decoded at once) and turns wire payloads into
// script tables. The world object owns one for its lifetime; without it no wire message is
// created for sending.
#include <cstdint>

#include "core/ScriptEventIds.h"

struct lua_State;
struct NetFrame;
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

    // Fills the table on the stack top from the stream (read to its end or its current limit),
    // field by field under the descriptor's plan; the table stays on the stack. Every repeated field of a decoded table is present as a
    // list sub-table with "nNum" (0 when the wire holds none). Never fails as a whole: unknown
    // fields are skipped, and malformed or cut-off bytes end the decoding, leaving what was
    // read before them. Raises no script error.
    static void DecodeToLuaTable(lua_State* L, const google::protobuf::Descriptor* descriptor,
                                 google::protobuf::io::CodedInputStream* input);

    // Pushes a new table decoded from size payload bytes.
    static void PushPayloadTable(lua_State* L, const google::protobuf::Descriptor* descriptor,
                                 const uint8_t* payload, int size);

    // Ids the lock-step gate reads a frame number from (field 1 of their messages).
    static bool IsFrameStamped(uint16_t id);

    // Routes one frame the battle connection queued. Main thread, under the network lock when
    // called from the drain; the script handlers of the decoded message run inside it.
    void ReceiveMessage(const NetFrame* frame);

    // Decodes one whole frame (header included; the header's length says how many bytes follow)
    // whose id is below 10000, or a parked one. With the gate on, a frame-stamped message whose
    // frame number is above frameLimit is deferred: the result is false and nothing happened.
    // True in every other case, frames that could not be decoded included. A decoded message goes
    // to the simple-skill presentation when its unit presents skills natively, else it becomes
    // the script global "msg" and script event (1, 5003, id).
    bool ReceiveProtoMessage(const uint8_t* frame, bool gate, uint32_t frameLimit);
};


// The world object's parser, null while no world exists. The world sets it when it creates its
// parser and clears it before deleting it. Safe to read from any thread.
CMessageParse* WorldMessageParse();
void SetWorldMessageParse(CMessageParse* parse);
