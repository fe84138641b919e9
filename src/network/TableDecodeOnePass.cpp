// The one-pass decoder: the payload is read once into a flat list of values (each scalar or text
// with its field, each nested level opened and closed) while every level's sizes are counted by
// the same rule the stepwise decoder reads ahead with; the tables are then built from the list
// in the stepwise decoder's order and at its sizes. Reading and building apart keep the building
// as tight as a hand-written table builder, and no level's bytes are read twice.
#include <algorithm>
#include <memory>

#include "luaex.h"
#include "network/CMessageParse.h"
#include "network/TableDecoding.h"
#include "network/WireReader.h"

namespace {

constexpr size_t kLargestOnePass = 64 * 1024;

// A list that keeps its first N elements in place (no heap for the messages of a frame) and
// moves to the heap beyond them. T is a plain record: elements are not initialised.
template <class T, size_t N>
class ScratchList {
public:
    ScratchList() {}
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;

    size_t Size() const { return m_nSize; }
    T& operator[](size_t i) { return m_pData[i]; }
    const T& operator[](size_t i) const { return m_pData[i]; }
    T& Add()
    {
        if (m_nSize == m_nCapacity)
            Grow(m_nCapacity * 2);
        return m_pData[m_nSize++];
    }

private:
    void Grow(size_t capacity)
    {
        std::unique_ptr<T[]> larger(new T[capacity]);
        std::copy(m_pData, m_pData + m_nSize, larger.get());
        m_pHeap = std::move(larger);
        m_pData = m_pHeap.get();
        m_nCapacity = capacity;
    }

    T m_aInline[N];
    std::unique_ptr<T[]> m_pHeap;
    T* m_pData = m_aInline;
    size_t m_nSize = 0;
    size_t m_nCapacity = N;
};

// One value read: a scalar (a boolean as 1 or 0) or a text of its field; the opening of a
// nested message or group (its field and its level); with no field, the end of a nested level.
struct Value {
    struct Text {
        uint32_t offset;  // into the payload
        uint32_t size;
    };
    const FieldPlan* field;
    union {
        double number;
        Text text;
        uint32_t level;
    };
};

// The sizes of one level's table and lists, as the stepwise decoder reads them ahead.
struct LevelSizes {
    const MessagePlan* plan;
    size_t others;     // keys besides the lists
    size_t firstSize;  // the first of its lists' sizes in the pass's size list
};

struct Pass {
    const uint8_t* base = nullptr;
    ScratchList<Value, 256> values;
    ScratchList<LevelSizes, 64> levels;  // in the order the levels open; the payload's is first
    ScratchList<int, 64> sizes;          // the lists' sizes, then, while building, their counts
    // The most stack room any nested level asks for when the stepwise decoder opens it, counted
    // from the top level's table; 0 without nested levels.
    int stack = 0;
};

void AddOpen(Pass& pass, const FieldPlan& field)
{
    Value& open = pass.values.Add();
    open.field = &field;
    open.level = static_cast<uint32_t>(pass.levels.Size());
}

void AddClose(Pass& pass) { pass.values.Add().field = nullptr; }

// The stack room the stepwise decoder asks for when it opens the field's nested level with the
// stack at height between (its table and lists, a key for a non-repeated field); returns where
// the nested table stands.
int OpenNested(Pass& pass, const FieldPlan& field, int between)
{
    pass.stack = std::max(pass.stack, between + static_cast<int>(field.nested->lists.size()) + kDecodeStackPerLevel);
    return between + (field.repeated ? 0 : 1) + 1;
}

// The position after the skipped field, or null when it cannot be skipped. The position goes
// in and out by value, so that the caller's stays in a register.
const uint8_t* SkipAt(const uint8_t* p, const uint8_t* end, uint32_t tag)
{
    WireReader in{p, end};
    return SkipWireField(in, tag) ? in.p : nullptr;
}

// The position after the scalar read into a new value, or null when it cannot be read.
template <WireKind Kind>
const uint8_t* AddScalar(Pass& pass, const uint8_t* p, const uint8_t* end, const FieldPlan* field)
{
    Value& value = pass.values.Add();
    value.field = field;
    WireReader in{p, end};
    return ReadWireScalar(in, Kind, value.number) ? in.p : nullptr;
}

// Reads one level (a group up to its end tag with groupNumber, else up to the reader's end)
// into the pass; false on any fault: cut-off or unreadable bytes, a wrong or missing end tag,
// nesting deeper than the limit. tableAt is where the level's table will stand on the stack,
// counted from the top level's table.
bool ReadLevel(Pass& pass, const MessagePlan& plan, WireReader& source, int depth, uint32_t groupNumber, int tableAt)
{
    const size_t levelIndex = pass.levels.Size();
    const size_t firstSize = pass.sizes.Size();
    const size_t listCount = plan.lists.size();
    LevelSizes& opened = pass.levels.Add();
    opened.plan = &plan;
    opened.others = 0;
    opened.firstSize = firstSize;
    for (size_t r = 0; r < listCount; ++r)
        pass.sizes.Add() = 0;
    // Between two fields the level holds its table and its lists; a nested level opens there.
    const int between = tableAt + static_cast<int>(listCount);
    SeenFields seen(plan.fields.size());
    size_t others = 0;
    // The plan's look-up by number, and the position as a plain pointer the loop can keep in a
    // register: a reader is made only around the calls that take one.
    const FieldPlan* const fields = plan.fields.data();
    const int16_t* const byNumber = plan.byNumber.data();
    const uint32_t indexed = static_cast<uint32_t>(plan.byNumber.size());
    const FieldPlan* const fieldsEnd = fields + plan.fields.size();
    const FieldPlan* expected = fields;
    const uint8_t* p = source.p;
    const uint8_t* const end = source.end;
    for (;;) {
        if (p == end) {
            if (groupNumber != 0)
                return false;  // a group ends with its end tag
            break;
        }
        uint32_t tag = *p;
        if (tag < 0x80) {
            ++p;
        } else {
            WireReader in{p, end};
            if (!in.Varint32(tag))
                return false;
            p = in.p;
        }
        if (tag == 0)
            return false;
        const uint32_t wireType = tag & 7;
        const uint32_t number = tag >> 3;
        if (wireType == kWireEndGroup) {
            if (groupNumber == 0 || number != groupNumber)
                return false;
            break;
        }
        // Senders write fields in number order, so the field after the last one is tried first;
        // its whole tag matching, so does its wire type.
        const FieldPlan* field = expected;
        if (field == fieldsEnd || tag != field->tag) {
            field = number < indexed ? (byNumber[number] < 0 ? nullptr : fields + byNumber[number]) : plan.Find(number);
            if (!field) {
                if (!(p = SkipAt(p, end, tag)))
                    return false;
                continue;
            }
        }
        expected = field + 1;
        if (tag != field->tag) {
            if (!field->packable || wireType != kWireLengthDelimited) {
                if (!(p = SkipAt(p, end, tag)))  // counts for nothing
                    return false;
                continue;
            }
            WireReader in{p, end};
            uint32_t length = 0;
            if (!in.Length(length) || length > in.Left())
                return false;
            CountOccurrence(*field, wireType, in.p, length, &pass.sizes[firstSize], seen, others);
            WireReader run{in.p, in.p + length};
            while (run.p < run.end) {
                Value& value = pass.values.Add();
                value.field = field;
                if (!ReadWireScalar(run, field->kind, value.number))
                    return false;
            }
            p = run.end;
            continue;
        }
        CountOccurrence(*field, wireType, nullptr, 0, field->repeated ? &pass.sizes[firstSize] : nullptr, seen, others);
        switch (field->kind) {
        case WireKind::Text: {
            WireReader in{p, end};
            uint32_t length = 0;
            if (!in.Length(length) || length > in.Left())
                return false;
            Value& value = pass.values.Add();
            value.field = field;
            value.text = Value::Text{static_cast<uint32_t>(in.p - pass.base), length};
            p = in.p + length;
            break;
        }
        case WireKind::Message: {
            WireReader in{p, end};
            uint32_t length = 0;
            if (!in.Length(length) || length > in.Left() || depth + 1 > CMessageParse::kMaxNesting)
                return false;
            AddOpen(pass, *field);
            WireReader inner{in.p, in.p + length};
            if (!ReadLevel(pass, *field->nested, inner, depth + 1, 0, OpenNested(pass, *field, between)))
                return false;
            p = inner.p;
            AddClose(pass);
            break;
        }
        case WireKind::Group: {
            if (depth + 1 > CMessageParse::kMaxNesting)
                return false;
            AddOpen(pass, *field);
            WireReader in{p, end};
            if (!ReadLevel(pass, *field->nested, in, depth + 1, number, OpenNested(pass, *field, between)))
                return false;
            p = in.p;
            AddClose(pass);
            break;
        }
        case WireKind::Other:
            if (!(p = SkipAt(p, end, field->tag)))
                return false;
            break;
        // Each scalar kind read by its own branch.
        case WireKind::UInt32: if (!(p = AddScalar<WireKind::UInt32>(pass, p, end, field))) return false; break;
        case WireKind::Int32: if (!(p = AddScalar<WireKind::Int32>(pass, p, end, field))) return false; break;
        case WireKind::SInt32: if (!(p = AddScalar<WireKind::SInt32>(pass, p, end, field))) return false; break;
        case WireKind::UInt64: if (!(p = AddScalar<WireKind::UInt64>(pass, p, end, field))) return false; break;
        case WireKind::Int64: if (!(p = AddScalar<WireKind::Int64>(pass, p, end, field))) return false; break;
        case WireKind::SInt64: if (!(p = AddScalar<WireKind::SInt64>(pass, p, end, field))) return false; break;
        case WireKind::Bool: if (!(p = AddScalar<WireKind::Bool>(pass, p, end, field))) return false; break;
        case WireKind::Fixed32: if (!(p = AddScalar<WireKind::Fixed32>(pass, p, end, field))) return false; break;
        case WireKind::SFixed32: if (!(p = AddScalar<WireKind::SFixed32>(pass, p, end, field))) return false; break;
        case WireKind::Float: if (!(p = AddScalar<WireKind::Float>(pass, p, end, field))) return false; break;
        case WireKind::Fixed64: if (!(p = AddScalar<WireKind::Fixed64>(pass, p, end, field))) return false; break;
        case WireKind::SFixed64: if (!(p = AddScalar<WireKind::SFixed64>(pass, p, end, field))) return false; break;
        case WireKind::Double: if (!(p = AddScalar<WireKind::Double>(pass, p, end, field))) return false; break;
        }
    }
    pass.levels[levelIndex].others = others;
    source.p = p;
    return true;
}

struct Build {
    lua_State* L;
    int keys;
    Pass& pass;
    size_t next;  // the next value to store
};

// Makes the level's table at the stack index table (or fills the one standing there) and stores
// its values up to the level's end, each table made, keyed and filled in the stepwise decoder's
// order; the table is left on the stack top.
void BuildLevel(Build& build, const LevelSizes& level, int table, bool makeTable)
{
    lua_State* L = build.L;
    Pass& pass = build.pass;
    const MessagePlan& plan = *level.plan;
    const size_t listCount = plan.lists.size();
    if (makeTable)
        lua_createtable(L, 0, static_cast<int>(level.others + listCount));
    // A list's size is used once, to make it; its slot then counts the elements stored.
    int* counts = listCount ? &pass.sizes[level.firstSize] : nullptr;
    for (size_t r = 0; r < listCount; ++r) {
        lua_createtable(L, counts[r], 1);
        counts[r] = 0;
        PushKey(L, build.keys, plan.fields[static_cast<size_t>(plan.lists[r])]);
        lua_pushvalue(L, -2);
        lua_rawset(L, table);
    }
    const int lists = table + 1;
    const size_t end = pass.values.Size();
    while (build.next < end) {
        const Value& value = pass.values[build.next++];
        const FieldPlan* field = value.field;
        if (!field)
            break;
        if (!field->repeated)
            PushKey(L, build.keys, *field);
        const WireKind kind = field->kind;
        if (kind < WireKind::Text && kind != WireKind::Bool) {  // most values are numbers
            lua_pushnumber(L, value.number);
        } else if (kind == WireKind::Bool) {
            lua_pushboolean(L, value.number != 0);
        } else if (kind == WireKind::Text) {
            lua_pushlstring(L, reinterpret_cast<const char*>(pass.base + value.text.offset), value.text.size);
        } else {
            // A message or a group, above the lists and the key of a non-repeated field.
            BuildLevel(build, pass.levels[value.level], lists + static_cast<int>(listCount) + (field->repeated ? 0 : 1),
                       true);
        }
        if (field->repeated)
            lua_rawseti(L, lists + field->list, ++counts[field->list]);
        else
            lua_rawset(L, table);
    }
    for (size_t r = 0; r < listCount; ++r) {
        PushCountKey(L, build.keys);
        lua_pushinteger(L, counts[r]);
        lua_rawset(L, lists + static_cast<int>(r));
    }
    if (listCount)
        lua_settop(L, table);  // without lists every store has left the stack as it found it
}

}  // namespace

bool DecodeTableOnePass(lua_State* L, int keys, const MessagePlan& plan, const uint8_t* data, size_t size,
                        bool makeTable)
{
    // Text offsets are 32 bits; streams far beyond a frame are the stepwise decoder's.
    if (size > kLargestOnePass)
        return false;
    Pass pass;
    pass.base = data;
    WireReader in{data, data + size};
    // The stepwise decoder checks the stack as it opens each nested level and stops where a
    // check fails; one check of the most any of them asks for takes exactly the payloads whose
    // checks would all pass. A new top table is still to come. The caller's check covers the
    // top level.
    if (!ReadLevel(pass, plan, in, 0, 0, 0) ||
        (pass.stack > 0 && !lua_checkstack(L, pass.stack + (makeTable ? 1 : 0))))
        return false;
    Build build{L, keys, pass, 0};
    BuildLevel(build, pass.levels[0], keys + 1, makeTable);
    return true;
}
