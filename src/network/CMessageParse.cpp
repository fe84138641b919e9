#include "network/CMessageParse.h"

#include <atomic>
#include <cstring>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include "luaex_table.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::internal::WireFormatLite;
using google::protobuf::io::CodedInputStream;

std::atomic<CMessageParse*> g_pWorldParse{nullptr};

// Stack slots one level of decoding may hold at once: its table, a list, a key and a value.
constexpr int kStackPerLevel = 6;

enum class Ending {
    Input,     // the payload (or the enclosing message's length) ended cleanly
    EndGroup,  // an end-group tag was read
    Fault,     // unreadable or cut-off bytes, or nesting too deep: decoding stops everywhere
};

bool ExpectedWireType(const FieldDescriptor* field, WireFormatLite::WireType wireType)
{
    const auto expected = WireFormatLite::WireTypeForFieldType(
        static_cast<WireFormatLite::FieldType>(field->type()));
    return wireType == expected;
}

bool IsPackable(const FieldDescriptor* field)
{
    return field->is_repeated() && field->is_packable();
}

void StoreNumber(lua_State* L, const FieldDescriptor* field, double value)
{
    if (field->is_repeated())
        luaex_setfield_repeated_number(L, field->name().c_str(), value);
    else
        luaex_setfield_number(L, field->name().c_str(), value);
}

void StoreBoolean(lua_State* L, const FieldDescriptor* field, bool value)
{
    if (field->is_repeated())
        luaex_setfield_repeated_boolean(L, field->name().c_str(), value);
    else
        luaex_setfield_boolean(L, field->name().c_str(), value);
}

float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

double DoubleFromBits(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Reads one scalar (any type but string, message and group) and stores it; false when its
// bytes cannot be read.
bool ReadScalar(lua_State* L, CodedInputStream* in, const FieldDescriptor* field)
{
    uint32_t v32 = 0;
    uint64_t v64 = 0;
    switch (field->type()) {
    case FieldDescriptor::TYPE_UINT32:
        if (!in->ReadVarint32(&v32)) return false;
        StoreNumber(L, field, v32);
        return true;
    case FieldDescriptor::TYPE_INT32:
    case FieldDescriptor::TYPE_ENUM:
        // A negative value arrives sign-extended to ten bytes; its low 32 bits are the value.
        if (!in->ReadVarint32(&v32)) return false;
        StoreNumber(L, field, static_cast<int32_t>(v32));
        return true;
    case FieldDescriptor::TYPE_SINT32:
        if (!in->ReadVarint32(&v32)) return false;
        StoreNumber(L, field, WireFormatLite::ZigZagDecode32(v32));
        return true;
    case FieldDescriptor::TYPE_UINT64:
        if (!in->ReadVarint64(&v64)) return false;
        StoreNumber(L, field, static_cast<double>(v64));
        return true;
    case FieldDescriptor::TYPE_INT64:
        if (!in->ReadVarint64(&v64)) return false;
        StoreNumber(L, field, static_cast<double>(static_cast<int64_t>(v64)));
        return true;
    case FieldDescriptor::TYPE_SINT64:
        if (!in->ReadVarint64(&v64)) return false;
        StoreNumber(L, field, static_cast<double>(WireFormatLite::ZigZagDecode64(v64)));
        return true;
    case FieldDescriptor::TYPE_BOOL:
        if (!in->ReadVarint64(&v64)) return false;
        StoreBoolean(L, field, v64 != 0);
        return true;
    case FieldDescriptor::TYPE_FIXED32:
        if (!in->ReadLittleEndian32(&v32)) return false;
        StoreNumber(L, field, v32);
        return true;
    case FieldDescriptor::TYPE_SFIXED32:
        if (!in->ReadLittleEndian32(&v32)) return false;
        StoreNumber(L, field, static_cast<int32_t>(v32));
        return true;
    case FieldDescriptor::TYPE_FLOAT:
        if (!in->ReadLittleEndian32(&v32)) return false;
        StoreNumber(L, field, FloatFromBits(v32));
        return true;
    case FieldDescriptor::TYPE_FIXED64:
        if (!in->ReadLittleEndian64(&v64)) return false;
        StoreNumber(L, field, static_cast<double>(v64));
        return true;
    case FieldDescriptor::TYPE_SFIXED64:
        if (!in->ReadLittleEndian64(&v64)) return false;
        StoreNumber(L, field, static_cast<double>(static_cast<int64_t>(v64)));
        return true;
    case FieldDescriptor::TYPE_DOUBLE:
        if (!in->ReadLittleEndian64(&v64)) return false;
        StoreNumber(L, field, DoubleFromBits(v64));
        return true;
    default:
        return false;
    }
}

bool ReadText(lua_State* L, CodedInputStream* in, const FieldDescriptor* field)
{
    uint32_t length = 0;
    if (!in->ReadVarint32(&length))
        return false;
    const void* data = nullptr;
    int available = 0;
    std::string copy;
    const char* text = nullptr;
    // Array streams hold the whole payload in one buffer: take the bytes in place.
    if (in->GetDirectBufferPointer(&data, &available) && available >= 0 &&
        length <= static_cast<uint32_t>(available)) {
        text = static_cast<const char*>(data);
        in->Skip(static_cast<int>(length));
    } else {
        if (length > static_cast<uint32_t>(INT32_MAX) || !in->ReadString(&copy, static_cast<int>(length)))
            return false;
        text = copy.data();
    }
    if (field->is_repeated())
        luaex_setfield_repeated_string(L, field->name().c_str(), text, length);
    else
        luaex_setfield_string(L, field->name().c_str(), text, length);
    return true;
}

// A repeated scalar sent packed: one length-delimited run of values.
bool ReadPacked(lua_State* L, CodedInputStream* in, const FieldDescriptor* field)
{
    uint32_t length = 0;
    if (!in->ReadVarint32(&length) || length > static_cast<uint32_t>(INT32_MAX))
        return false;
    const CodedInputStream::Limit limit = in->PushLimit(static_cast<int>(length));
    bool ok = true;
    while (ok && in->BytesUntilLimit() > 0)
        ok = ReadScalar(L, in, field);
    in->PopLimit(limit);
    return ok;
}

Ending DecodeFields(lua_State* L, const Descriptor* descriptor, CodedInputStream* in, int depth);

// Decodes a nested message or group into a new table and stores it in the table on the stack
// top. What was read is stored even when the nested bytes end in a fault.
bool ReadNested(lua_State* L, CodedInputStream* in, const FieldDescriptor* field, int depth)
{
    const bool group = field->type() == FieldDescriptor::TYPE_GROUP;
    CodedInputStream::Limit limit = 0;
    if (!group) {
        uint32_t length = 0;
        if (!in->ReadVarint32(&length) || length > static_cast<uint32_t>(INT32_MAX))
            return false;
        limit = in->PushLimit(static_cast<int>(length));
    }
    if (depth + 1 > CMessageParse::kMaxNesting || !lua_checkstack(L, kStackPerLevel)) {
        if (!group) in->PopLimit(limit);
        return false;
    }
    lua_newtable(L);
    const Ending ending = DecodeFields(L, field->message_type(), in, depth + 1);
    bool ok = false;
    if (group) {
        ok = ending == Ending::EndGroup &&
             in->LastTagWas(WireFormatLite::MakeTag(field->number(), WireFormatLite::WIRETYPE_END_GROUP));
    } else {
        // Ending before the length was used up means the payload was cut inside the message.
        ok = ending == Ending::Input && in->BytesUntilLimit() == 0;
        in->PopLimit(limit);
    }
    if (field->is_repeated())
        luaex_setfield_repeated_messgetype(L, field->name().c_str());
    else
        luaex_setfield(L, field->name().c_str());
    return ok;
}

Ending DecodeFields(lua_State* L, const Descriptor* descriptor, CodedInputStream* in, int depth)
{
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor* field = descriptor->field(i);
        if (field->is_repeated())
            luaex_setfield_emptylist(L, field->name().c_str());
    }
    for (;;) {
        const uint32_t tag = in->ReadTag();
        if (tag == 0)
            return in->ConsumedEntireMessage() ? Ending::Input : Ending::Fault;
        const auto wireType = WireFormatLite::GetTagWireType(tag);
        if (wireType == WireFormatLite::WIRETYPE_END_GROUP)
            return Ending::EndGroup;
        const FieldDescriptor* field = descriptor->FindFieldByNumber(WireFormatLite::GetTagFieldNumber(tag));
        bool ok = true;
        if (!field) {
            ok = WireFormatLite::SkipField(in, tag);
        } else if (ExpectedWireType(field, wireType)) {
            switch (field->type()) {
            case FieldDescriptor::TYPE_STRING:
            case FieldDescriptor::TYPE_BYTES:
                ok = ReadText(L, in, field);
                break;
            case FieldDescriptor::TYPE_MESSAGE:
            case FieldDescriptor::TYPE_GROUP:
                ok = ReadNested(L, in, field, depth);
                break;
            default:
                ok = ReadScalar(L, in, field);
                break;
            }
        } else if (IsPackable(field) && wireType == WireFormatLite::WIRETYPE_LENGTH_DELIMITED) {
            ok = ReadPacked(L, in, field);
        } else {
            ok = WireFormatLite::SkipField(in, tag);
        }
        if (!ok)
            return Ending::Fault;
    }
}

}  // namespace

void CMessageParse::DecodeToLuaTable(lua_State* L, const Descriptor* descriptor, CodedInputStream* input)
{
    if (!L || !descriptor || !input || lua_gettop(L) < 1 || !lua_istable(L, -1) ||
        !lua_checkstack(L, kStackPerLevel))
        return;
    DecodeFields(L, descriptor, input, 0);
}

void CMessageParse::PushPayloadTable(lua_State* L, const Descriptor* descriptor, const uint8_t* payload,
                                     int size)
{
    lua_newtable(L);
    if (!payload || size < 0)
        size = 0;
    CodedInputStream input(payload, size);
    DecodeToLuaTable(L, descriptor, &input);
}

CMessageParse* WorldMessageParse()
{
    return g_pWorldParse.load(std::memory_order_acquire);
}

void SetWorldMessageParse(CMessageParse* parse)
{
    g_pWorldParse.store(parse, std::memory_order_release);
}
