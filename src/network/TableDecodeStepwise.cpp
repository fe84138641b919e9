// The stepwise decoder: each level's sizes are read ahead from its bytes, its tables made at
// those sizes, then its fields read and stored one by one. Malformed or cut-off bytes end the
// decoding everywhere, leaving what was read before them.
#include <iterator>
#include <vector>

#include "luaex.h"
#include "network/CMessageParse.h"
#include "network/TableDecoding.h"
#include "network/WireReader.h"

namespace {

enum class Ending {
    Input,     // the payload (or the enclosing message's length) ended cleanly
    EndGroup,  // an end-group tag was read
    Fault,     // unreadable or cut-off bytes, or nesting too deep: decoding stops everywhere
};

// Pushes one scalar (any kind but text, message and group); false when its bytes cannot be read.
bool PushScalar(lua_State* L, WireReader& in, WireKind kind)
{
    double number = 0;
    if (!ReadWireScalar(in, kind, number))
        return false;
    if (kind == WireKind::Bool)
        lua_pushboolean(L, number != 0);
    else
        lua_pushnumber(L, number);
    return true;
}

bool PushText(lua_State* L, WireReader& in)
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

Ending DecodeLevel(lua_State* L, int keys, const MessagePlan& plan, WireReader& in, int depth, uint32_t& endTag,
                   bool makeTable);

// A repeated scalar sent packed: one length-delimited run of values.
bool ReadPacked(const Level& level, WireReader& in, const FieldPlan& field)
{
    uint32_t length = 0;
    if (!in.Length(length))
        return false;
    const bool cut = length > in.Left();
    WireReader run{in.p, cut ? in.end : in.p + length};
    bool ok = true;
    while (ok && run.p < run.end)
        ok = PushScalar(level.L, run, field.kind) && CloseStore(level, field, true);
    in.p = run.p;
    return ok && !cut;
}

// Decodes a nested message or group into a new table and stores it. What was read is stored
// even when the nested bytes end in a fault.
bool ReadNested(const Level& level, WireReader& in, const FieldPlan& field, int depth)
{
    lua_State* L = level.L;
    const bool group = field.kind == WireKind::Group;
    WireReader inner = in;
    bool cut = false;
    if (!group) {
        uint32_t length = 0;
        if (!in.Length(length))
            return false;
        cut = length > in.Left();
        inner = WireReader{in.p, cut ? in.end : in.p + length};
    }
    const MessagePlan& nested = *field.nested;
    if (depth + 1 > CMessageParse::kMaxNesting ||
        !lua_checkstack(L, static_cast<int>(nested.lists.size()) + kDecodeStackPerLevel))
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

bool ReadField(const Level& level, WireReader& in, const FieldPlan& field, uint32_t wireType, int depth)
{
    if (wireType != field.wireType) {
        if (field.packable && wireType == kWireLengthDelimited)
            return ReadPacked(level, in, field);
        return SkipWireField(in, (field.number << 3) | wireType);
    }
    switch (field.kind) {
    case WireKind::Text:
        OpenStore(level, field);
        return CloseStore(level, field, PushText(level.L, in));
    case WireKind::Message:
    case WireKind::Group:
        return ReadNested(level, in, field, depth);
    case WireKind::Other:
        return SkipWireField(in, field.tag);
    default:
        OpenStore(level, field);
        return CloseStore(level, field, PushScalar(level.L, in, field.kind));
    }
}

// How many elements each list of a level will hold and how many other fields it has, read
// ahead from its bytes so that its tables are made at their final size. A fault ends the count
// where it is: the sizes are a hint, the decoding itself judges the bytes.
size_t CountLevel(const MessagePlan& plan, WireReader in, int* listSizes)
{
    SeenFields seen(plan.fields.size());
    size_t others = 0;
    while (in.p < in.end) {
        uint32_t tag = 0;
        if (!in.Varint32(tag) || tag == 0 || (tag & 7) == kWireEndGroup)
            break;
        const FieldPlan* field = plan.Find(tag >> 3);
        const uint32_t wireType = tag & 7;
        if (field && field->repeated && field->packable && wireType == kWireLengthDelimited &&
            wireType != field->wireType) {
            uint32_t length = 0;
            if (!in.Length(length) || length > in.Left())
                break;
            CountOccurrence(*field, wireType, in.p, length, listSizes, seen, others);
            in.p += length;
            continue;
        }
        if (field)
            CountOccurrence(*field, wireType, nullptr, 0, listSizes, seen, others);
        if (!SkipWireField(in, tag))
            break;
    }
    return others;
}

// Fills the table on the stack top from the reader, or with makeTable a new table left on the
// stack top, made at its final size.
Ending DecodeLevel(lua_State* L, int keys, const MessagePlan& plan, WireReader& in, int depth, uint32_t& endTag,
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
        const bool ok = field ? ReadField(level, in, *field, wireType, depth) : SkipWireField(in, tag);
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

}  // namespace

void DecodeTableStepwise(lua_State* L, int keys, const MessagePlan& plan, const uint8_t* data, size_t size,
                         bool makeTable)
{
    WireReader in{data, data + size};
    uint32_t endTag = 0;
    DecodeLevel(L, keys, plan, in, 0, endTag, makeTable);
}
