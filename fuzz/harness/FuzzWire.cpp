/*
 * Carries a Lua table to payload bytes and back, holding each encoding against the protobuf
 * library's own reading of it. CheckRoundTrip decodes bytes into a table and gives it to
 * EncodeTop, twice over; EncodeTop sends the bytes of an encoded frame through LibraryForm. A
 * failed check ends the process, so code after it can rely on what was checked.
 */
#include "FuzzWire.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>

#include "FuzzHarness.h"
#include "luaex.h"
#include "network/CMessageParse.h"
#include "network/MessageCodec.h"
#include "network/NetworkEventArgs.h"
#include "network/message/MsgIdTable.h"
#include "network/message/WireMessageIo.h"

namespace fuzz {
namespace {

// The message the wire library reads from the bytes, unknown fields (enum numbers outside their
// enum among them) left out, in the library's own encoding.
std::string LibraryForm(uint16_t id, const std::string& payload)
{
    std::unique_ptr<google::protobuf::Message> message = NewWireMessage(id);
    if (!message) Finding("no message for id %u", id);
    if (ParseWireMessage(*message, payload.data(), static_cast<int>(payload.size())) != WireParseResult::Parsed)
        Finding("the encoder's bytes for id %u do not parse", id);
    message->DiscardUnknownFields();
    // The partial form skips the check for required fields, so a message that lacks some still
    // gives its bytes to compare.
    return message->SerializePartialAsString();
}

}  // namespace

uint16_t PickDecodedId(uint16_t value)
{
    static const std::vector<uint16_t> ids = [] {
        std::vector<uint16_t> out;
        for (const MsgIdEntry& entry : MsgIdEntries())
            if (FindWireDescriptor(entry.id)) out.push_back(entry.id);
        return out;
    }();
    // With 50 decodable ids, an unknown value of 1234 picks the one at index 34; a known value
    // passes unchanged.
    return FindWireDescriptor(value) ? value : ids[value % ids.size()];
}

bool EncodeTop(lua_State* L, uint16_t id, std::string& payload, bool* malformed)
{
    const int top = lua_gettop(L);
    const google::protobuf::Descriptor* descriptor = FindWireDescriptor(id);
    // Asked before encoding, while the table is still on the stack top: the call is given no
    // index.
    const uint32_t counted = GetMessageContextSize(L, descriptor);
    ref_ptr<NetworkEventArgs> frame;
    const TableFrameResult result = EncodeLuaTableFrame(L, -1, id, frame);
    lua_settop(L, top);
    // Written on success too, so a caller can tell a table too large (false) from a malformed one
    // (true).
    if (malformed) *malformed = result == TableFrameResult::ScriptError;
    if (result != TableFrameResult::Encoded) return false;
    // Must come before the header's size is subtracted below, which needs a frame at least that
    // long.
    Check(frame && frame->m_nLength >= kFrameHeaderSize, "an encoded frame has its header");
    payload.assign(reinterpret_cast<const char*>(frame->m_buffer) + kFrameHeaderSize,
                   frame->m_nLength - kFrameHeaderSize);
    Check(counted == payload.size(), "the size query counts what the encoder writes");
    // Called for its parse check alone; the text it returns is dropped.
    LibraryForm(id, payload);
    return true;
}

void CheckRoundTrip(lua_State* L, uint16_t id, const std::string& payload)
{
    const google::protobuf::Descriptor* descriptor = FindWireDescriptor(id);
    const int top = lua_gettop(L);
    CMessageParse::PushPayloadTable(L, descriptor, reinterpret_cast<const uint8_t*>(payload.data()),
                                    static_cast<int>(payload.size()));
    Check(lua_gettop(L) == top + 1 && lua_istable(L, -1), "the decoder leaves one table");
    std::string first;
    bool malformed = false;
    const bool encoded = EncodeTop(L, id, first, &malformed);
    lua_settop(L, top);
    // A decoded table can always be sent again, unless it is too large for a frame.
    Check(!malformed, "a decoded table is a well-formed table to send");
    if (!encoded) return;
    CMessageParse::PushPayloadTable(L, descriptor, reinterpret_cast<const uint8_t*>(first.data()),
                                    static_cast<int>(first.size()));
    std::string second;
    Check(EncodeTop(L, id, second), "a table decoded from the encoder's bytes encodes again");
    lua_settop(L, top);
    // Compares the library's forms, not the raw bytes, so a mere difference in field order is no
    // finding.
    Check(LibraryForm(id, first) == LibraryForm(id, second), "decode and encode settle after one pass");
}

}  // namespace fuzz
