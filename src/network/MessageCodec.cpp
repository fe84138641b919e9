#include "network/MessageCodec.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>

#include "core/Log.h"
#include "luaex.h"
#include "network/CMessageParse.h"
#include "network/FrameHeader.h"
#include "network/NetworkEventArgs.h"
#include "network/WirePlan.h"
#include "network/message/MsgIdTable.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::io::CodedOutputStream;

// Stack slots one level of the walk asks for: key, value and element, and room to spare.
constexpr int kStackPerLevel = 8;

// Encoding stops past this, so a huge or self-referring table costs no more than one frame.
constexpr size_t kCap = kMaxFramePayload;

constexpr uint32_t kWireLengthDelimited = 2;
constexpr uint32_t kWireStartGroup = 3;
constexpr uint32_t kWireEndGroup = 4;

// Writes the varint of v into bytes (room for ten) and returns its length.
size_t PutVarint(uint64_t v, uint8_t* bytes)
{
    size_t n = 0;
    while (v >= 0x80) {
        bytes[n++] = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    bytes[n++] = static_cast<uint8_t>(v);
    return n;
}

// The encoding in one pass into at most a frame's payload. Once a write would pass the cap the
// output is full and the reported size is one above it.
class Output {
public:
    explicit Output(uint8_t* buffer) : m_buffer(buffer) {}

    bool Full() const { return m_bFull; }
    size_t Size() const { return m_bFull ? kCap + 1 : m_nPos; }
    size_t Pos() const { return m_nPos; }
    const uint8_t* Data() const { return m_buffer; }

    void Varint(uint64_t v)
    {
        if (!m_bFull && kCap - m_nPos >= 10) {  // room for the longest: written in place
            m_nPos += PutVarint(v, m_buffer + m_nPos);
            return;
        }
        uint8_t bytes[10];
        Raw(bytes, PutVarint(v, bytes));
    }
    // A negative 32-bit value goes out sign-extended to ten bytes.
    void SignExtended(int32_t v) { Varint(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    void Fixed32(uint32_t v)
    {
        uint8_t bytes[4];
        for (int b = 0; b < 4; ++b) bytes[b] = static_cast<uint8_t>(v >> (8 * b));
        Raw(bytes, 4);
    }
    void Fixed64(uint64_t v)
    {
        uint8_t bytes[8];
        for (int b = 0; b < 8; ++b) bytes[b] = static_cast<uint8_t>(v >> (8 * b));
        Raw(bytes, 8);
    }
    void Bytes(const char* data, size_t size)
    {
        Varint(size);
        Raw(reinterpret_cast<const uint8_t*>(data), size);
    }
    void Raw(const uint8_t* data, size_t size)
    {
        if (m_bFull || size > kCap - m_nPos) {
            m_bFull = true;
            return;
        }
        if (size)
            std::memcpy(m_buffer + m_nPos, data, size);
        m_nPos += size;
    }
    // A nested message's length goes in front of its bytes once they are written: one byte is
    // reserved, and the bytes move up when the length needs more.
    size_t OpenLength()
    {
        Raw(reinterpret_cast<const uint8_t*>("\0"), 1);
        return m_nPos;
    }
    void CloseLength(size_t start)
    {
        if (m_bFull)
            return;
        const size_t length = m_nPos - start;
        uint8_t bytes[10];
        const size_t n = PutVarint(length, bytes);
        if (n > 1) {
            if (n - 1 > kCap - m_nPos) {
                m_bFull = true;
                return;
            }
            std::memmove(m_buffer + start + n - 1, m_buffer + start, length);
            m_nPos += n - 1;
        }
        std::memcpy(m_buffer + start - 1, bytes, n);
    }

private:
    uint8_t* m_buffer;
    size_t m_nPos = 0;
    bool m_bFull = false;
};

struct Walk {
    lua_State* L;
    Output& out;
    const char* error = nullptr;
    bool tooDeep = false;
};

uint32_t FloatBits(double value)
{
    float f;
    if (std::isnan(value))
        f = std::numeric_limits<float>::quiet_NaN();
    else if (value > FLT_MAX)
        f = std::numeric_limits<float>::infinity();
    else if (value < -FLT_MAX)
        f = -std::numeric_limits<float>::infinity();
    else
        f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

uint64_t DoubleBits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t ZigZag32(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
uint64_t ZigZag64(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }

// One occurrence of a scalar or text field (its kind and tag) from the value at index v
// (absolute). Inlined into the walk, where it runs once per key.
[[gnu::always_inline]] inline void EncodeValue(lua_State* L, WireKind kind, uint32_t tag, int v, Output& out)
{
    const auto number = [&] { return lua_tonumber(L, v); };
    switch (kind) {
    case WireKind::UInt32:
        out.Varint(tag);
        out.Varint(static_cast<uint32_t>(luaex_numbertoint64(number())));
        break;
    case WireKind::Int32:
        out.Varint(tag);
        out.SignExtended(luaex_numbertoint(number()));
        break;
    case WireKind::SInt32:
        out.Varint(tag);
        out.Varint(ZigZag32(luaex_numbertoint(number())));
        break;
    case WireKind::UInt64:
    case WireKind::Int64:
        out.Varint(tag);
        out.Varint(static_cast<uint64_t>(luaex_numbertoint64(number())));
        break;
    case WireKind::SInt64:
        out.Varint(tag);
        out.Varint(ZigZag64(luaex_numbertoint64(number())));
        break;
    case WireKind::Bool:
        out.Varint(tag);
        out.Varint(lua_toboolean(L, v) ? 1 : 0);
        break;
    case WireKind::Fixed32:
        out.Varint(tag);
        out.Fixed32(static_cast<uint32_t>(luaex_numbertoint64(number())));
        break;
    case WireKind::SFixed32:
        out.Varint(tag);
        out.Fixed32(static_cast<uint32_t>(luaex_numbertoint(number())));
        break;
    case WireKind::Float:
        out.Varint(tag);
        out.Fixed32(FloatBits(number()));
        break;
    case WireKind::Fixed64:
    case WireKind::SFixed64:
        out.Varint(tag);
        out.Fixed64(static_cast<uint64_t>(luaex_numbertoint64(number())));
        break;
    case WireKind::Double:
        out.Varint(tag);
        out.Fixed64(DoubleBits(number()));
        break;
    case WireKind::Text: {
        // A number becomes its text; any other value the empty string. The slot is the walk's
        // own copy, so converting it in place leaves the table untouched.
        size_t size = 0;
        const char* text = "";
        const int type = lua_type(L, v);
        if (type == LUA_TSTRING || type == LUA_TNUMBER)
            text = lua_tolstring(L, v, &size);
        out.Varint(tag);
        out.Bytes(text, size);
        break;
    }
    default:
        break;
    }
}

void EncodeTable(Walk& walk, const InternedNames& names, int t, int top, int depth);

// One element of a nested list, at the stack's top; an element without room for its walk is
// left out, as one nested too deep.
void EncodeElement(Walk& walk, const InternedNames& names, int element, bool room, int depth)
{
    if (!room) {
        walk.tooDeep = true;
        return;
    }
    EncodeTable(walk, names, element, element, depth);
}

// Embedded messages and groups: a list of tables, each one occurrence, walked by the names of
// the field's type.
void EncodeNested(Walk& walk, const FieldPlan& field, const InternedNames& names, int v, int depth)
{
    lua_State* L = walk.L;
    if (!lua_istable(L, v)) {
        walk.error = kInvalidNodeError;
        return;
    }
    const bool group = field.kind == WireKind::Group;
    const size_t count = lua_objlen(L, v);
    // Each element stands at the same place in turn, so one check of the room an element's walk
    // asks for (with the element pushed) answers for all of them.
    const int element = lua_gettop(L) + 1;
    const bool room = lua_checkstack(L, kStackPerLevel + 1) != 0;
    for (size_t i = 1; i <= count && !walk.error && !walk.out.Full(); ++i) {
        lua_rawgeti(L, v, static_cast<int>(i));
        if (lua_type(L, element) != LUA_TTABLE) {
            walk.error = kInvalidNodeIndexError;
            lua_pop(L, 1);
            return;
        }
        if (depth + 1 > CMessageParse::kMaxNesting) {
            walk.tooDeep = true;  // the deeper part is left out
        } else if (group) {
            walk.out.Varint(field.tag);
            EncodeElement(walk, names, element, room, depth + 1);
            walk.out.Varint((field.number << 3) | kWireEndGroup);
        } else {
            walk.out.Varint((field.number << 3) | kWireLengthDelimited);
            const size_t start = walk.out.OpenLength();
            EncodeElement(walk, names, element, room, depth + 1);
            walk.out.CloseLength(start);
        }
        lua_pop(L, 1);
    }
}

void EncodeField(Walk& walk, const InternedNames::Entry& entry, int v, int depth)
{
    lua_State* L = walk.L;
    const FieldPlan& field = *entry.field;
    if (field.kind == WireKind::Message || field.kind == WireKind::Group) {
        EncodeNested(walk, field, *entry.nested, v, depth);
        return;
    }
    if (field.repeated && lua_istable(L, v)) {
        const size_t count = lua_objlen(L, v);
        for (size_t i = 1; i <= count && !walk.out.Full(); ++i) {
            lua_rawgeti(L, v, static_cast<int>(i));
            EncodeValue(L, field.kind, field.tag, lua_gettop(L), walk.out);
            lua_pop(L, 1);
        }
        return;
    }
    EncodeValue(L, field.kind, field.tag, v, walk.out);
}

// Walks the table at t in its traversal order, with the stack's top at top and room for the walk
// checked; string keys find their fields by name.
void EncodeTable(Walk& walk, const InternedNames& names, int t, int top, int depth)
{
    lua_State* L = walk.L;
    lua_pushnil(L);
    const int value = top + 2;  // where each value stands, above its key
    while (lua_next(L, t)) {
        // Only a string key is read as text: converting a number key would break the walk.
        if (lua_type(L, -2) == LUA_TSTRING) {
            if (const InternedNames::Entry* entry = names.Find(lua_tostring(L, -2))) {
                if (entry->single)
                    EncodeValue(L, entry->kind, entry->tag, value, walk.out);  // most fields
                else
                    EncodeField(walk, *entry, value, depth);
            }
        }
        lua_pop(L, 1);
        if (walk.error || walk.out.Full()) {
            lua_pop(L, 1);
            break;
        }
    }
}

int TopIndex(lua_State* L, int index)
{
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Encodes the table at t into the walk's output (a frame's payload long).
void EncodeInto(Walk& walk, const Descriptor* descriptor, int t)
{
    lua_State* L = walk.L;
    const MessagePlan* plan = PlanFor(descriptor);
    if (!plan)
        return;
    if (!lua_checkstack(L, kStackPerLevel)) {
        walk.tooDeep = true;
        return;
    }
    const InternedNames& names = PlanNames(L, *plan);
    EncodeTable(walk, names, t, lua_gettop(L), 0);
}

// A clear holder of no message for a frame built from a table: the one the last such frame
// used when no one holds that any more (a send is done with its frame before the next one),
// else a new one, which is then kept for the next frame.
ref_ptr<NetworkEventArgs> TableFrameHolder(uint16_t id)
{
    thread_local ref_ptr<NetworkEventArgs> kept;
    if (kept && kept->refCount() == 1) {
        kept->ClearBuffer();
        kept->mObject.reset();
        kept->m_nHandled = 0;
        kept->m_nLength = 0;
        kept->m_nId = id;
        return kept;
    }
    kept = new NetworkEventArgs(id, nullptr);
    return kept;
}

// Told when the encoding is the one that goes out, not a size query.
void LogLeftOut(const Walk& walk, const Descriptor* descriptor)
{
    if (walk.tooDeep)
        LogPrintf(LOG_MAIN, LOG_ERR, "%s: tables nested deeper than %d levels are left out",
                  descriptor->name().c_str(), CMessageParse::kMaxNesting);
}

}  // namespace

uint32_t GetMessageContextSize(lua_State* L, const Descriptor* descriptor, const char** scriptError)
{
    if (scriptError) *scriptError = nullptr;
    if (!L || !descriptor || lua_gettop(L) < 1 || !lua_istable(L, -1))
        return 0;
    uint8_t buffer[kCap];
    Output out(buffer);
    Walk walk{L, out};
    EncodeInto(walk, descriptor, lua_gettop(L));
    if (scriptError) *scriptError = walk.error;
    return static_cast<uint32_t>(out.Size());
}

bool SetMessageContext(lua_State* L, const Descriptor* descriptor, CodedOutputStream* output,
                       const char** scriptError)
{
    if (scriptError) *scriptError = nullptr;
    if (!L || !descriptor || !output || lua_gettop(L) < 1 || !lua_istable(L, -1))
        return false;
    uint8_t buffer[kCap];
    Output out(buffer);
    Walk walk{L, out};
    EncodeInto(walk, descriptor, lua_gettop(L));
    if (walk.error || out.Full()) {
        if (scriptError) *scriptError = walk.error;
        return false;
    }
    LogLeftOut(walk, descriptor);
    output->WriteRaw(out.Data(), static_cast<int>(out.Pos()));
    return !output->HadError();
}

TableFrameResult EncodeLuaTableFrame(lua_State* L, int tableIndex, uint16_t id, ref_ptr<NetworkEventArgs>& args)
{
    args.release();
    const int t = L ? TopIndex(L, tableIndex) : 0;
    if (t < 1 || t > lua_gettop(L) || !lua_istable(L, t))
        return TableFrameResult::NoTable;
    if (!WorldMessageParse()) {
        LogPrintf(LOG_MAIN, LOG_ERR, "pMsgParse is NULL");
        return TableFrameResult::NoParser;
    }
    // The id table gives the type; no message object is made for a frame built from a table.
    const Descriptor* descriptor = FindWireDescriptor(id);
    if (!descriptor) {
        LogPrintf(LOG_MAIN, LOG_ERR, "uType:%d no this type", id);
        return TableFrameResult::UnknownId;
    }
    ref_ptr<NetworkEventArgs> holder = TableFrameHolder(id);
    Output out(holder->m_buffer + kFrameHeaderSize);
    Walk walk{L, out};
    EncodeInto(walk, descriptor, t);
    if (walk.error) {
        lua_pushstring(L, walk.error);
        return TableFrameResult::ScriptError;
    }
    if (out.Full()) {
        LogPrintf(LOG_MAIN, LOG_ERR, "uType:%d encoded table exceeds a %d-byte frame", id, kMaxFrameSize);
        return TableFrameResult::TooLarge;
    }
    LogLeftOut(walk, descriptor);
    const auto length = static_cast<uint16_t>(out.Pos() + kFrameHeaderSize);
    WriteFrameHeader(std::span<uint8_t>(holder->m_buffer, kFrameHeaderSize), FrameHeader{length, id});
    holder->m_nId = id;
    holder->m_nLength = length;
    args = std::move(holder);
    return TableFrameResult::Encoded;
}
