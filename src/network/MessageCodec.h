#pragma once
// Encoding a script table into a wire message in one pass under the message type's plan:
// string keys name fields, values are read with the script state's number, boolean and string
// conversions, embedded messages and groups are lists of tables. Nothing here raises a script
// error: the two malformed-table cases are reported to the caller, which raises them for the
// script that asked.
#include <cstdint>

#include "types/Referenced.h"

struct lua_State;
class NetworkEventArgs;
namespace google::protobuf {
class Descriptor;
namespace io {
class CodedOutputStream;
}
}

// The script errors of a malformed table.
inline constexpr char kInvalidNodeError[] = "invalid 'node' in function 'SetMessageContext'";
inline constexpr char kInvalidNodeIndexError[] = "invalid 'node index' in function 'SetMessageContext'";

// The encoded size of the table on the stack top; the stack is left as it was. Counting stops
// once the size passes a frame's payload (1020 bytes), so a table too large to send reports a
// size above 1020 rather than its full size. A malformed table reports what was counted before
// the fault and, when scriptError is given, the error text there (else null).
uint32_t GetMessageContextSize(lua_State* L, const google::protobuf::Descriptor* descriptor,
                               const char** scriptError = nullptr);

// Encodes the table on the stack top into the stream; the stack is left as it was. False, with
// nothing written, for a table that is malformed (scriptError set) or too large for a frame;
// a stream that runs out of room shows as its own error.
bool SetMessageContext(lua_State* L, const google::protobuf::Descriptor* descriptor,
                       google::protobuf::io::CodedOutputStream* output, const char** scriptError = nullptr);

enum class TableFrameResult {
    Encoded,       // args holds the frame, its first m_nLength bytes, and no message
    NoTable,       // no table at the index: nothing built
    NoParser,      // the world has no message parser (logged)
    UnknownId,     // the id table has no received message for the id (logged)
    TooLarge,      // the frame would exceed 1024 bytes (logged)
    ScriptError,   // malformed table: the error text is pushed on the stack for the caller to raise
};

// Builds the frame a script send puts on the wire: the table at tableIndex encoded as the id's
// message after the frame header (length, id). Sending it, or handing id 9999 back to the
// receive path, is the caller's.
TableFrameResult EncodeLuaTableFrame(lua_State* L, int tableIndex, uint16_t id, ref_ptr<NetworkEventArgs>& args);
