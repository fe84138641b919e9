#include "network/CMessageParse.h"

#include <atomic>
#include <cstring>
#include <string>

#include <iterator>
#include <vector>

#include <google/protobuf/io/coded_stream.h>

#include "luaex.h"
#include "network/WirePlan.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::io::CodedInputStream;

std::atomic<CMessageParse*> g_pWorldParse{nullptr};

// Stack slots one level of decoding may hold at once besides its lists: its table, a key, a
// value and a nested table.
constexpr int kStackPerLevel = 6;
// Nested groups skipped as unknown fields may go this deep, as the wire library allows.
constexpr int kMaxSkipDepth = 100;

constexpr uint32_t kWireVarint = 0;
constexpr uint32_t kWireFixed64 = 1;
constexpr uint32_t kWireLengthDelimited = 2;
constexpr uint32_t kWireStartGroup = 3;
constexpr uint32_t kWireEndGroup = 4;
constexpr uint32_t kWireFixed32 = 5;

enum class Ending {
    Input,     // the payload (or the enclosing message's length) ended cleanly
    EndGroup,  // an end-group tag was read
    Fault,     // unreadable or cut-off bytes, or nesting too deep: decoding stops everywhere
};

// The bytes still to read at one level.
struct Reader {
    const uint8_t* p;
    const uint8_t* end;

    size_t Left() const { return static_cast<size_t>(end - p); }

    bool Varint64(uint64_t& value)
    {
        uint64_t result = 0;
        for (int shift = 0; shift < 70 && p < end; shift += 7) {
            const uint8_t byte = *p++;
            result |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if (byte < 0x80) {
                value = result;
                return true;
            }
        }
        return false;  // cut off, or longer than ten bytes
    }
    bool Varint32(uint32_t& value)
    {
        if (p < end && *p < 0x80) {  // most values and tags are one byte
            value = *p++;
            return true;
        }
        uint64_t wide = 0;
        if (!Varint64(wide))
            return false;
        value = static_cast<uint32_t>(wide);
        return true;
    }
    bool Fixed32(uint32_t& value)
    {
        if (Left() < 4)
            return false;
        std::memcpy(&value, p, 4);
        p += 4;
        return true;
    }
    bool Fixed64(uint64_t& value)
    {
        if (Left() < 8)
            return false;
        std::memcpy(&value, p, 8);
        p += 8;
        return true;
    }
    bool Skip(size_t n)
    {
        if (Left() < n)
            return false;
        p += n;
        return true;
    }
    // A length prefix; a length past the end still counts, the caller tells a cut-off part.
    bool Length(uint32_t& length) { return Varint32(length) && length <= static_cast<uint32_t>(INT32_MAX); }
};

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

// Skips one field of an unknown number or an unmapped wire type.
bool SkipField(Reader& in, uint32_t tag, int depth)
{
    uint64_t v64 = 0;
    uint32_t v32 = 0;
    if ((tag >> 3) == 0)
        return false;  // field number 0 is no field: the bytes are not a message
    switch (tag & 7) {
    case kWireVarint: return in.Varint64(v64);
    case kWireFixed64: return in.Skip(8);
    case kWireLengthDelimited: return in.Length(v32) && in.Skip(v32);
    case kWireFixed32: return in.Skip(4);
    case kWireStartGroup:
        if (depth >= kMaxSkipDepth)
            return false;
        for (;;) {
            uint32_t inner = 0;
            if (in.p == in.end || !in.Varint32(inner) || inner == 0)
                return false;
            if ((inner & 7) == kWireEndGroup)
                return (inner >> 3) == (tag >> 3);
            if (!SkipField(in, inner, depth + 1))
                return false;
        }
    default: return false;
    }
}

// Pushes one scalar (any kind but text, message and group); false when its bytes cannot be read.
bool PushScalar(lua_State* L, Reader& in, WireKind kind)
{
    uint32_t v32 = 0;
    uint64_t v64 = 0;
    switch (kind) {
    case WireKind::UInt32:
        if (!in.Varint32(v32)) return false;
        lua_pushnumber(L, v32);
        return true;
    case WireKind::Int32:
        // A negative value arrives sign-extended to ten bytes; its low 32 bits are the value.
        if (!in.Varint32(v32)) return false;
        lua_pushnumber(L, static_cast<int32_t>(v32));
        return true;
    case WireKind::SInt32:
        if (!in.Varint32(v32)) return false;
        lua_pushnumber(L, static_cast<int32_t>((v32 >> 1) ^ (~(v32 & 1) + 1)));
        return true;
    case WireKind::UInt64:
        if (!in.Varint64(v64)) return false;
        lua_pushnumber(L, static_cast<double>(v64));
        return true;
    case WireKind::Int64:
        if (!in.Varint64(v64)) return false;
        lua_pushnumber(L, static_cast<double>(static_cast<int64_t>(v64)));
        return true;
    case WireKind::SInt64:
        if (!in.Varint64(v64)) return false;
        lua_pushnumber(L, static_cast<double>(static_cast<int64_t>((v64 >> 1) ^ (~(v64 & 1) + 1))));
        return true;
    case WireKind::Bool:
        if (!in.Varint64(v64)) return false;
        lua_pushboolean(L, v64 != 0);
        return true;
    case WireKind::Fixed32:
        if (!in.Fixed32(v32)) return false;
        lua_pushnumber(L, v32);
        return true;
    case WireKind::SFixed32:
        if (!in.Fixed32(v32)) return false;
        lua_pushnumber(L, static_cast<int32_t>(v32));
        return true;
    case WireKind::Float:
        if (!in.Fixed32(v32)) return false;
        lua_pushnumber(L, FloatFromBits(v32));
        return true;
    case WireKind::Fixed64:
        if (!in.Fixed64(v64)) return false;
        lua_pushnumber(L, static_cast<double>(v64));
        return true;
    case WireKind::SFixed64:
        if (!in.Fixed64(v64)) return false;
        lua_pushnumber(L, static_cast<double>(static_cast<int64_t>(v64)));
        return true;
    case WireKind::Double:
        if (!in.Fixed64(v64)) return false;
        lua_pushnumber(L, DoubleFromBits(v64));
        return true;
    default:
        return false;
    }
}

bool PushText(lua_State* L, Reader& in)
{
    uint32_t length = 0;
    if (!in.Length(length) || length > in.Left())
        return false;
    lua_pushlstring(L, reinterpret_cast<const char*>(in.p), length);
    in.p += length;
    return true;
}

// One level being decoded: its table, its lists (on the stack right above the table, in the
// descriptor's order of the repeated fields) and their element counts.
struct Level {
    lua_State* L;
    int keys;   // the state's key table
    int table;  // this level's table
    int lists;  // the first list's index
    int* counts;
};

// A non-repeated field's key goes on the stack before its value, so the store needs no shuffle.
void OpenStore(const Level& level, const FieldPlan& field)
{
    if (!field.repeated)
        PushKey(level.L, level.keys, field);
}

// Stores the value on the stack top as the field's occurrence; ok false drops the opened key.
bool CloseStore(const Level& level, const FieldPlan& field, bool ok)
{
    if (field.repeated) {
        if (ok)
            lua_rawseti(level.L, level.lists + field.list, ++level.counts[field.list]);
    } else if (ok) {
        lua_rawset(level.L, level.table);
    } else {
        lua_pop(level.L, 1);
    }
    return ok;
}

Ending DecodeLevel(lua_State* L, int keys, const MessagePlan& plan, Reader& in, int depth, uint32_t& endTag,
                   bool makeTable);

// A repeated scalar sent packed: one length-delimited run of values.
bool ReadPacked(const Level& level, Reader& in, const FieldPlan& field)
{
    uint32_t length = 0;
    if (!in.Length(length))
        return false;
    const bool cut = length > in.Left();
    Reader run{in.p, cut ? in.end : in.p + length};
    bool ok = true;
    while (ok && run.p < run.end)
        ok = PushScalar(level.L, run, field.kind) && CloseStore(level, field, true);
    in.p = run.p;
    return ok && !cut;
}

// Decodes a nested message or group into a new table and stores it. What was read is stored
// even when the nested bytes end in a fault.
bool ReadNested(const Level& level, Reader& in, const FieldPlan& field, int depth)
{
    lua_State* L = level.L;
    const bool group = field.kind == WireKind::Group;
    Reader inner = in;
    bool cut = false;
    if (!group) {
        uint32_t length = 0;
        if (!in.Length(length))
            return false;
        cut = length > in.Left();
        inner = Reader{in.p, cut ? in.end : in.p + length};
    }
    const MessagePlan& nested = *field.nested;
    if (depth + 1 > CMessageParse::kMaxNesting ||
        !lua_checkstack(L, static_cast<int>(nested.lists.size()) + kStackPerLevel))
        return false;
    if (!field.repeated)
        PushKey(L, level.keys, field);
    uint32_t endTag = 0;
    const Ending ending = DecodeLevel(L, level.keys, nested, inner, depth + 1, endTag, true);
    if (field.repeated)
        lua_rawseti(L, level.lists + field.list, ++level.counts[field.list]);
    else
        lua_rawset(L, level.table);
    in.p = inner.p;
    if (group)
        return ending == Ending::EndGroup && (endTag >> 3) == field.number;
    // Ending before the length was used up means the payload was cut inside the message.
    return ending == Ending::Input && !cut;
}

bool ReadField(const Level& level, Reader& in, const FieldPlan& field, uint32_t wireType, int depth)
{
    if (wireType != field.wireType) {
        if (field.packable && wireType == kWireLengthDelimited)
            return ReadPacked(level, in, field);
        return SkipField(in, (field.number << 3) | wireType, 0);
    }
    switch (field.kind) {
    case WireKind::Text:
        OpenStore(level, field);
        return CloseStore(level, field, PushText(level.L, in));
    case WireKind::Message:
    case WireKind::Group:
        return ReadNested(level, in, field, depth);
    case WireKind::Other:
        return SkipField(in, field.tag, 0);
    default:
        OpenStore(level, field);
        return CloseStore(level, field, PushScalar(level.L, in, field.kind));
    }
}

// How many elements each list of a level will hold and how many other fields it has, read
// ahead from its bytes so that its tables are made at their final size. A fault ends the count
// where it is: the sizes are a hint, the decoding itself judges the bytes.
size_t CountLevel(const MessagePlan& plan, Reader in, int* listSizes)
{
    bool seenSmall[64] = {};
    std::vector<bool> seenLarge;
    const bool small = plan.fields.size() <= std::size(seenSmall);
    if (!small)
        seenLarge.assign(plan.fields.size(), false);
    size_t others = 0;
    while (in.p < in.end) {
        uint32_t tag = 0;
        if (!in.Varint32(tag) || tag == 0 || (tag & 7) == kWireEndGroup)
            break;
        const FieldPlan* field = plan.Find(tag >> 3);
        const uint32_t wireType = tag & 7;
        if (field && field->repeated) {
            if (field->packable && wireType == kWireLengthDelimited && wireType != field->wireType) {
                uint32_t length = 0;
                if (!in.Length(length) || length > in.Left())
                    break;
                const uint8_t* runEnd = in.p + length;
                if (field->wireType == kWireFixed32)
                    listSizes[field->list] += static_cast<int>(length / 4);
                else if (field->wireType == kWireFixed64)
                    listSizes[field->list] += static_cast<int>(length / 8);
                else
                    for (const uint8_t* b = in.p; b < runEnd; ++b)
                        listSizes[field->list] += *b < 0x80;
                in.p = runEnd;
                continue;
            }
            if (wireType == field->wireType)
                ++listSizes[field->list];
        } else if (field && wireType == field->wireType) {
            const size_t index = static_cast<size_t>(field - plan.fields.data());
            if (small && !seenSmall[index]) {
                seenSmall[index] = true;
                ++others;
            } else if (!small && !seenLarge[index]) {
                seenLarge[index] = true;
                ++others;
            }
        }
        if (!SkipField(in, tag, 0))
            break;
    }
    return others;
}

// Fills the table on the stack top from the reader, or with makeTable a new table left on the
// stack top, made at its final size.
Ending DecodeLevel(lua_State* L, int keys, const MessagePlan& plan, Reader& in, int depth, uint32_t& endTag,
                   bool makeTable)
{
    const size_t listCount = plan.lists.size();
    int smallCounts[2 * 16] = {};
    std::vector<int> largeCounts;
    int* counts = smallCounts;
    if (listCount > std::size(smallCounts) / 2) {
        largeCounts.assign(2 * listCount, 0);
        counts = largeCounts.data();
    }
    int* sizes = counts + listCount;
    const size_t others = CountLevel(plan, in, sizes);
    if (makeTable)
        lua_createtable(L, 0, static_cast<int>(others + listCount));
    const int table = lua_gettop(L);
    // Every repeated field is present as a list, even when the wire holds none of it.
    for (size_t r = 0; r < listCount; ++r) {
        const int index = plan.lists[r];
        lua_createtable(L, sizes[r], 1);
        PushKey(L, keys, plan.fields[static_cast<size_t>(index)]);
        lua_pushvalue(L, -2);
        lua_rawset(L, table);
    }
    const Level level{L, keys, table, table + 1, counts};
    Ending ending = Ending::Fault;
    for (;;) {
        if (in.p == in.end) {
            ending = Ending::Input;
            break;
        }
        uint32_t tag = 0;
        if (!in.Varint32(tag) || tag == 0)
            break;
        const uint32_t wireType = tag & 7;
        if (wireType == kWireEndGroup) {
            endTag = tag;
            ending = Ending::EndGroup;
            break;
        }
        const FieldPlan* field = plan.Find(tag >> 3);
        const bool ok = field ? ReadField(level, in, *field, wireType, depth) : SkipField(in, tag, 0);
        if (!ok)
            break;
    }
    // Each list's count is written once, when the level is done.
    for (size_t r = 0; r < listCount; ++r) {
        PushCountKey(L, keys);
        lua_pushinteger(L, counts[r]);
        lua_rawset(L, level.lists + static_cast<int>(r));
    }
    lua_settop(L, table);
    return ending;
}

// Decodes into the table on the stack top, or with makeTable into a new one pushed.
void DecodeBytes(lua_State* L, const Descriptor* descriptor, const uint8_t* data, size_t size, bool makeTable)
{
    const MessagePlan* plan = PlanFor(descriptor);
    if (!plan || !lua_checkstack(L, static_cast<int>(plan->lists.size()) + kStackPerLevel + 1)) {
        if (makeTable)
            lua_newtable(L);
        return;
    }
    const int top = lua_gettop(L);
    const int keys = PushKeyTable(L);
    if (!makeTable)
        lua_pushvalue(L, top);  // the level works on the stack top
    Reader in{data, data + size};
    uint32_t endTag = 0;
    DecodeLevel(L, keys, *plan, in, 0, endTag, makeTable);
    if (makeTable)
        lua_replace(L, keys);
    lua_settop(L, makeTable ? top + 1 : top);
}

}  // namespace

void CMessageParse::DecodeToLuaTable(lua_State* L, const Descriptor* descriptor, CodedInputStream* input)
{
    if (!L || !descriptor || !input || lua_gettop(L) < 1 || !lua_istable(L, -1))
        return;
    // The decoder works on contiguous bytes: an array stream's are taken in place, any other
    // stream's are gathered first.
    const void* data = nullptr;
    int size = 0;
    std::string gathered;
    while (input->GetDirectBufferPointer(&data, &size) && size > 0) {
        gathered.append(static_cast<const char*>(data), static_cast<size_t>(size));
        input->Skip(size);
    }
    DecodeBytes(L, descriptor, reinterpret_cast<const uint8_t*>(gathered.data()), gathered.size(), false);
}

void CMessageParse::PushPayloadTable(lua_State* L, const Descriptor* descriptor, const uint8_t* payload,
                                     int size)
{
    if (!L)
        return;
    if (!payload || size < 0)
        size = 0;
    DecodeBytes(L, descriptor, payload, static_cast<size_t>(size), true);
}

CMessageParse* WorldMessageParse()
{
    return g_pWorldParse.load(std::memory_order_acquire);
}

void SetWorldMessageParse(CMessageParse* parse)
{
    g_pWorldParse.store(parse, std::memory_order_release);
}
