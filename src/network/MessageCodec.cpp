#include "network/MessageCodec.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/wire_format_lite.h>

#include "core/Log.h"
#include "luaex.h"
#include "network/CMessageParse.h"
#include "network/FrameHeader.h"
#include "network/NetworkEventArgs.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::internal::WireFormatLite;
using google::protobuf::io::CodedOutputStream;

// Stack slots one level of the walk may hold at once: key, value, element and a spare.
constexpr int kStackPerLevel = 6;

// Counting stops past this, so a huge or self-referring table costs no more than one frame.
constexpr size_t kCountCap = kMaxFramePayload;

struct Walk {
    lua_State* L;
    const char* error = nullptr;
    bool tooDeep = false;
};

class Counter {
public:
    static constexpr bool kCounting = true;
    bool Full() const { return m_size > kCountCap; }
    void Tag(uint32_t tag) { m_size += CodedOutputStream::VarintSize32(tag); }
    void Varint32(uint32_t v) { m_size += CodedOutputStream::VarintSize32(v); }
    void Varint32SignExtended(int32_t v) { m_size += CodedOutputStream::VarintSize32SignExtended(v); }
    void Varint64(uint64_t v) { m_size += CodedOutputStream::VarintSize64(v); }
    void Fixed32(uint32_t) { m_size += 4; }
    void Fixed64(uint64_t) { m_size += 8; }
    void Bytes(const char*, size_t size) { m_size += CodedOutputStream::VarintSize64(size) + size; }
    void Add(size_t size) { m_size += size; }
    size_t Size() const { return m_size; }

private:
    size_t m_size = 0;
};

class Writer {
public:
    static constexpr bool kCounting = false;
    explicit Writer(CodedOutputStream* out) : m_out(out) {}
    bool Full() const { return m_out->HadError(); }
    void Tag(uint32_t tag) { m_out->WriteTag(tag); }
    void Varint32(uint32_t v) { m_out->WriteVarint32(v); }
    void Varint32SignExtended(int32_t v) { m_out->WriteVarint32SignExtended(v); }
    void Varint64(uint64_t v) { m_out->WriteVarint64(v); }
    void Fixed32(uint32_t v) { m_out->WriteLittleEndian32(v); }
    void Fixed64(uint64_t v) { m_out->WriteLittleEndian64(v); }
    void Bytes(const char* data, size_t size)
    {
        m_out->WriteVarint32(static_cast<uint32_t>(size));
        m_out->WriteRaw(data, static_cast<int>(size));
    }

private:
    CodedOutputStream* m_out;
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

uint32_t TagOf(const FieldDescriptor* field, WireFormatLite::WireType wireType)
{
    return WireFormatLite::MakeTag(field->number(), wireType);
}

uint32_t TagOf(const FieldDescriptor* field)
{
    return TagOf(field, WireFormatLite::WireTypeForFieldType(
                            static_cast<WireFormatLite::FieldType>(field->type())));
}

// One occurrence of a scalar or text field from the value at index v (absolute).
template <class Sink>
void EncodeValue(lua_State* L, const FieldDescriptor* field, int v, Sink& sink)
{
    const auto number = [&] { return lua_tonumber(L, v); };
    const uint32_t tag = TagOf(field);
    switch (field->type()) {
    case FieldDescriptor::TYPE_UINT32:
        sink.Tag(tag);
        sink.Varint32(static_cast<uint32_t>(luaex_numbertoint64(number())));
        break;
    case FieldDescriptor::TYPE_INT32:
    case FieldDescriptor::TYPE_ENUM:
        sink.Tag(tag);
        sink.Varint32SignExtended(luaex_numbertoint(number()));
        break;
    case FieldDescriptor::TYPE_SINT32:
        sink.Tag(tag);
        sink.Varint32(WireFormatLite::ZigZagEncode32(luaex_numbertoint(number())));
        break;
    case FieldDescriptor::TYPE_UINT64:
    case FieldDescriptor::TYPE_INT64:
        sink.Tag(tag);
        sink.Varint64(static_cast<uint64_t>(luaex_numbertoint64(number())));
        break;
    case FieldDescriptor::TYPE_SINT64:
        sink.Tag(tag);
        sink.Varint64(WireFormatLite::ZigZagEncode64(luaex_numbertoint64(number())));
        break;
    case FieldDescriptor::TYPE_BOOL:
        sink.Tag(tag);
        sink.Varint32(lua_toboolean(L, v) ? 1 : 0);
        break;
    case FieldDescriptor::TYPE_FIXED32:
        sink.Tag(tag);
        sink.Fixed32(static_cast<uint32_t>(luaex_numbertoint64(number())));
        break;
    case FieldDescriptor::TYPE_SFIXED32:
        sink.Tag(tag);
        sink.Fixed32(static_cast<uint32_t>(luaex_numbertoint(number())));
        break;
    case FieldDescriptor::TYPE_FLOAT:
        sink.Tag(tag);
        sink.Fixed32(FloatBits(number()));
        break;
    case FieldDescriptor::TYPE_FIXED64:
    case FieldDescriptor::TYPE_SFIXED64:
        sink.Tag(tag);
        sink.Fixed64(static_cast<uint64_t>(luaex_numbertoint64(number())));
        break;
    case FieldDescriptor::TYPE_DOUBLE:
        sink.Tag(tag);
        sink.Fixed64(DoubleBits(number()));
        break;
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES: {
        // A number becomes its text; any other value the empty string. The slot is the walk's
        // own copy, so converting it in place leaves the table untouched.
        size_t size = 0;
        const char* text = "";
        const int type = lua_type(L, v);
        if (type == LUA_TSTRING || type == LUA_TNUMBER)
            text = lua_tolstring(L, v, &size);
        sink.Tag(tag);
        sink.Bytes(text, size);
        break;
    }
    default:
        break;
    }
}

template <class Sink>
void EncodeTable(Walk& walk, const Descriptor* descriptor, int t, Sink& sink, int depth);

// Embedded messages and groups: a list of tables, each one occurrence.
template <class Sink>
void EncodeNested(Walk& walk, const FieldDescriptor* field, int v, Sink& sink, int depth)
{
    lua_State* L = walk.L;
    if (!lua_istable(L, v)) {
        walk.error = kInvalidNodeError;
        return;
    }
    const bool group = field->type() == FieldDescriptor::TYPE_GROUP;
    const size_t count = lua_objlen(L, v);
    for (size_t i = 1; i <= count && !walk.error && !sink.Full(); ++i) {
        lua_rawgeti(L, v, static_cast<int>(i));
        if (!lua_istable(L, -1)) {
            walk.error = kInvalidNodeIndexError;
            lua_pop(L, 1);
            return;
        }
        const int element = lua_gettop(L);
        if (depth + 1 > CMessageParse::kMaxNesting) {
            // Both passes leave the deeper part out, so the sizes still agree.
            walk.tooDeep = true;
        } else if (group) {
            sink.Tag(TagOf(field, WireFormatLite::WIRETYPE_START_GROUP));
            EncodeTable(walk, field->message_type(), element, sink, depth + 1);
            sink.Tag(TagOf(field, WireFormatLite::WIRETYPE_END_GROUP));
        } else {
            Counter inner;
            EncodeTable(walk, field->message_type(), element, inner, depth + 1);
            sink.Tag(TagOf(field, WireFormatLite::WIRETYPE_LENGTH_DELIMITED));
            sink.Varint32(static_cast<uint32_t>(inner.Size()));
            if constexpr (Sink::kCounting)
                sink.Add(inner.Size());
            else if (!walk.error && !inner.Full())
                EncodeTable(walk, field->message_type(), element, sink, depth + 1);
        }
        lua_pop(L, 1);
    }
}

template <class Sink>
void EncodeField(Walk& walk, const FieldDescriptor* field, int v, Sink& sink, int depth)
{
    lua_State* L = walk.L;
    const auto type = field->type();
    if (type == FieldDescriptor::TYPE_MESSAGE || type == FieldDescriptor::TYPE_GROUP) {
        EncodeNested(walk, field, v, sink, depth);
        return;
    }
    if (field->is_repeated() && lua_istable(L, v)) {
        const size_t count = lua_objlen(L, v);
        for (size_t i = 1; i <= count && !sink.Full(); ++i) {
            lua_rawgeti(L, v, static_cast<int>(i));
            EncodeValue(L, field, lua_gettop(L), sink);
            lua_pop(L, 1);
        }
        return;
    }
    EncodeValue(L, field, v, sink);
}

template <class Sink>
void EncodeTable(Walk& walk, const Descriptor* descriptor, int t, Sink& sink, int depth)
{
    lua_State* L = walk.L;
    if (!lua_checkstack(L, kStackPerLevel)) {
        walk.tooDeep = true;
        return;
    }
    // Field lookups take a std::string; reusing one keeps the walk free of allocations.
    thread_local std::string key;
    lua_pushnil(L);
    while (lua_next(L, t)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            size_t size = 0;
            const char* text = lua_tolstring(L, -2, &size);
            key.assign(text, size);
            if (const FieldDescriptor* field = descriptor->FindFieldByName(key))
                EncodeField(walk, field, lua_gettop(L), sink, depth);
        }
        lua_pop(L, 1);
        if (walk.error || sink.Full()) {
            lua_pop(L, 1);
            return;
        }
    }
}

int TopIndex(lua_State* L, int index)
{
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Sizes the table at t: false with the error set for a malformed table.
size_t CountTable(Walk& walk, const Descriptor* descriptor, int t)
{
    Counter counter;
    EncodeTable(walk, descriptor, t, counter, 0);
    return counter.Size();
}

bool WriteTable(Walk& walk, const Descriptor* descriptor, int t, CodedOutputStream* output)
{
    Writer writer(output);
    EncodeTable(walk, descriptor, t, writer, 0);
    if (walk.tooDeep)
        LogPrintf(LOG_MAIN, LOG_ERR, "%s: tables nested deeper than %d levels are left out",
                  descriptor->name().c_str(), CMessageParse::kMaxNesting);
    return !walk.error && !output->HadError();
}

}  // namespace

uint32_t GetMessageContextSize(lua_State* L, const Descriptor* descriptor, const char** scriptError)
{
    if (scriptError) *scriptError = nullptr;
    if (!L || !descriptor || lua_gettop(L) < 1 || !lua_istable(L, -1))
        return 0;
    Walk walk{L};
    const size_t size = CountTable(walk, descriptor, lua_gettop(L));
    if (scriptError) *scriptError = walk.error;
    return static_cast<uint32_t>(size);
}

bool SetMessageContext(lua_State* L, const Descriptor* descriptor, CodedOutputStream* output,
                       const char** scriptError)
{
    if (scriptError) *scriptError = nullptr;
    if (!L || !descriptor || !output || lua_gettop(L) < 1 || !lua_istable(L, -1))
        return false;
    const int t = lua_gettop(L);
    Walk sizing{L};
    const size_t size = CountTable(sizing, descriptor, t);
    if (sizing.error || size > kCountCap) {
        if (scriptError) *scriptError = sizing.error;
        return false;
    }
    Walk walk{L};
    return WriteTable(walk, descriptor, t, output);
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
    ref_ptr<NetworkEventArgs> holder = NewNetworkEventArgs(id);
    if (!holder) {
        LogPrintf(LOG_MAIN, LOG_ERR, "uType:%d no this type", id);
        return TableFrameResult::UnknownId;
    }
    const Descriptor* descriptor = holder->mObject->GetDescriptor();
    if (!descriptor) {
        LogPrintf(LOG_MAIN, LOG_ERR, "args->mObject->GetDescriptor null");
        return TableFrameResult::NoDescriptor;
    }
    // The size and the encoding both work on the table at the stack top.
    lua_pushvalue(L, t);
    const char* error = nullptr;
    const uint32_t size = GetMessageContextSize(L, descriptor, &error);
    if (error) {
        lua_pop(L, 1);
        lua_pushstring(L, error);
        return TableFrameResult::ScriptError;
    }
    if (size + kFrameHeaderSize > static_cast<uint32_t>(kMaxFrameSize)) {
        lua_pop(L, 1);
        LogPrintf(LOG_MAIN, LOG_ERR, "uType:%d encoded table exceeds a %d-byte frame", id, kMaxFrameSize);
        return TableFrameResult::TooLarge;
    }
    holder->ClearBuffer();
    const auto length = static_cast<uint16_t>(size + kFrameHeaderSize);
    WriteFrameHeader(std::span<uint8_t>(holder->m_buffer, kFrameHeaderSize), FrameHeader{length, id});
    bool written = false;
    {
        google::protobuf::io::ArrayOutputStream array(holder->m_buffer + kFrameHeaderSize, static_cast<int>(size));
        CodedOutputStream output(&array);
        written = SetMessageContext(L, descriptor, &output);
        output.Trim();
        written = written && !output.HadError() && output.ByteCount() == static_cast<int64_t>(size);
    }
    lua_pop(L, 1);
    if (!written) {
        holder->ClearBuffer();
        LogPrintf(LOG_MAIN, LOG_ERR, "uType:%d encoded table does not match its size", id);
        return TableFrameResult::StreamError;
    }
    holder->m_nId = id;
    holder->m_nLength = length;
    args = std::move(holder);
    return TableFrameResult::Encoded;
}
