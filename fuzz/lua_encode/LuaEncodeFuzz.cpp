// The encoder of script tables into battle messages, as a script's SendProtoBufMsg builds the
// frame. Input: a little-endian 16-bit message id (one the id table decodes, else taken
// modulo their count), then a program that builds the table: field names of the message (or of the nested
// message below a list), other keys, numbers of every size, texts, booleans, lists and plain
// tables, nested past the codec's limit. The encoder's bytes must parse with the wire library,
// be as long as the size query counts, and survive the codec's round trip.
#include <cstdint>
#include <cstring>
#include <string>

#include <google/protobuf/descriptor.h>

#include "FuzzHarness.h"
#include "FuzzWire.h"
#include "FuzzWorld.h"
#include "luaex.h"
#include "network/CMessageParse.h"
#include "network/message/MsgIdTable.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

constexpr int kMaxDepth = CMessageParse::kMaxNesting + 6;

void PushKey(lua_State* L, fuzz::InputReader& in, const Descriptor* d, const FieldDescriptor*& field)
{
    field = nullptr;
    const uint8_t how = in.Byte();
    if ((how & 0xC0) == 0xC0 || d->field_count() == 0) {
        if (how & 1)
            lua_pushnumber(L, static_cast<double>(in.Byte() % 8));
        else {
            const std::string_view name = in.Take(in.Byte() % 12);
            lua_pushlstring(L, name.data(), name.size());
        }
        return;
    }
    field = d->field(static_cast<int>(in.Byte() % static_cast<unsigned>(d->field_count())));
    lua_pushstring(L, field->name().c_str());
}

void PushTable(lua_State* L, fuzz::InputReader& in, const Descriptor* d, int depth);

void PushValue(lua_State* L, fuzz::InputReader& in, const Descriptor* d, const FieldDescriptor* field, int depth)
{
    const Descriptor* nested = field && field->message_type() ? field->message_type() : d;
    switch (in.Byte() % 9) {
    case 0: lua_pushnumber(L, static_cast<double>(static_cast<int32_t>(in.U32()))); break;
    case 1: {
        const uint64_t bits = static_cast<uint64_t>(in.U32()) | static_cast<uint64_t>(in.U32()) << 32;
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        lua_pushnumber(L, value);
        break;
    }
    case 2: {
        const std::string_view text = in.Take(in.Byte() % 40);
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    case 3: lua_pushboolean(L, in.Bool()); break;
    case 4:
    case 5: {  // a list of tables: the occurrences of an embedded message or group
        lua_newtable(L);
        const int count = in.Byte() % 4;
        for (int i = 1; i <= count && depth < kMaxDepth; ++i) {
            PushTable(L, in, nested, depth + 1);
            lua_rawseti(L, -2, i);
        }
        break;
    }
    case 6: {  // a list of values
        lua_newtable(L);
        const int count = in.Byte() % 6;
        for (int i = 1; i <= count; ++i) {
            lua_pushnumber(L, static_cast<double>(static_cast<int16_t>(in.U16())));
            lua_rawseti(L, -2, i);
        }
        break;
    }
    case 7:
        if (depth < kMaxDepth) PushTable(L, in, nested, depth + 1);
        else lua_pushnil(L);
        break;
    default: lua_pushnumber(L, static_cast<double>(in.U32()) * 1e9); break;
    }
}

void PushTable(lua_State* L, fuzz::InputReader& in, const Descriptor* d, int depth)
{
    if (!lua_checkstack(L, 8)) fuzz::Finding("no stack room to build the table");
    lua_newtable(L);
    const int entries = in.Byte() % 8;
    for (int i = 0; i < entries && in.Left() > 0; ++i) {
        const FieldDescriptor* field = nullptr;
        PushKey(L, in, d, field);
        PushValue(L, in, d, field, depth);
        if (lua_isnil(L, -2) || lua_isnil(L, -1)) {
            lua_pop(L, 2);
            continue;
        }
        lua_rawset(L, -3);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartHarness();
    fuzz::StartScriptWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run(size);
    lua_State* L = fuzz::StartScriptWorld();
    const int top = lua_gettop(L);
    fuzz::InputReader in(data, size);
    const uint16_t id = fuzz::PickDecodedId(in.U16());
    PushTable(L, in, FindWireDescriptor(id), 0);
    std::string payload;
    if (fuzz::EncodeTop(L, id, payload)) fuzz::CheckRoundTrip(L, id, payload);
    lua_settop(L, top);
    return 0;
}
